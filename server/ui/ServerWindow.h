#pragma once

#include "common/widgets/WindowContext.h"
#include "server/core/CoreConfig.h"
#include "server/ui/ServerWindowParts.h"

#include <QString>

#include <array>
#include <optional>

class QWidget;

namespace gv {
class IMessageBoxes;
}
namespace gv::core {
class TServerCore;
}

namespace gv::ui {

// What the command line chose before the window opened: the log-in window
// and the port dialogs open with these preselected.
struct StartChoices {
    QString userId;                             // empty: the last operator of "GVCSSVR.INI"
    std::optional<QString> password;            // unset: the operator types it
    QString dataSource;                         // empty: the first of "CServer.DBF"
    std::array<std::optional<QString>, 3> bus;  // unset: Bus1/Bus2 of "Tavrin.ini"; empty: none
    int baud = 2400;
};

// The bus port dialogs: bus 0, then bus 1, each with the port the command
// line gave preselected, else Bus1/Bus2 of "Tavrin.ini". Nothing when bus 0
// was cancelled (the program ends); a cancelled bus 1 stays closed. Bus 2
// has no dialog: it takes the command line's port.
std::optional<core::BusPorts> chooseBusPorts(const QString& programFolder, IDialogRunner& dialogs,
                                             const StartChoices& choices = {}, QWidget* parent = nullptr);

// The start of the window front end on a started core: log-in, port
// selection, activation (with the "Reload Card User List" window) and the
// time-synchronisation notice. False when the program ends there.
bool startServerWindow(core::TServerCore& core, const WindowContext& ui, const StartChoices& choices = {});

// startServerWindow, then the main window until the operator exits. Needs a
// QApplication. Returns the program's exit code (1 when the log-in, the port
// choice or the activation ended it).
int runServerWindow(core::TServerCore& core, IMessageBoxes& boxes, ServerWindowParts parts = {},
                    const StartChoices& choices = {});

}  // namespace gv::ui
