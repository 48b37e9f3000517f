#pragma once

#include "common/widgets/DialogRunner.h"
#include "server/ServerInterfaces.h"

#include <functional>

namespace gv {
class IClock;
}
namespace gv::lang {
class TTSLEngine;
}
namespace gv::core {
class TServerCore;
}
namespace gv::attendance::rebuild {
class RebuildProgress;
class AutoRebuildSchedule;
}  // namespace gv::attendance::rebuild

namespace gv::ui {

// What the server window takes beside the core. Unset members get the
// defaults named; the attendance rebuild parts default to the core's worker,
// progress and schedule (bindRebuildParts).
struct ServerWindowParts {
    lang::TTSLEngine* language = nullptr;               // no translation when null
    server::PasswordPrompt passwordPrompt;              // default: "Password Entry"
    std::function<bool()> relogin;                      // after logout; default: the log-in window until it succeeds
    server::IProcessStarter* processStarter = nullptr;  // default: gvbackup from the program folder
    const server::IRebuildStatus* rebuildStatus = nullptr;  // default: the core's pending rebuild requests
    attendance::rebuild::RebuildProgress* rebuildProgress = nullptr;  // default: the core's worker's panels
    // The rebuild window's "&Cancel"; default: the core's worker ("Sw", abort).
    std::function<bool(const QString& userName)> cancelRebuild;
    attendance::rebuild::AutoRebuildSchedule* autoRebuild = nullptr;  // default: the core's schedule
    const IClock* clock = nullptr;  // default: the system clock
    IDialogRunner* dialogs = nullptr;  // default: QDialog::exec
};

// Fills the unset rebuild members from the core's rebuild worker, its
// progress and the auto-rebuild schedule (the core must be started).
void bindRebuildParts(ServerWindowParts& parts, core::TServerCore& core);

// The runner of the parts' dialogs.
inline IDialogRunner& dialogRunner(const ServerWindowParts& parts)
{
    return parts.dialogs ? *parts.dialogs : execDialogRunner();
}

}  // namespace gv::ui
