#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gv::proto {

// A serial port on a Linux device path, 8 data bits, no parity, 1 stop bit,
// raw mode, no flow control. Non-blocking reads, bounded writes; held with an
// exclusive advisory lock so that two programs never share a bus.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    static bool baudSupported(int baud);  // 2400 and 9600, as the buses run

    // Closes a port that is open, then opens `path`. On failure error says why.
    bool open(const QString& path, int baud, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    int baud() const { return m_baud; }
    // How often open() succeeded (the exchange reopens the port every 21st exchange).
    int openCount() const { return m_openCount; }

    bool write(QByteArrayView bytes, int timeoutMs = 2000);
    // Up to max bytes that have arrived; empty when none.
    QByteArray read(qsizetype max);
    void waitReadable(int ms);
    // Drops unread input.
    void clearInput();

private:
    int m_fd = -1;
    QString m_path;
    int m_baud = 2400;
    int m_openCount = 0;
};

}  // namespace gv::proto
