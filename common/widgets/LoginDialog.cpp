/*
 * Builds the login form: user id, masked password and a data source combo box filled from the
 * serverIds callback, with OK, Cancel and the Connection button. The Connection button runs the
 * editConnections callback and then fills the list again, keeping the chosen data source when it
 * is still listed.
 */
#include "common/widgets/LoginDialog.h"


#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace gv::ui {

LoginDialog::LoginDialog(ServerIds serverIds, const QString& userId, std::function<void()> editConnections,
                         QWidget* parent)
    : QDialog(parent), m_serverIds(std::move(serverIds)), m_user(new QLineEdit(userId, this)),
      m_password(new QLineEdit(this)), m_servers(new QComboBox(this)),
      m_connection(new QPushButton(QStringLiteral("Co&nnection"), this))
{
    setWindowTitle(QStringLiteral("Gardova - LOGIN"));
    m_user->setObjectName(QStringLiteral("userId"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_servers->setObjectName(QStringLiteral("dataSource"));
    // Kept from becoming the default button, so Enter does not press Connection.
    m_connection->setAutoDefault(false);
    connect(m_connection, &QPushButton::clicked, this, [this, editConnections] {
        if (editConnections)
            editConnections();
        // Refills even without a callback, keeping the chosen entry when the list still has it.
        refillServers();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(m_connection, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("User ID"), m_user);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("Data Source Name"), m_servers);
    form->addRow(buttons);
    refillServers();
    // With a known user id, typing starts in the password field.
    if (!userId.isEmpty())
        m_password->setFocus();
}

void LoginDialog::refillServers()
{
    // The chosen name is read before clear() empties the box.
    const QString chosen = m_servers->currentText();
    m_servers->clear();
    if (m_serverIds)
        m_servers->addItems(m_serverIds());
    // The first entry is chosen, or none when the list is empty; the old choice then replaces it
    // when still listed.
    m_servers->setCurrentIndex(m_servers->count() > 0 ? 0 : -1);
    selectServer(chosen);
}

void LoginDialog::selectServer(const QString& servId)
{
    // A blank name matches nothing; otherwise the trimmed name is matched regardless of case, e.g.
    // " prod " selects "PROD".
    const int i = servId.trimmed().isEmpty() ? -1 : m_servers->findText(servId.trimmed(), Qt::MatchFixedString);
    if (i >= 0)
        m_servers->setCurrentIndex(i);
}

}  // namespace gv::ui
