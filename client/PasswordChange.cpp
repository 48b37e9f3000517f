/*
 * Drives the one-field password-change box as a state machine: each Enter press is handled by
 * enter according to m_step. The current password is checked against the database, then the new
 * one is taken, then it must be typed again. A match stores it, refreshes and announces the user
 * table, and ends in Done. Every handled press tells the window to clear the field.
 */
#include "client/PasswordChange.h"

#include "client/GardovaDB.h"

namespace gv::client {

TPasswordChange::TPasswordChange(TGardovaDB& module, QString userId, IMessageBoxes& boxes, db::PasswordPolicy policy)
    : m_module(module), m_userId(std::move(userId)), m_boxes(boxes), m_policy(policy)
{
}

QString TPasswordChange::caption() const
{
    switch (m_step) {
    case Step::Current: return QStringLiteral("Current Password");
    case Step::New: return QStringLiteral("New Password");
    case Step::Verify:
    case Step::Done: return QStringLiteral("Verfiy Password");
    }
    return QString();
}

TPasswordChange::Field TPasswordChange::enter(const QString& text)
{
    // Trailing blanks are dropped first, so "abc  " and "abc" compare equal at every step.
    const QString entered = db::withoutTrailingBlanks(text);
    switch (m_step) {
    case Step::Current:
        if (!db::verifyOperatorPassword(m_module.database(), m_userId, entered, m_policy)) {
            m_boxes.error(Title, QStringLiteral("Invalid Password !!!"));
            // The step stays at Current, so the next Enter checks the old password again.
            return Field::Clear;
        }
        m_step = Step::New;
        return Field::Clear;
    case Step::New:
        m_new = entered;
        m_step = Step::Verify;
        return Field::Clear;
    case Step::Verify:
        if (entered != m_new) {
            // The old password stays; the new one is typed again.
            m_boxes.error(Title, QStringLiteral("Password Verification Fail !"));
            m_new.clear();
            m_step = Step::New;
            return Field::Clear;
        }
        db::setOperatorPassword(m_module.database(), m_userId, m_new, m_policy);
        // A SysUser table that is already open is refreshed so it reads the new password. The
        // change is then announced to other listeners.
        if (db::Table& users = m_module.table(ClientTable::SysUser); users.isOpen())
            users.refresh();
        m_module.announceChange(ClientTable::SysUser);
        m_step = Step::Done;
        m_boxes.notice(Title, QStringLiteral("Password Changed!"),
                       QStringLiteral("For now on, Please use the newly assigned password"));
        return Field::Clear;
    case Step::Done: break;
    }
    // Only Done reaches this point: further Enter presses are ignored and the field is kept.
    return Field::Keep;
}

}  // namespace gv::client
