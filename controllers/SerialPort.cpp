/*
 * Opens and drives a POSIX serial device. open checks the rate, takes an exclusive flock and sets
 * 8N1 raw mode with no flow control and non-blocking reads. write loops with 10 ms polls until
 * every byte is out or the time-out runs, read returns what has already arrived, and waitReadable
 * blocks for up to a given time. On a closed port, write and read return false or empty, and
 * waitReadable just sleeps.
 */
#include "controllers/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace gv::proto {

namespace {

speed_t speedOf(int baud)
{
    // Any rate other than 9600 maps to 2400. open checks baudSupported first, so only those two
    // rates reach this point.
    return baud == 9600 ? B9600 : B2400;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::baudSupported(int baud)
{
    return baud == 2400 || baud == 9600;
}

bool SerialPort::open(const QString& path, int baud, QString* error)
{
    close();
    // The path and rate are recorded before any check, so path() and baud() show the last attempt
    // even when it failed.
    m_path = path;
    m_baud = baud;
    if (!baudSupported(baud)) {
        setError(error, QStringLiteral("unsupported baud rate %1").arg(baud));
        return false;
    }
    const QByteArray native = path.toLocal8Bit();
    // O_NONBLOCK keeps open and read from waiting on the line, and O_NOCTTY stops the device from
    // becoming the process's controlling terminal.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // Every later failure closes the descriptor, which also releases any flock already taken on
    // it.
    auto fail = [&](const QString& why) {
        ::close(fd);
        setError(error, QStringLiteral("%1: %2").arg(path, why));
        return false;
    };
    if (!::isatty(fd))
        return fail(QStringLiteral("not a terminal device"));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(QStringLiteral("in use by another program"));
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0, read returns at once with whatever has arrived, possibly
    // nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedOf(baud));
    ::cfsetospeed(&tio, speedOf(baud));
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    ::tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    ++m_openCount;
    return true;
}

void SerialPort::close()
{
    if (m_fd >= 0) {
        ::tcflush(m_fd, TCIOFLUSH);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool SerialPort::write(QByteArrayView bytes, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    qsizetype done = 0;
    int waited = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // EAGAIN and EINTR lead to a wait and a retry. Any other error ends the write at once, and
        // bytes already written stay sent.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (waited >= timeoutMs)
            return false;
        // waited grows by 10 for each poll however early poll returns, so 2000 ms allows at most
        // 200 waits.
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
        waited += 10;
    }
    return true;
}

QByteArray SerialPort::read(qsizetype max)
{
    QByteArray out;
    if (m_fd < 0 || max <= 0)
        return out;
    out.resize(max);
    const ssize_t n = ::read(m_fd, out.data(), size_t(max));
    // Both -1 (error) and 0 (nothing there) give an empty array, never a negative size.
    out.resize(n > 0 ? n : 0);
    return out;
}

void SerialPort::waitReadable(int ms)
{
    if (m_fd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, ms);
    // A hung-up line reports at once; wait the time anyway rather than spin.
    if (r > 0 && !(p.revents & POLLIN))
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SerialPort::clearInput()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
}

}  // namespace gv::proto
