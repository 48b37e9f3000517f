#pragma once

#include <QString>

namespace gv {

// gvserver holds this lock file in its program folder while it runs (window
// or headless), one server per folder. Tools that may only run beside a
// live server test it.
inline constexpr const char* ServerLockFileName = "gvserver.lock";

QString serverLockPath(const QString& programFolder);

// The server's hold on its folder: a kernel lock on the lock file, so it ends
// with the process however the process ends (a kill leaves nothing stale,
// whatever the file holds). The file keeps the holder's process id for people.
class ServerLock {
public:
    explicit ServerLock(const QString& programFolder);
    ~ServerLock();
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

    // False when another holder has it or the file cannot be opened.
    bool tryLock();
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

private:
    QString m_path;
    int m_fd = -1;
};

// True while a live process holds the server lock of that folder. Asking
// takes nothing, so a server starting at that moment is not turned away.
bool serverRunning(const QString& programFolder);

}  // namespace gv
