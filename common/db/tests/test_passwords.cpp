// Operator passwords: the hash format, the checking rule, and CSUSERCS on both engines.
#include "testsupport/EngineFixture.h"

#include "common/db/Passwords.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"

#include <QSqlError>
#include <QSqlQuery>

#include <string_view>

namespace gv::db {
namespace {

// This is the lowest count the policy accepts, so hashing stays quick.
constexpr int kFast = PasswordPolicy::kMinIterations;  // tests need no slow hashes

// The policy holds whether the plain column is kept beside the hash and the iteration count for
// new hashes.
PasswordPolicy policy(bool keepPlain, int iterations = kFast)
{
    return PasswordPolicy{keepPlain, iterations};
}

TEST(PasswordHash, MatchesTheStandardKeyDerivation)
{
    // PBKDF2-HMAC-SHA256("password", "salt", 1 iteration, 32 bytes): the published test vector.
    const QString known = QStringLiteral("pbkdf2-sha256$1$") + QString::fromLatin1(QByteArray("salt").toBase64()) +
                          u'$' +
                          QString::fromLatin1(QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837"
                                                                  "a86548c92ccc35480805987cb70be17b")
                                                  .toBase64());
    // hashMatches takes the count and the salt from the string itself, so a hash in this form
    // checks no matter where it was made.
    EXPECT_TRUE(hashMatches(known, QStringLiteral("password")));
    EXPECT_FALSE(hashMatches(known, QStringLiteral("Password")));
    // The count here is 1, below the policy minimum, and the hash is still checked, so the minimum
    // applies only to new hashes.
    EXPECT_EQ(hashIterations(known), 1);
}

TEST(PasswordHash, NewHashesAreSaltedSelfDescribingAndRefuseOtherPasswords)
{
    const QString a = hashPassword(QStringLiteral("Ridara"), kFast);
    const QString b = hashPassword(QStringLiteral("Ridara"), kFast);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kFast))) << a.toStdString();
    // A new hash must fit the width of the T_PASSHASH column.
    EXPECT_LE(a.size(), requireTable(QStringLiteral("CSUSERCS")).column(QStringLiteral("T_PASSHASH"))->width);
    for (const QString& h : {a, b}) {
        EXPECT_TRUE(hashMatches(h, QStringLiteral("Ridara")));
        // A different letter case, a trailing blank, an empty entry and a prefix all fail, so
        // there is no trimming and no prefix match.
        for (const char* wrong : {"ridara", "Ridara ", "", "Ridar"})
            EXPECT_FALSE(hashMatches(h, QLatin1String(wrong))) << wrong;
    }
    // Too few iterations are raised to the minimum.
    EXPECT_EQ(hashIterations(hashPassword(QStringLiteral("x"), 1)), PasswordPolicy::kMinIterations);

    // Anything that is not a whole hash of ours opens nothing, not even the empty password.
    const QString parts = a.section(u'$', 2);
    // In order: empty, a bare password, another algorithm, zero iterations, a count that is not a
    // number, the hash without its key, a shortened key, and a salt that is not base64.
    for (const QString& bad : {QString(), QStringLiteral("Ridara"), QStringLiteral("pbkdf2-sha1$10000$") + parts,
                               QStringLiteral("pbkdf2-sha256$0$") + parts,
                               QStringLiteral("pbkdf2-sha256$x$") + parts, a.section(u'$', 0, 2),
                               a.left(a.size() - 4), a.section(u'$', 0, 1) + QStringLiteral("$!!$") + a.section(u'$', 3)}) {
        EXPECT_FALSE(hashMatches(bad, QStringLiteral("Ridara"))) << bad.toStdString();
        // An empty entered password must fail against every malformed hash too.
        EXPECT_FALSE(hashMatches(bad, QString())) << bad.toStdString();
    }
}

TEST(PasswordCheck, OneRuleForHashPlainAndCompatibility)
{
    const QString ridara = hashPassword(QStringLiteral("Ridara"), kFast);
    // stored is hash then plain. matches and rewrite are the expected result, and plainAfter and
    // hashOpens describe the row that checkPassword returns for writing back.
    struct Case {
        const char* name;
        StoredPassword stored;
        bool keepPlain;
        const char* entered;
        bool matches, rewrite;
        const char* plainAfter;
        const char* hashOpens;  // the password the hash opens afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"hash only",                        {ridara, ""},          false, "Ridara",  true,  false, "",       "Ridara"},
        {"hash only, wrong",                 {ridara, ""},          false, "ridara",  false, false, "",       "Ridara"},
        {"hash only, trailing blank",        {ridara, ""},          false, "Ridara ", false, false, "",       "Ridara"},
        {"plain left beside the hash",       {ridara, "Ridara"},    false, "Ridara",  true,  true,  "",       "Ridara"},
        {"plain beside the hash is ignored", {ridara, "Other"},     false, "Other",   false, false, "Other",  "Ridara"},
        {"not migrated yet",                 {"", "Ridara  "},      false, "Ridara",  true,  true,  "",       "Ridara"},
        {"not migrated yet, wrong",          {"", "Ridara"},        false, "x",       false, false, "Ridara", ""},
        {"not migrated, kept plain",         {"", "Ridara"},        true,  "Ridara",  true,  true,  "Ridara", "Ridara"},
        {"kept plain, both agree",           {ridara, "Ridara"},    true,  "Ridara",  true,  false, "Ridara", "Ridara"},
        {"older program changed the plain",  {ridara, "Newer"},     true,  "Newer",   true,  true,  "Newer",  "Newer"},
        {"old password after that change",   {ridara, "Newer"},     true,  "Ridara",  false, false, "Newer",  "Ridara"},
        {"kept plain but blank: the hash",   {ridara, ""},          true,  "Ridara",  true,  false, "",       "Ridara"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without keepPlain, a hash decides alone: a matching plain copy beside it is cleared, and
        // a differing one is left. A row with only plain text is checked against it, ignoring
        // trailing blanks in the stored value, and is turned into a hash. With keepPlain, a
        // non-blank plain value wins, so a plain value changed by an older program is hashed
        // again. A blank plain value leaves the hash to decide.
        const PasswordCheck r = checkPassword(c.stored, QLatin1String(c.entered), policy(c.keepPlain));
        EXPECT_EQ(r.matches, c.matches);
        EXPECT_EQ(r.rewrite, c.rewrite);
        // When a check fails, the row returned is the stored row unchanged.
        EXPECT_EQ(r.row.plain, QLatin1String(c.plainAfter));
        // An empty hashOpens means the row must have no hash at all.
        if (*c.hashOpens)
            EXPECT_TRUE(hashMatches(r.row.hash, QLatin1String(c.hashOpens)));
        else
            EXPECT_TRUE(r.row.hash.isEmpty());
    }

    // A hash below the policy's count is renewed at the next good log-in.
    const PasswordCheck raised = checkPassword({ridara, ""}, QStringLiteral("Ridara"), policy(false, kFast * 2));
    EXPECT_TRUE(raised.matches && raised.rewrite);
    EXPECT_EQ(hashIterations(raised.row.hash), kFast * 2);
    EXPECT_TRUE(hashMatches(raised.row.hash, QStringLiteral("Ridara")));
}

class OperatorPasswordTest : public test::EngineTest {
protected:
    // If userId has no row, the test fails but a default row is still returned, so the caller can
    // go on.
    StoredPassword row(const QString& userId)
    {
        const auto r = readOperatorPassword(db(), userId);
        EXPECT_TRUE(r.has_value()) << userId.toStdString();
        return r.value_or(StoredPassword{});
    }
};

TEST_P(OperatorPasswordTest, SeededOperatorIsHashedAndChecksAndChangesGoThroughTheHash)
{
    createMissingTables(db());
    seedEmptyTables(db());
    // The seeds leave one operator with a plain password. The first pass hashes it and reports 1,
    // and the second finds nothing and reports 0.
    EXPECT_EQ(securePasswordColumns(db(), policy(false)), 1);
    EXPECT_EQ(securePasswordColumns(db(), policy(false)), 0);  // nothing left to do
    // The value is trimmed before the check, so a blank-padded value also counts as cleared.
    EXPECT_TRUE(row("Tavrin").plain.trimmed().isEmpty());
    EXPECT_TRUE(row("Tavrin").hash.startsWith(u"pbkdf2-sha256$"));

    EXPECT_TRUE(verifyOperatorPassword(db(), "Tavrin", "Ridara", policy(false)));
    EXPECT_FALSE(verifyOperatorPassword(db(), "Tavrin", "ridara", policy(false)));
    // An unknown user fails like a wrong password.
    EXPECT_FALSE(verifyOperatorPassword(db(), "Nobody", "Ridara", policy(false)));

    // A change: the new password works, the old one no longer, no plain text stays.
    ASSERT_TRUE(setOperatorPassword(db(), "Tavrin", "Nev3r", policy(false)));
    EXPECT_TRUE(row("Tavrin").plain.trimmed().isEmpty());
    EXPECT_TRUE(verifyOperatorPassword(db(), "Tavrin", "Nev3r", policy(false)));
    EXPECT_FALSE(verifyOperatorPassword(db(), "Tavrin", "Ridara", policy(false)));
    // For a missing user, setOperatorPassword returns false.
    EXPECT_FALSE(setOperatorPassword(db(), "Nobody", "x", policy(false)));

    // Under the compatibility setting the plain column is written too, for older programs.
    ASSERT_TRUE(setOperatorPassword(db(), "Tavrin", "Both", policy(true)));
    // Both columns now hold the same password; plain is trimmed of padding.
    EXPECT_EQ(row("Tavrin").plain.trimmed(), "Both");
    EXPECT_TRUE(hashMatches(row("Tavrin").hash, "Both"));
    // Switching it off again blanks the plain column at the next pass.
    EXPECT_EQ(securePasswordColumns(db(), policy(false)), 1);
    EXPECT_TRUE(row("Tavrin").plain.trimmed().isEmpty());
    EXPECT_TRUE(verifyOperatorPassword(db(), "Tavrin", "Both", policy(false)));
}

TEST_P(OperatorPasswordTest, RemoteUsersStillOnTheSeededPassword)
{
    createMissingTables(db());
    seedEmptyTables(db());
    // The seeded default password; remote users still on it are the ones reported.
    const QString seeded = seededOperatorPassword();
    ASSERT_FALSE(seeded.isEmpty());
    // Hashed, never migrated (plain only), not remote, another password.
    const struct {
        const char* id;
        const char* remote;
    } users[] = {{"Hashed", "Y"}, {"Plain", "Y"}, {"Local", "N"}, {"Other", "Y"}};
    // Each insert leaves T_PASSHASH unset, so these rows start with plain text only.
    for (const auto& u : users) {
        Query ins(db(), QStringLiteral("INSERT INTO %1 (T_USERID, T_PASS, T_REMOTE) VALUES (?, ?, ?)")
                            .arg(db().tableName(QStringLiteral("CSUSERCS"))));
        ins.bind(0, QLatin1String(u.id));
        // Only Other gets a different password; the rest get the seeded one.
        ins.bind(1, u.id == std::string_view("Other") ? QStringLiteral("Zeph-41") : seeded);
        ins.bind(2, QLatin1String(u.remote));
        ins.execute();
    }
    // This row now holds only a hash of the seeded password, so the search must check hashes as
    // well as plain text.
    ASSERT_TRUE(setOperatorPassword(db(), "Hashed", seeded, policy(false)));
    QStringList found = remoteUsersWithPassword(db(), seeded, policy(false));
    found.sort();
    // Local is left out because T_REMOTE is N, and Other because its password differs. The seeded
    // operator is found as well.
    EXPECT_EQ(found, (QStringList{"Hashed", "Plain", "Tavrin"}));

    ASSERT_TRUE(setOperatorPassword(db(), "Tavrin", "Nev3r", policy(false)));
    EXPECT_FALSE(remoteUsersWithPassword(db(), seeded, policy(false)).contains("Tavrin"));
    EXPECT_EQ(readOperatorPassword(db(), "Plain")->plain.trimmed(), seeded);  // the check changes nothing
}

TEST_P(OperatorPasswordTest, AnOlderDatabaseGetsTheColumnAndEachRowMigratesAtItsFirstLogIn)
{
    // CSUSERCS as an earlier version made it: no hash column.
    TableDef old = requireTable(QStringLiteral("CSUSERCS"));
    // T_PASSHASH is removed from a copy of the definition, so createTableSql builds the table
    // without it.
    old.columns.erase(old.columns.begin() + old.columnIndex(QStringLiteral("T_PASSHASH")));
    {
        QSqlQuery create(db().connection());
        // Only the first statement that createTableSql returns is run.
        ASSERT_TRUE(create.exec(createTableSql(db(), old).first())) << create.lastError().text().toStdString();
    }
    for (const char* id : {"Tavrin", "Anna"}) {
        Query ins(db(), QStringLiteral("INSERT INTO %1 (T_USERID, T_PASS, T_REMOTE) VALUES (?, ?, 'Y')")
                            .arg(db().tableName(QStringLiteral("CSUSERCS"))));
        ins.bind(0, QLatin1String(id));
        ins.bind(1, QStringLiteral("pw-") + QLatin1String(id));
        ins.execute();
    }

    // The table already exists, so only the absent hash column is added, and the rows keep their
    // plain passwords with no hash.
    createMissingTables(db());
    EXPECT_TRUE(row("Anna").hash.isEmpty());
    EXPECT_EQ(row("Anna").plain.trimmed(), "pw-Anna");

    // The first good log-in uses the plain column once, then only the hash counts.
    EXPECT_FALSE(verifyOperatorPassword(db(), "Anna", "wrong", policy(false)));
    // A failed log-in leaves the plain value in place.
    EXPECT_EQ(row("Anna").plain.trimmed(), "pw-Anna");
    // The correct password migrates the row, with the hash written and the plain value blanked.
    EXPECT_TRUE(verifyOperatorPassword(db(), "Anna", "pw-Anna", policy(false)));
    EXPECT_TRUE(row("Anna").plain.trimmed().isEmpty());
    EXPECT_TRUE(hashMatches(row("Anna").hash, "pw-Anna"));
    // The next log-in goes through the hash alone.
    EXPECT_TRUE(verifyOperatorPassword(db(), "Anna", "pw-Anna", policy(false)));

    // The pass at log-in does the others at once.
    EXPECT_EQ(securePasswordColumns(db(), policy(false)), 1);
    // The other user, who never logged in, is hashed from the plain value by the pass.
    EXPECT_TRUE(row("Tavrin").plain.trimmed().isEmpty());
    EXPECT_TRUE(verifyOperatorPassword(db(), "Tavrin", "pw-Tavrin", policy(false)));
}

GV_ON_BOTH_ENGINES(OperatorPasswordTest);

}  // namespace
}  // namespace gv::db
