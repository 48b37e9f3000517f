/*
 * Shows the log-in dialog for one request of the log-in sequence and turns the answer into a
 * LoginEntry, or nothing when it is cancelled. The server choice starts from the request's data
 * sources. Once the Connection button has opened the connection list editor, the choice is read
 * from the edited ConnectionList instead.
 */
#include "client/ui/LoginWindow.h"

#include "common/db/ConnectionList.h"
#include "common/widgets/ConnectionListDialog.h"
#include "common/widgets/LoginDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace gv::client {

LoginWindow::LoginWindow(db::ConnectionList& connections, ui::WindowContext ui)
    : m_connections(connections), m_ui(std::move(ui))
{
}

std::optional<LoginEntry> LoginWindow::ask(const LoginDialogRequest& request)
{
    // The list as the sequence read it, then as the "Connection" editor left it.
    bool edited = false;
    // Returns the request's list until the editor has run. After that it returns the servId of
    // each stored connection, in list order.
    const auto ids = [&] {
        if (!edited)
            return request.dataSources;
        QStringList out;
        for (const db::Connection& c : m_connections.entries())
            out << c.servId;
        return out;
    };
    // The callback sets the flag before the editor opens, so any later refill of the choice reads
    // the stored connections even when the editor changed nothing.
    ui::LoginDialog dialog(ids, request.userId, [this, &edited] {
        edited = true;
        ui::ConnectionListDialog list(m_connections, m_ui);
        m_ui.exec(list);
    });
    dialog.userEdit()->setMaxLength(8);
    dialog.passwordEdit()->setMaxLength(8);
    dialog.selectServer(request.dataSource);
    // When the request forbids a choice, the server box and the Connection button are both
    // disabled, so the preselected source is the one returned.
    dialog.serverBox()->setEnabled(request.canChooseDataSource);
    dialog.connectionButton()->setEnabled(request.canChooseDataSource);
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The server is the box's current text, not its index.
    return LoginEntry{dialog.userEdit()->text(), dialog.passwordEdit()->text(), dialog.serverBox()->currentText()};
}

}  // namespace gv::client
