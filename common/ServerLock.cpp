#include "common/ServerLock.h"

#include <QDir>
#include <QLockFile>

namespace gv {

QString serverLockPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(ServerLockFileName));
}

bool serverRunning(const QString& programFolder)
{
    QLockFile probe(serverLockPath(programFolder));
    // tryLock removes a stale lock (its process is gone) and takes it; a
    // live holder makes it fail at once.
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

}  // namespace gv
