#pragma once

#include "common/MessageBoxes.h"
#include "common/db/Passwords.h"

#include <QString>

namespace gv::client {

class TGardovaDB;

// The change-password box: one field whose caption moves through three
// steps, Enter advancing.
class TPasswordChange {
public:
    enum class Step { Current, New, Verify, Done };
    enum class Field { Keep, Clear };

    static inline const QString Title = QStringLiteral("Gardova Client");

    // Works on the data module's database; the change is announced as a post would be.
    TPasswordChange(TGardovaDB& module, QString userId, IMessageBoxes& boxes, db::PasswordPolicy policy = {});

    Step step() const { return m_step; }
    // "Current Password", "New Password", "Verfiy Password".
    QString caption() const;
    // What Enter does with the field's text; Clear empties the field.
    Field enter(const QString& text);

private:
    TGardovaDB& m_module;
    QString m_userId;
    IMessageBoxes& m_boxes;
    db::PasswordPolicy m_policy;
    Step m_step = Step::Current;
    QString m_new;
};

}  // namespace gv::client
