/*
 * Turns the command line's choices into a logged-in, activated core and then runs the main window
 * over it. runServerWindow calls startServerWindow, which logs in, picks the bus ports through
 * chooseBusPorts, binds the duplicate cards window and activates the core. Only when all of these
 * succeed is the main window built and the Qt event loop entered. The core is shut down after the
 * loop returns.
 */
#include "server/ui/ServerWindow.h"

#include "common/MessageBoxes.h"
#include "server/settings/ServerSettings.h"
#include "server/core/ServerCore.h"
#include "server/ui/DuplicateCardsWindow.h"
#include "server/ui/NewPasswordDialog.h"
#include "server/ui/ServerLogin.h"
#include "server/ui/PortDialog.h"
#include "server/ui/ServerMainWindow.h"

#include <QApplication>

namespace gv::ui {

std::optional<core::BusPorts> chooseBusPorts(const QString& programFolder, IDialogRunner& dialogs,
                                             const StartChoices& choices, QWidget* parent)
{
    // The ini is read on each call; its Bus1 and Bus2 entries are what the dialogs fall back to
    // when the command line gave no port.
    const server::TavrinIni ini = server::TServerSettings(programFolder).loadPorts();
    const auto bus0 = choosePort(0, portChoices(choices.bus[0], ini.bus1), dialogs, parent);
    // A cancelled bus 0 ends the start with nothing, and the caller then ends the program.
    if (!bus0)
        return std::nullopt;
    core::BusPorts ports;
    ports.baud = choices.baud;
    ports.port[0] = *bus0;
    // A cancelled bus 1 leaves port[1] as BusPorts leaves it, so that bus stays closed.
    if (const auto bus1 = choosePort(1, portChoices(choices.bus[1], ini.bus2), dialogs, parent))
        ports.port[1] = *bus1;
    // Bus 2 has no dialog: an unset choice becomes an empty port name.
    ports.port[2] = choices.bus[2].value_or(QString());
    return ports;
}

bool startServerWindow(core::TServerCore& core, const WindowContext& ui, const StartChoices& choices)
{
    IMessageBoxes& boxes = ui.boxes();
    const QString& title = ui.title();
    // An empty command-line user falls back to the last operator stored in the core's server ini.
    QString user = choices.userId.isEmpty() ? core.serverIni().userId : choices.userId;
    if (loginEndsProgram(runLoginReplacingSeeded(core, ui, user, nullptr, {choices.dataSource, choices.password})))
        return false;
    const auto ports = chooseBusPorts(core.config().programFolder, ui.dialogs(), choices);
    if (!ports)
        return false;
    // Bound before activate, since the activation may open the "Reload Card User List" window.
    useDuplicateCardsWindow(core, ui);
    QString error;
    if (!core.activate(*ports, &error)) {
        boxes.error(title, error);
        return false;
    }
    boxes.notice(title, QStringLiteral("Auto Time Synchronization will be started in 1 minute time."),
                 QStringLiteral("Please check your PC clock!"));
    return true;
}

int runServerWindow(core::TServerCore& core, IMessageBoxes& boxes, ServerWindowParts parts,
                    const StartChoices& choices)
{
    if (!startServerWindow(core, serverContext(boxes, dialogRunner(parts)), choices))
        return 1;
    ServerMainWindow window(core, boxes, std::move(parts));
    window.show();
    // Quitting on the last closed window lets the main window's close end exec.
    QApplication::setQuitOnLastWindowClosed(true);
    const int code = QApplication::exec();
    // Runs while the local window still exists; the window is destroyed only when this function
    // returns.
    core.shutdown();
    return code;
}

}  // namespace gv::ui
