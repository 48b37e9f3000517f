/*
 * Reads and writes the client's settings in an INI file in the program folder through TIniFile.
 * read fills a ClientSettings, whose member defaults are kept for keys that are missing.
 * writeAfterLogin saves back only the subset a log-in changes.
 */
#include "client/ClientSettings.h"

#include "common/IniFile.h"

#include <QDir>

namespace gv::client {

namespace {
const QString Data = QStringLiteral("Data");
}

QString ClientSettings::path(const QString& programFolder)
{
    return QDir(programFolder).filePath(QLatin1String(fileName));
}

ClientSettings ClientSettings::read(const QString& programFolder)
{
    const TIniFile ini(path(programFolder));
    ClientSettings s;
    s.userId = ini.readString(QStringLiteral("UserId"), Data, s.userId);
    s.pollPort = ini.readString(QStringLiteral("Poll"), Data, s.pollPort);
    s.commandPort = ini.readString(QStringLiteral("Command"), Data, s.commandPort);
    s.beeper = ini.readInteger(QStringLiteral("Beeper"), Data, s.beeper);
    // The alarm option is the one value read from its own section under the key DFO rather than
    // Data.
    s.alarmOptions = ini.readInteger(QStringLiteral("Alarm"), QStringLiteral("DFO"), s.alarmOptions);
    s.dataSourceName = ini.readString(QStringLiteral("DataSourceName"), Data, s.dataSourceName);
    s.serverAddress = ini.readString(QStringLiteral("Server IP Address"), Data, s.serverAddress);
    // Any nonzero integer turns the pace on; a missing key reads as 0, which is off.
    s.compatiblePace = ini.readInteger(QStringLiteral("CompatiblePace"), Data, 0) != 0;
    // Surrounding spaces are dropped, so a value made only of spaces means no key file.
    s.linkKeyFile = ini.readString(QStringLiteral("LinkKeyFile"), Data, QString()).trimmed();
    return s;
}

bool ClientSettings::writeAfterLogin(const QString& programFolder) const
{
    TIniFile ini(path(programFolder));
    // Each write comes before "&& ok", so a failed write does not skip the ones after it; ok only
    // records that at least one write failed.
    bool ok = ini.writeString(QStringLiteral("UserId"), Data, userId);
    ok = ini.writeString(QStringLiteral("Server IP Address"), Data, serverAddress) && ok;
    // An empty name is not written, so whatever the file already held stays.
    if (!dataSourceName.isEmpty())
        ok = ini.writeString(QStringLiteral("DataSourceName"), Data, dataSourceName) && ok;
    ok = ini.writeString(QStringLiteral("Poll"), Data, pollPort) && ok;
    ok = ini.writeString(QStringLiteral("Command"), Data, commandPort) && ok;
    ok = ini.writeInteger(QStringLiteral("Beeper"), Data, beeper) && ok;
    return ok;
}

}  // namespace gv::client
