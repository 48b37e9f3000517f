// The rule that makes an operator replace the published seeded password.
#include "common/db/SeededPasswordRule.h"
#include "common/db/Seeds.h"
#include "testsupport/ScopedCodePage.h"

#include <gtest/gtest.h>

namespace gv::db {
namespace {

// The minimum iteration count keeps the password hashing in these tests quick.
const PasswordPolicy Fast{false, PasswordPolicy::kMinIterations};

TEST(SeededPasswordRule, ALogInUsesTheSeededPasswordWhateverTheRowHolds)
{
    // Built without a password, the rule takes seededOperatorPassword(); it must not be empty, or
    // the cases below would prove nothing.
    const SeededPasswordRule rule(Fast);
    ASSERT_FALSE(rule.seeded().isEmpty());
    EXPECT_EQ(rule.seeded(), seededOperatorPassword());
    // A stored row holds either a hash or a plain value, and the rule must recognise the seeded
    // password in either form, while a row holding nothing must not match.
    const struct {
        const char* name;
        StoredPassword row;
        bool seeded;
    } cases[] = {
        {"hash of the seeded password", {hashPassword(rule.seeded(), Fast.iterations), {}}, true},
        {"hash of another", {hashPassword(QStringLiteral("Elsewhere9"), Fast.iterations), {}}, false},
        {"plain seeded, never hashed", {{}, rule.seeded()}, true},
        {"plain other, never hashed", {{}, QStringLiteral("Elsewhere9")}, false},
        {"nothing stored", {{}, {}}, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(rule.usesSeeded(k.row), k.seeded) << k.name;
}

TEST(SeededPasswordRule, ANewPasswordMustBeTypedTwiceDifferFromTheSeedAndFitTheColumn)
{
    // Here the seeded password is passed in explicitly, so the expectations below do not depend on
    // the real seed.
    const SeededPasswordRule rule(Fast, QStringLiteral("Seeded1"));
    const struct {
        QString password;
        QString again;
        const char* problem;  // a part of the message; empty: acceptable
    } cases[] = {
        {"", "", "empty"},
        {"   ", "   ", "empty"},
        {"Seeded1", "Seeded1", "seeded"},
        {"Seeded1  ", "Seeded1", "seeded"},  // trailing blanks do not count
        {"seeded1", "seeded1", ""},          // passwords are case-sensitive
        {"NewPass1", "NewPass2", "differ"},
        {"NewPass1", "", "differ"},
        {"NewPass1 ", "NewPass1", ""},
        {QString(16, u'x'), QString(16, u'x'), ""},
        {QString(17, u'x'), QString(17, u'x'), "longer than 16"},
        {QString::fromUtf8("Пароль"), QString::fromUtf8("Пароль"), "cannot hold"},
    };
    for (const auto& k : cases) {
        // problem returns an empty string for an acceptable pair and a message otherwise. Each
        // case names a word that the message must contain.
        const QString p = rule.problem(k.password, k.again);
        if (*k.problem)
            EXPECT_TRUE(p.contains(QLatin1String(k.problem))) << k.password.toStdString() << ": " << p.toStdString();
        else
            EXPECT_TRUE(p.isEmpty()) << k.password.toStdString() << ": " << p.toStdString();
    }
}

TEST(SeededPasswordRule, TheColumnWidthCountsBytesOfTheCodePage)
{
    // Switches the code page to GBK for this test; if the switch fails, the test stops at the next
    // assertion.
    const gv::test::ScopedCodePage gbk(u"GBK");
    ASSERT_TRUE(gbk.ok());
    const SeededPasswordRule rule(Fast, QStringLiteral("Seeded1"));
    // Eight characters at two bytes each in GBK fill the 16-byte limit exactly, so one more
    // character is rejected even though the text is only nine characters long.
    const QString eight = QString::fromUtf8("密码密码密码密码");  // 16 bytes
    EXPECT_TRUE(rule.problem(eight, eight).isEmpty());
    EXPECT_TRUE(rule.problem(eight + u'x', eight + u'x').contains(u"longer than 16"));
    // The Cyrillic text that the previous test rejects as one the column cannot hold is accepted
    // under GBK, so the check depends on the active code page.
    EXPECT_TRUE(rule.problem(QString::fromUtf8("Пароль"), QString::fromUtf8("Пароль")).isEmpty());
}

}  // namespace
}  // namespace gv::db
