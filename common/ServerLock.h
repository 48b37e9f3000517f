#pragma once

#include <QString>

namespace gv {

// gvserver holds this lock file in its program folder while it runs (window
// or headless), one server per folder. Tools that may only run beside a
// live server test it.
inline constexpr const char* ServerLockFileName = "gvserver.lock";

QString serverLockPath(const QString& programFolder);

// True while a live process holds the server lock of that folder. A lock
// left behind by a server that died is stale and does not count.
bool serverRunning(const QString& programFolder);

}  // namespace gv
