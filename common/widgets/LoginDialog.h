#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace gv::ui {

// "Gardova - LOGIN": user id, password, the data source list of the
// program's connection list and the "Co&nnection" button that edits that list.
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

}  // namespace gv::ui
