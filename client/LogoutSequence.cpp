/*
 * Puts log-out and exit behind the logged-in user's password. A pending alarm stops both before
 * anything else, then confirmPassword asks for the password and checks it against the database.
 * Log-out clears the user, sends "SLO" and needs its reply to succeed, then pauses before the next
 * log-in. Exit sends "SLO" without using its reply and closes every table.
 */
#include "client/LogoutSequence.h"

#include "client/GardovaDB.h"
#include "client/ServerLink.h"
#include "common/db/DbError.h"

#include <QThread>

namespace gv::client {

TLogoutSequence::TLogoutSequence(TGardovaDB& module, IServerLink& link, IPasswordEntry& passwordEntry,
                                 IMessageBoxes& boxes, db::PasswordPolicy policy, std::function<void(int)> pause)
    : m_module(module), m_link(link), m_entry(passwordEntry), m_boxes(boxes), m_policy(policy),
      m_pause(std::move(pause))
{
    // Without a pause function, the default sleeps the calling thread; passing one that returns at
    // once avoids the one-second wait.
    if (!m_pause)
        m_pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

bool TLogoutSequence::confirmPassword(const QString& userId)
{
    const std::optional<QString> entered = m_entry.ask();
    if (!entered)
        return false;
    bool matches = false;
    try {
        // The check runs only while connected with the system-user table open. Otherwise, or when
        // a DbError is thrown, matches stays false.
        if (m_module.isConnected() && m_module.table(ClientTable::SysUser).isOpen())
            matches = db::verifyOperatorPassword(m_module.database(), userId, db::withoutTrailingBlanks(*entered),
                                                 m_policy);
    } catch (const db::DbError&) {
        matches = false;
    }
    if (!matches)
        m_boxes.error(Title, WrongPasswordText);
    return matches;
}

LogoutOutcome TLogoutSequence::logOut(bool alarmPending, TLoggedUser& user)
{
    if (alarmPending) {
        m_boxes.notice(Title, AlarmText);
        return LogoutOutcome::AlarmPending;
    }
    if (!confirmPassword(user.userId)) {
        // The server hears of every failed confirmation, including a cancel; the reply is not
        // used.
        m_link.sendCommand(QStringLiteral("SWP"), QString(), false);
        return LogoutOutcome::NotConfirmed;
    }
    // The user is cleared before "SLO" is sent, so even a failed log-out leaves nobody logged in
    // at this client.
    user.clear();
    m_module.setLoggedInUserId(QString());
    if (!m_link.sendCommand(QStringLiteral("SLO"), QString(), true).ok) {
        m_boxes.error(Title, LogOutErrorText);
        return LogoutOutcome::Failed;
    }
    m_pause(1000);
    // Clearing the flag makes the next log-in keep the data source and the tables already open.
    m_module.clearFirstConnect();
    return LogoutOutcome::LoggedOut;
}

ExitOutcome TLogoutSequence::exit(bool alarmPending, const TLoggedUser& user)
{
    // The quit question comes before the alarm check, so a pending alarm shows its notice only
    // after the operator answers yes.
    if (!m_boxes.ask(QuitTitle, QuitText))
        return ExitOutcome::Stay;
    if (alarmPending) {
        m_boxes.notice(Title, AlarmText);
        return ExitOutcome::Stay;
    }
    if (!confirmPassword(user.userId))
        return ExitOutcome::Stay;
    m_link.sendCommand(QStringLiteral("SLO"), QString(), false);
    m_module.closeAllTables();
    return ExitOutcome::Close;
}

}  // namespace gv::client
