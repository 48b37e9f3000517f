#pragma once

#include "server/ServerInterfaces.h"

#include <functional>

namespace gv {
class IClock;
}
namespace gv::lang {
class TTSLEngine;
}
namespace gv::attendance::rebuild {
class RebuildProgress;
class AutoRebuildSchedule;
}  // namespace gv::attendance::rebuild

namespace gv::ui {

// What the server window takes beside the core. Unset members get the
// defaults named; the attendance rebuild parts are bound when the server
// runs a rebuild worker.
struct ServerWindowParts {
    lang::TTSLEngine* language = nullptr;               // no translation when null
    server::PasswordPrompt passwordPrompt;              // default: "Password Entry"
    std::function<bool()> relogin;                      // after logout; default: the log-in window until it succeeds
    server::IProcessStarter* processStarter = nullptr;  // default: gvbackup from the program folder
    const server::IRebuildStatus* rebuildStatus = nullptr;  // default: the core's pending rebuild requests
    attendance::rebuild::RebuildProgress* rebuildProgress = nullptr;
    std::function<bool(const QString& userName)> cancelRebuild;  // the rebuild window's "&Cancel"
    attendance::rebuild::AutoRebuildSchedule* autoRebuild = nullptr;
    const IClock* clock = nullptr;  // default: the system clock
};

}  // namespace gv::ui
