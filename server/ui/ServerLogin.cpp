/*
 * Glue between the server core's session and the shared log-in and password dialogs. runLogin
 * repeats the log-in dialog until the core returns an outcome other than BlankUserId, or until the
 * operator cancels. passwordDialogPrompt wraps the password dialog as a callable the core invokes
 * later. serverContext builds the window context under the server title.
 */
#include "server/ui/ServerLogin.h"

#include "common/Dbf.h"
#include "common/MessageBoxes.h"
#include "common/db/ConnectionList.h"
#include "common/widgets/ConnectionListDialog.h"
#include "common/widgets/LoginDialog.h"
#include "common/widgets/PasswordDialog.h"
#include "server/core/ServerCore.h"

#include <QLineEdit>
#include <QComboBox>
#include <QPointer>

namespace gv::ui {

std::optional<server::LoginOutcome> runLogin(core::TServerCore& core, const WindowContext& ui, QString& userId,
                                             QWidget* parent, const LoginPreset& preset)
{
    const QString folder = core.config().programFolder;
    // Edits the server connection list from the log-in dialog. A DbfError is shown as an error box
    // rather than thrown, so the log-in dialog stays open.
    const auto editConnections = [&ui, folder, parent] {
        try {
            db::ConnectionList list(db::ConnectionList::Kind::Server, folder);
            ConnectionListDialog d(list, ui, parent);
            ui.exec(d);
        } catch (const dbf::DbfError& e) {
            ui.error(e.message());
        }
    };
    for (;;) {
        // Hands over a function rather than a list, so the dialog can ask for the server ids
        // whenever it needs them.
        LoginDialog d([&core] { return core.session().serverIds(); }, userId, editConnections, parent);
        // Each new dialog applies the preset again, so a retry after a blank user id shows the
        // same server and password.
        d.selectServer(preset.dataSource);
        if (preset.password)
            d.passwordEdit()->setText(*preset.password);
        if (ui.exec(d) != QDialog::Accepted)
            return std::nullopt;
        userId = d.userEdit()->text();
        const server::LoginOutcome o = core.login(d.serverBox()->currentText(), userId, d.passwordEdit()->text());
        // Only a blank user id asks again. Every other outcome, failed or not, goes back to the
        // caller.
        if (o != server::LoginOutcome::BlankUserId)
            return o;
    }
}

server::PasswordPrompt passwordDialogPrompt(IDialogRunner& dialogs, QWidget* parent)
{
    // The prompt may run long after this call returns, and the QPointer turns into null if the
    // parent has been destroyed by then.
    QPointer<QWidget> owner(parent);
    return [&dialogs, owner]() -> std::optional<QString> {
        PasswordDialog d(owner);
        if (dialogs.run(d) != QDialog::Accepted)
            return std::nullopt;
        return d.password();
    };
}

WindowContext serverContext(IMessageBoxes& boxes, IDialogRunner& dialogs)
{
    return WindowContext(boxes, QString::fromLatin1(server::kServerTitle), dialogs);
}

}  // namespace gv::ui
