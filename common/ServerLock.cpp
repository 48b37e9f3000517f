#include "common/ServerLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace gv {

namespace {

// Open-file-description locks: held per open file, released when it closes
// or its process dies, and another open of the same file in the same
// process conflicts with them.
struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

QString serverLockPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(ServerLockFileName));
}

ServerLock::ServerLock(const QString& programFolder) : m_path(serverLockPath(programFolder)) {}

ServerLock::~ServerLock()
{
    unlock();
}

bool ServerLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const auto n = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    }
    m_fd = fd;
    return true;
}

void ServerLock::unlock()
{
    if (m_fd < 0)
        return;
    // Emptied first: a file left behind names no process.
    [[maybe_unused]] const int r = ::ftruncate(m_fd, 0);
    ::close(m_fd);
    m_fd = -1;
}

bool serverRunning(const QString& programFolder)
{
    const int fd = ::open(QFile::encodeName(serverLockPath(programFolder)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = wholeFile(F_RDLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace gv
