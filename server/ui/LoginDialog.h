#pragma once

#include "server/session/ServerSession.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace gv {
class IMessageBoxes;
}

namespace gv::core {
class TServerCore;
}

namespace gv::ui {

// "Gardova - LOGIN": user id, password, the data source list of
// "CServer.DBF" and the "Co&nnection" button that edits that list.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    using ServerIds = std::function<QStringList()>;

    LoginDialog(ServerIds serverIds, const QString& userId, std::function<void()> editConnections,
                QWidget* parent = nullptr);

    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QComboBox* serverBox() const { return m_servers; }
    QPushButton* connectionButton() const { return m_connection; }
    void refillServers();
    // Selects the data source of that name (without regard to case) when the list holds it.
    void selectServer(const QString& servId);

private:
    ServerIds m_serverIds;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_servers;
    QPushButton* m_connection;
};

// What the log-in window shows pre-filled beside the user id (the command
// line's choices at start-up).
struct LoginPreset {
    QString dataSource;               // empty: the first of "CServer.DBF"
    std::optional<QString> password;  // unset: empty
};

// Asks for the log-in until the session logs in or fails for good: a blank
// user id asks again. Nothing when the operator cancelled. userId is the
// pre-filled id and becomes the one last entered.
std::optional<server::LoginOutcome> runLogin(core::TServerCore& core, IMessageBoxes& boxes, QString& userId,
                                             QWidget* parent = nullptr, const LoginPreset& preset = {});

// Whether the program goes on after this log-in outcome at start-up.
inline bool loginEndsProgram(const std::optional<server::LoginOutcome>& o)
{
    return !o || *o != server::LoginOutcome::LoggedIn;
}

}  // namespace gv::ui
