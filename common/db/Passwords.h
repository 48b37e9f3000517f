#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace gv::db {

class Database;

// Operator passwords of CSUSERCS. T_PASSHASH holds a salted slow hash,
// "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>"; the plain
// column T_PASS, which older programs read, keeps the password only when
// keepPlain is set (GVCSSVR.INI [Security] KeepPlainPasswords=1).
struct PasswordPolicy {
    static constexpr int kDefaultIterations = 100000;
    static constexpr int kMinIterations = 10000;
    bool keepPlain = false;
    int iterations = kDefaultIterations;  // for new hashes; lower stored counts are raised at the next log-in
};

// Trailing blanks are not part of a password (T_PASS is a blank-padded column).
QString withoutTrailingBlanks(QString s);

// A new hash of the password with a random 16-byte salt.
QString hashPassword(const QString& password, int iterations = PasswordPolicy::kDefaultIterations);
// Does the password give the stored hash? False for anything that is not a hash of ours.
bool hashMatches(const QString& storedHash, const QString& password);
// The iteration count of a stored hash, 0 when it is not one of ours.
int hashIterations(const QString& storedHash);

// The two password columns of one row.
struct StoredPassword {
    QString hash;   // T_PASSHASH
    QString plain;  // T_PASS, trailing blanks removed
};

struct PasswordCheck {
    bool matches = false;
    // The row must be written back: its first log-in since the hash column
    // came, a plain column that an older program changed, or a hash whose
    // iteration count is below the policy's.
    bool rewrite = false;
    StoredPassword row;  // what the row holds after the check
};

// The one rule for every log-in and password confirmation:
// - a row with a hash is checked against the hash; under keepPlain a plain
//   column that an older program changed wins (the hash is renewed when it
//   matches, and an old password that only the hash still knows is refused);
// - a row without a hash (never migrated) is checked once against the plain
//   column, and then gets its hash (the plain text blanked unless keepPlain).
PasswordCheck checkPassword(const StoredPassword& stored, const QString& entered, const PasswordPolicy& policy);

// --- CSUSERCS ---------------------------------------------------------------
// All statements are bound; a database failure throws DbError.

std::optional<StoredPassword> readOperatorPassword(Database& db, const QString& userId);
// Reads the row, checks, writes it back when the check asks for it. False for
// an unknown user id.
bool verifyOperatorPassword(Database& db, const QString& userId, const QString& entered,
                            const PasswordPolicy& policy, StoredPassword* after = nullptr);
// A password change: a new hash; T_PASS is blanked, or under keepPlain set to
// the password. False for an unknown user id.
bool setOperatorPassword(Database& db, const QString& userId, const QString& password, const PasswordPolicy& policy);
// Gives every row that has a plain password and no hash its hash, and blanks
// the plain column of every row with a hash unless keepPlain. Run after the
// schema and the seed rows at log-in. Returns the number of rows changed.
int securePasswordColumns(Database& db, const PasswordPolicy& policy);
// The user ids of the rows that may log in remotely (T_REMOTE "Y") and whose
// password is `password`, by the same rule as a log-in. Changes nothing.
QStringList remoteUsersWithPassword(Database& db, const QString& password, const PasswordPolicy& policy);

}  // namespace gv::db
