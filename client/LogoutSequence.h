#pragma once

#include "client/LoggedUser.h"
#include "common/MessageBoxes.h"
#include "common/db/Passwords.h"

#include <QString>

#include <functional>
#include <optional>

namespace gv::client {

class IServerLink;
class TGardovaDB;

// The password-entry dialog ("Please enter your password"); nullopt when cancelled.
class IPasswordEntry {
public:
    virtual ~IPasswordEntry() = default;
    virtual std::optional<QString> ask() = 0;
};

enum class LogoutOutcome {
    AlarmPending,  // nothing done
    NotConfirmed,  // the server was told of the wrong password ("SWP")
    LoggedOut,     // the log-in loop runs again until it succeeds
    Failed,        // "System LogOut Error !!!": the program ends
};

enum class ExitOutcome { Stay, Close };

// Log-out and exit of the client: both need the logged-in user's password.
class TLogoutSequence {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString AlarmText = QStringLiteral("Please acknowledge the alarm first !!");
    static inline const QString WrongPasswordText = QStringLiteral("Wrong Password");
    static inline const QString LogOutErrorText = QStringLiteral("System LogOut Error !!!");
    static inline const QString QuitTitle = QStringLiteral("Close");
    static inline const QString QuitText = QStringLiteral("Quit Gardova now?");

    // pause: the wait between the log-out and the next log-in (one second).
    TLogoutSequence(TGardovaDB& module, IServerLink& link, IPasswordEntry& passwordEntry, IMessageBoxes& boxes,
                    db::PasswordPolicy policy = {}, std::function<void(int ms)> pause = {});

    // Asks for the user's password and checks it against the database,
    // trailing blanks removed. Fails closed: a cancel, an unreadable user
    // table or an unknown user confirm nothing. A mismatch shows "Wrong Password".
    bool confirmPassword(const QString& userId);

    // On success the user record is cleared and the first-connect flag too.
    LogoutOutcome logOut(bool alarmPending, TLoggedUser& user);
    // Close sends "SLO" and closes every table; the program then closes.
    ExitOutcome exit(bool alarmPending, const TLoggedUser& user);

private:
    TGardovaDB& m_module;
    IServerLink& m_link;
    IPasswordEntry& m_entry;
    IMessageBoxes& m_boxes;
    db::PasswordPolicy m_policy;
    std::function<void(int)> m_pause;
};

}  // namespace gv::client
