#pragma once

#include "server/core/CoreConfig.h"
#include "server/ui/ServerWindowParts.h"

#include <QString>

#include <optional>

class QWidget;

namespace gv {
class IMessageBoxes;
}
namespace gv::core {
class TServerCore;
}

namespace gv::ui {

// The bus port dialogs: bus 0 with Bus1 of "Tavrin.ini" preselected, then
// bus 1 with Bus2. Nothing when bus 0 was cancelled (the program ends); a
// cancelled bus 1 stays closed.
std::optional<core::BusPorts> chooseBusPorts(const QString& programFolder, QWidget* parent = nullptr);

// The window front end on a started core: log-in, port selection,
// activation, the time-synchronisation notice, then the main window until
// the operator exits. Needs a QApplication. Returns the program's exit code
// (1 when the log-in, the port choice or the activation ended it).
int runServerWindow(core::TServerCore& core, IMessageBoxes& boxes, ServerWindowParts parts = {});

}  // namespace gv::ui
