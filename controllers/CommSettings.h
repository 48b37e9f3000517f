#pragma once

#include "controllers/LinkScrambling.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace gv {
class TIniFile;
}

namespace gv::proto {

// Pauses and waits of the communication module. The defaults are the
// system's; tests shorten them.
struct CommTimings {
    int unitPauseMs = 200;        // after each unit's poll
    int tcpPauseMs = 200;         // CVTimer: before every TCP exchange
    int tcpConnectWaitMs = 2010;  // 201 rounds of 10 ms
    int tcpReplyWaitMs = 1500;    // 75 rounds of 20 ms for the first reply bytes
    int clockIntervalMs = 60000;  // between two clock settings of a bus
    int disabledSleepMs = 1000;   // poll thread while polling is not enabled
    int idlePassMs = 100;         // after a pass that polled no unit
    int reopenPauseMs = 1000;     // after the serial port's periodic reopen
    int exceptionPauseMs = 1000;  // after an exception in a poll or clock thread
    // Reception time-outs (5 s, 10 s, 125 s) are divided by this.
    int receptionTimeScale = 1;
};

inline constexpr int ComPortCount = 8;

struct CommSettings {
    CommTimings timings;
    int tcpPort = 7110;  // CVPortNo
    // Datagram link: the first local port sends and receives, the others receive.
    std::vector<int> datagramLocalPorts{1024, 7110};
    QString datagramBindAddress = QStringLiteral("0.0.0.0");
    int datagramRemotePort = 2048;
    ScrambleMasks masks;
    // Device paths of "COM1".."COM8".
    std::array<QString, ComPortCount> comPorts{
        QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS2"),
        QStringLiteral("/dev/ttyS3"), QStringLiteral("/dev/ttyS4"), QStringLiteral("/dev/ttyS5"),
        QStringLiteral("/dev/ttyS6"), QStringLiteral("/dev/ttyS7")};
    QString errorLogPath = QStringLiteral("ERROR.LOG");
    // Told (on a poll or clock thread) when ERROR.LOG cannot be written: title, message.
    std::function<void(const QString&, const QString&)> errorLogFailed;
};

// Reads (and writes back) CVPortNo and CVTimer of section RO2588 and the
// device paths COM1..COM8 of section Ports of "Tavrin.ini".
CommSettings readCommSettings(TIniFile& tavrin, CommSettings base = {});

}  // namespace gv::proto
