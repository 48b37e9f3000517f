#include "server/ui/ServerWindow.h"

#include "common/MessageBoxes.h"
#include "server/ServerSettings.h"
#include "server/core/ServerCore.h"
#include "server/ui/LoginDialog.h"
#include "server/ui/PortDialog.h"
#include "server/ui/ServerMainWindow.h"

#include <QApplication>

namespace gv::ui {

std::optional<core::BusPorts> chooseBusPorts(const QString& programFolder, QWidget* parent)
{
    const server::TavrinIni ini = server::TServerSettings(programFolder).loadPorts();
    const auto bus0 = choosePort(0, ini.bus1, parent);
    if (!bus0)
        return std::nullopt;
    core::BusPorts ports;
    ports.port[0] = QString::number(*bus0);
    if (const auto bus1 = choosePort(1, ini.bus2, parent))
        ports.port[1] = QString::number(*bus1);
    return ports;
}

int runServerWindow(core::TServerCore& core, IMessageBoxes& boxes, ServerWindowParts parts)
{
    const QString title = QString::fromLatin1(server::kServerTitle);
    QString user = core.serverIni().userId;
    if (loginEndsProgram(runLogin(core, boxes, user)))
        return 1;
    const auto ports = chooseBusPorts(core.config().programFolder);
    if (!ports)
        return 1;
    QString error;
    if (!core.activate(*ports, &error)) {
        boxes.Error(title, error);
        return 1;
    }
    boxes.Notice(title, QStringLiteral("Auto Time Synchronization will be started in 1 minute time."),
                 QStringLiteral("Please check your PC clock!"));

    ServerMainWindow window(core, boxes, std::move(parts));
    window.show();
    QApplication::setQuitOnLastWindowClosed(true);
    const int code = QApplication::exec();
    core.shutdown();
    return code;
}

}  // namespace gv::ui
