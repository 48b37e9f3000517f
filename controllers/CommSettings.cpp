/*
 * Fills CommSettings from the ini file, starting from the given base. Each read passes the current
 * value as its default, so keys that are absent keep the base values. A COM path that is blank
 * after trimming also keeps its default.
 */
#include "controllers/CommSettings.h"

#include "common/IniFile.h"

namespace gv::proto {

CommSettings readCommSettings(TIniFile& ini, CommSettings s)
{
    s.tcpPort = ini.readWriteInteger(QStringLiteral("RO2588"), QStringLiteral("CVPortNo"), s.tcpPort);
    s.timings.tcpPauseMs = ini.readWriteInteger(QStringLiteral("RO2588"), QStringLiteral("CVTimer"), s.timings.tcpPauseMs);
    for (int i = 0; i < ComPortCount; ++i) {
        // Index 0 maps to key "COM1", up to index 7 and "COM8".
        const QString key = QStringLiteral("COM%1").arg(i + 1);
        const QString path = ini.readWriteString(QStringLiteral("Ports"), key, s.comPorts[i]).trimmed();
        if (!path.isEmpty())
            s.comPorts[i] = path;
    }
    return s;
}

}  // namespace gv::proto
