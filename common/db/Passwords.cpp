/*
 * Hashes operator passwords with PBKDF2-SHA256 and keeps the CSUSERCS columns T_PASSHASH and
 * T_PASS in line with the policy. parseHash vets a stored hash before any use, so hashMatches and
 * hashIterations give false or 0 for anything malformed. checkPassword only decides whether the
 * entry matches and what the row should hold; the database functions read rows, call it, and write
 * back through writeRow, which sets both columns.
 */
#include "common/db/Passwords.h"

#include "common/db/Database.h"
#include "common/db/Query.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace gv::db {
namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Bounds the count read from a stored hash, so a damaged row cannot make one check run almost
// forever; new hashes are clamped to it too.
constexpr int kMaxIterations = 10000000;

QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<ParsedHash> parseHash(const QString& stored)
{
    // "pbkdf2-sha256$100000$<salt>$<key>" gives four parts; another scheme, a missing part or an
    // extra "$" is refused.
    const QStringList parts = stored.trimmed().split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return std::nullopt;
    bool ok = false;
    ParsedHash h;
    h.iterations = parts[1].toInt(&ok);
    if (!ok || h.iterations < 1 || h.iterations > kMaxIterations)
        return std::nullopt;
    // Strict decoding refuses bad base64; an empty salt or a key other than 32 bytes is refused
    // too.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyBytes)
        return std::nullopt;
    h.salt = salt.decoded;
    h.key = key.decoded;
    return h;
}

// Compares without an early exit, so the time taken tells nothing about the key.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString usersTable(const Database& db)
{
    return db.tableName(QStringLiteral("CSUSERCS"));
}

void writeRow(Database& db, const QString& userId, const StoredPassword& row)
{
    Query q(db, QStringLiteral("UPDATE %1 SET T_PASSHASH = ?, T_PASS = ? WHERE T_USERID = ?").arg(usersTable(db)));
    // The columns are NOT NULL: an empty text must not bind as NULL.
    const auto text = [](const QString& v) { return v.isNull() ? QStringLiteral("") : v; };
    q.bind(0, text(row.hash));
    q.bind(1, text(row.plain.left(16)));
    q.bind(2, userId);
    q.execute();
}

}  // namespace

QString withoutTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

QString hashPassword(const QString& password, int iterations)
{
    // A policy below 10000 is raised and one above kMaxIterations lowered, so every new hash
    // parses again.
    iterations = std::clamp(iterations, PasswordPolicy::kMinIterations, kMaxIterations);
    std::array<quint32, kSaltBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), kSaltBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(deriveKey(password, salt, iterations).toBase64()));
}

bool hashMatches(const QString& storedHash, const QString& password)
{
    const auto h = parseHash(storedHash);
    return h && sameBytes(deriveKey(password, h->salt, h->iterations), h->key);
}

int hashIterations(const QString& storedHash)
{
    const auto h = parseHash(storedHash);
    return h ? h->iterations : 0;
}

PasswordCheck checkPassword(const StoredPassword& stored, const QString& entered, const PasswordPolicy& policy)
{
    PasswordCheck r;
    // The row starts as the normalised current values, so a check that changes nothing reports
    // rewrite false with the row as read.
    r.row = {stored.hash.trimmed(), withoutTrailingBlanks(stored.plain)};
    if (r.row.hash.isEmpty()) {
        // Never migrated: the plain column decides this once.
        r.matches = r.row.plain == entered;
        if (r.matches) {
            r.rewrite = true;
            r.row.hash = hashPassword(entered, policy.iterations);
            if (!policy.keepPlain)
                r.row.plain.clear();
        }
        return r;
    }
    // Computed even when the plain column decides, since it tells whether the hash must be
    // renewed.
    const bool hashOk = hashMatches(r.row.hash, entered);
    // Example: an older program set T_PASS to "new" while the hash still encodes "old"; entering
    // "new" matches and renews the hash, entering "old" is refused.
    if (policy.keepPlain && !r.row.plain.isEmpty()) {
        // An older program may have changed the plain column: it is the newer one.
        r.matches = r.row.plain == entered;
        if (r.matches && !hashOk) {
            r.rewrite = true;
            r.row.hash = hashPassword(entered, policy.iterations);
        }
    } else {
        // With keepPlain off, or an empty plain column, the hash decides; when keepPlain is off a
        // successful log-in also blanks any leftover plain value.
        r.matches = hashOk;
        if (r.matches && !policy.keepPlain && !r.row.plain.isEmpty()) {
            r.rewrite = true;
            r.row.plain.clear();
        }
    }
    // The password is known only at a successful check, so a lower stored count, e.g. 10000 under
    // the default 100000, is rehashed now.
    if (r.matches && hashIterations(r.row.hash) < policy.iterations) {
        r.rewrite = true;
        r.row.hash = hashPassword(entered, policy.iterations);
    }
    return r;
}

std::optional<StoredPassword> readOperatorPassword(Database& db, const QString& userId)
{
    Query q(db, QStringLiteral("SELECT T_PASSHASH, T_PASS FROM %1 WHERE T_USERID = ?").arg(usersTable(db)));
    q.bind(0, userId);
    q.open();
    if (q.eof())
        return std::nullopt;
    return StoredPassword{q.fieldText(QStringLiteral("T_PASSHASH")), q.fieldText(QStringLiteral("T_PASS"))};
}

bool verifyOperatorPassword(Database& db, const QString& userId, const QString& entered,
                            const PasswordPolicy& policy, StoredPassword* after)
{
    const auto stored = readOperatorPassword(db, userId);
    if (!stored)
        return false;
    const PasswordCheck c = checkPassword(*stored, entered, policy);
    // rewrite is only set on a match, so a failed attempt never writes.
    if (c.rewrite)
        writeRow(db, userId, c.row);
    if (after)
        *after = c.row;
    return c.matches;
}

bool setOperatorPassword(Database& db, const QString& userId, const QString& password, const PasswordPolicy& policy)
{
    if (!readOperatorPassword(db, userId))
        return false;
    // Trailing blanks go before hashing, so the hash encodes the same text that T_PASS holds once
    // its padding is removed.
    const QString pw = withoutTrailingBlanks(password);
    writeRow(db, userId, {hashPassword(pw, policy.iterations), policy.keepPlain ? pw : QString()});
    return true;
}

int securePasswordColumns(Database& db, const PasswordPolicy& policy)
{
    struct Row {
        QString userId;
        StoredPassword stored;
    };
    // Every row is read and the SELECT closed before the first UPDATE runs.
    std::vector<Row> rows;
    {
        Query q(db, QStringLiteral("SELECT T_USERID, T_PASSHASH, T_PASS FROM %1").arg(usersTable(db)));
        q.open();
        for (; !q.eof(); q.next())
            rows.push_back({q.fieldText(QStringLiteral("T_USERID")),
                            {q.fieldText(QStringLiteral("T_PASSHASH")).trimmed(),
                             withoutTrailingBlanks(q.fieldText(QStringLiteral("T_PASS")))}});
    }
    int changed = 0;
    // One transaction for all updates: a DbError leaves tx uncommitted and its destructor rolls
    // every row back.
    Transaction tx(db);
    for (Row& r : rows) {
        StoredPassword next = r.stored;
        // With keepPlain off, hash "" and plain "abc" become a new hash and plain ""; a row with
        // both columns empty stays as it is.
        if (next.hash.isEmpty() && !next.plain.isEmpty())
            next.hash = hashPassword(next.plain, policy.iterations);
        if (!next.hash.isEmpty() && !policy.keepPlain)
            next.plain.clear();
        if (next.hash == r.stored.hash && next.plain == r.stored.plain)
            continue;
        writeRow(db, r.userId, next);
        ++changed;
    }
    tx.commit();
    return changed;
}

QStringList remoteUsersWithPassword(Database& db, const QString& password, const PasswordPolicy& policy)
{
    QStringList users;
    Query q(db, QStringLiteral("SELECT T_USERID, T_PASSHASH, T_PASS FROM %1 WHERE T_REMOTE = ?").arg(usersTable(db)));
    q.bind(0, QStringLiteral("Y"));
    q.open();
    for (; !q.eof(); q.next()) {
        const StoredPassword stored{q.fieldText(QStringLiteral("T_PASSHASH")).trimmed(),
                                    withoutTrailingBlanks(q.fieldText(QStringLiteral("T_PASS")))};
        // The log-in rule applies, keepPlain and unmigrated rows included, but the check's rewrite
        // is dropped, so nothing is written.
        if (checkPassword(stored, password, policy).matches)
            users << q.fieldText(QStringLiteral("T_USERID")).trimmed();
    }
    return users;
}

}  // namespace gv::db
