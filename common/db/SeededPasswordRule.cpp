/*
 * Checks the seeded operator password rule: whether a stored password still matches the seeded one
 * under the given policy, and the first reason, if any, that a proposed replacement is refused.
 */
#include "common/db/SeededPasswordRule.h"

#include "common/CodePage.h"
#include "common/db/Seeds.h"

namespace gv::db {

// An empty seeded text is replaced by the password the seed rows give, so callers may leave it
// out.
SeededPasswordRule::SeededPasswordRule(PasswordPolicy policy, QString seeded)
    : m_policy(policy), m_seeded(seeded.isEmpty() ? seededOperatorPassword() : std::move(seeded))
{
}

bool SeededPasswordRule::usesSeeded(const StoredPassword& stored) const
{
    return checkPassword(stored, m_seeded, m_policy).matches;
}

QString SeededPasswordRule::problem(const QString& password, const QString& again) const
{
    const QString p = withoutTrailingBlanks(password);
    if (p.trimmed().isEmpty())
        return QStringLiteral("The new password must not be empty.");
    if (p == withoutTrailingBlanks(m_seeded))
        return QStringLiteral("The new password must not be the seeded one.");
    if (p != withoutTrailingBlanks(again))
        return QStringLiteral("The two passwords differ.");
    const codepage::CodePage& cp = codepage::current();
    if (const QString bad = cp.misfits(p); !bad.isEmpty())
        return QStringLiteral("The code page %1 cannot hold these characters: %2").arg(cp.name(), bad);
    // The limit counts bytes in the current code page, not characters, so multi-byte characters
    // reach 16 sooner.
    if (cp.byteLength(p) > kPasswordWidth)
        return QStringLiteral("The new password is longer than %1 bytes.").arg(kPasswordWidth);
    return {};
}

}  // namespace gv::db
