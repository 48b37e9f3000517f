#pragma once

#include "client/LoggedUser.h"
#include "common/MessageBoxes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace gv::client {

struct ClientSettings;
class IOpenProgress;
class IServerLinks;
class TGardovaDB;

// What the log-in dialog starts with.
struct LoginDialogRequest {
    QString userId;           // the last one typed
    QStringList dataSources;  // Serv_Id of every connection-list row
    QString dataSource;       // the initial choice
    bool canChooseDataSource = false;  // the list and the "Connection" button
};

struct LoginEntry {
    QString userId;    // at most 8 characters
    QString password;  // at most 8 characters
    QString dataSource;
};

// The log-in dialog ("Gardova - LOGIN"); nullopt when cancelled.
class ILoginDialog {
public:
    virtual ~ILoginDialog() = default;
    virtual std::optional<LoginEntry> ask(const LoginDialogRequest& request) = 0;
};

enum class LoginOutcome {
    LoggedIn,
    Cancelled,
    WrongPassword,    // also the server's answer for an unknown user id
    AlreadyLoggedOn,
    UnknownUser,
    Refused,          // any other answer
    Unreachable,      // no connection to the server
    DatabaseFailed,   // the shared database could not be connected
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Cancelled;
    QString message;  // what was shown
};

// One pass of the client's log-in loop: the dialog, the log-on at the server
// over the link, and on the first log-in of a run the shared database.
class TLoginSequence {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString BlankUserText = QStringLiteral("Invalid User ID (Blank) !!");

    TLoginSequence(TGardovaDB& module, IServerLinks& links, ILoginDialog& dialog, IMessageBoxes& boxes,
                   IOpenProgress* progress = nullptr, TextTranslator translator = {});

    LoginResult run();

    const TLoggedUser& user() const { return m_user; }
    TLoggedUser& user() { return m_user; }
    // "User : [<id>]" for the status panel; empty when nobody is logged in.
    QString statusText() const;

    static LoginOutcome outcomeOf(const QString& serverAnswer);

private:
    LoginResult finish(LoginResult result, const ClientSettings& settings);
    QString tr(const QString& s) const { return m_tr ? m_tr(s) : s; }

    TGardovaDB& m_module;
    IServerLinks& m_links;
    ILoginDialog& m_dialog;
    IMessageBoxes& m_boxes;
    IOpenProgress* m_progress;
    TextTranslator m_tr;
    TLoggedUser m_user;
    QString m_dataSource;  // chosen at the first log-in
};

}  // namespace gv::client
