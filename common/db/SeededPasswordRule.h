#pragma once

#include "common/db/Passwords.h"

#include <QString>

namespace gv::db {

// The seeded operator password is published: an operator who logs in with
// it is asked for a new one before going on. This is that rule without the
// window: whether a log-in used it and whether a new password will do.
class SeededPasswordRule {
public:
    // Bytes of CSUSERCS.T_PASS, which keeps the plain text for older programs.
    static constexpr int kPasswordWidth = 16;

    explicit SeededPasswordRule(PasswordPolicy policy, QString seeded = {});

    // Whether the stored password is the seeded one (by the log-in's rule;
    // nothing is written).
    bool usesSeeded(const StoredPassword& stored) const;

    // Why the new password will not do, or empty when it will: it is not
    // empty, not the seeded one, typed the same twice, and fits the column in
    // the installation's code page. Trailing blanks do not count.
    QString problem(const QString& password, const QString& again) const;

    const QString& seeded() const { return m_seeded; }

private:
    PasswordPolicy m_policy;
    QString m_seeded;
};

}  // namespace gv::db
