#pragma once

#include "common/db/ConnectionList.h"
#include "common/db/Passwords.h"
#include "server/session/MenuRights.h"
#include "server/monitor/MonitorTexts.h"
#include "server/ServerInterfaces.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace gv {
class IClock;
class IMessageBoxes;
}  // namespace gv

namespace gv::db {
class Database;
}

namespace gv::server {

class TServerSettings;

// The logged-in operator (CSUSERCS row).
struct TOperator {
    QString userId;
    QString name;
    QString passwordHash;  // T_PASSHASH as of the log-in
    QString menuKey;   // T_MENU, two digits
};

enum class LoginOutcome {
    LoggedIn,
    BlankUserId,    // ask again (also a user ID the code page cannot hold)
    ConnectFailed,  // the program ends
    DatabaseError,  // preparing the tables failed; the program ends
    UnknownUser,
    WrongPassword,
    NoServerAccess,
};

enum class LogoutOutcome { LoggedOut, AlarmPending, Cancelled, WrongPassword };

enum class ExitOutcome { Close, NotConfirmed, AlarmPending, Cancelled, WrongPassword };

// The operator's session with the server: log-in against the chosen data
// source, menu rights, password confirmation, logout, exit and shutdown, and
// the clock-change notice. Messages go through the message boxes; what the
// window does next is told by the outcomes.
class TServerSession {
public:
    using Connector = std::function<std::unique_ptr<db::Database>(const db::Connection&)>;
    using Progress = std::function<void(const QString& step, int percent)>;

    TServerSession(QString programFolder, IMessageBoxes& boxes, ITransactionLog& log, TServerSettings& settings,
                   const IClock& clock);
    ~TServerSession();

    // Default: the data source registry of the program folder.
    void setConnector(Connector c) { m_connect = std::move(c); }
    void setProgress(Progress p) { m_progress = std::move(p); }
    void setTranslator(Translator tr) { m_tr = std::move(tr); }
    // How passwords are kept (GVCSSVR.INI [Security]); default: hash only.
    void setPasswordPolicy(const db::PasswordPolicy& p) { m_policy = p; }
    // GVCSSVR.INI [Security] SqlScript; off by default.
    void setSqlScriptEnabled(bool on) { m_sqlScriptEnabled = on; }
    // Problems worth a log line, each given once per session (a registry
    // file others can read, a data source on default credentials).
    void setWarningSink(std::function<void(const QString&)> f) { m_warn = std::move(f); }

    // The nineteen table-loading steps the progress window shows.
    static const QStringList& tableSteps();

    // The Serv_Id entries of "CServer.DBF" (created when missing).
    QStringList serverIds() const;

    LoginOutcome login(const QString& servId, const QString& userId, const QString& password);

    bool loggedIn() const { return m_loggedIn; }
    const TOperator& currentOperator() const { return m_op; }
    const TMenuRights& rights() const { return m_rights; }
    // The SQL script window runs any statement (and reads every password
    // column): it needs the setting as well as the operator's right.
    bool sqlScriptAllowed() const;
    // Opening it: allowed, then the operator's password ("Password Entry").
    bool openSqlScript(const PasswordPrompt& prompt);
    // "User" + " : [id]" (empty brackets when nobody is logged in).
    QString userPanelText() const;
    // The main database of the session; nullptr before the first log-in.
    db::Database* database() { return m_db.get(); }

    // "Password Entry": the operator's password (trailing blanks removed, exact
    // case, checked against the hash of the log-in) or "Wrong Password".
    bool confirmPassword(const QString& entered);
    // A new password for the operator logged in (a new hash in CSUSERCS);
    // later confirmations check it. False when nobody is logged in or the
    // row is gone; a database failure throws DbError.
    bool changePassword(const QString& password);

    LogoutOutcome logout(bool alarmPending, const PasswordPrompt& prompt);

    // "Exit": asks "Shut Down Gardova Server now?" first.
    ExitOutcome exitFromMenu(bool alarmPending, const PasswordPrompt& prompt, IPolling& polling, IStoreDrain& store);
    // Closing the window.
    ExitOutcome closeRequested(bool alarmPending, const PasswordPrompt& prompt, IPolling& polling,
                               IStoreDrain& store);
    // True once an exit was confirmed and its "SH" recorded (the shutdown
    // that follows records none of its own).
    bool exitRecorded() const { return m_exitRecorded; }
    // When the window goes: speaker off, every client disconnected.
    static void shutdown(IClientManager& clients, IToneOutput& tones);

    // Called every second: a jump of the system time adds "Sx".
    bool checkClockChange();

private:
    QString tr(const QString& s) const { return m_tr ? m_tr(s) : s; }
    void error(const QString& text);
    void warnOnce(const QString& text);
    LoginOutcome checkUser(const QString& userId, const QString& password);

    QString m_folder;
    IMessageBoxes& m_boxes;
    ITransactionLog& m_log;
    TServerSettings& m_settings;
    const IClock& m_clock;
    Connector m_connect;
    Progress m_progress;
    Translator m_tr;
    db::PasswordPolicy m_policy;
    std::function<void(const QString&)> m_warn;
    QStringList m_warned;
    std::unique_ptr<db::Database> m_db;
    bool m_loggedIn = false;
    bool m_exitRecorded = false;
    TOperator m_op;
    TMenuRights m_rights;
    bool m_sqlScriptEnabled = false;
    TTimeChangeWatch m_timeWatch;
};

}  // namespace gv::server
