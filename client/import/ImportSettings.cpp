/*
 * Reads and writes each import group's time and path in its own section of Import.ini, storing the
 * time as four digits, hhmm.
 */
#include "client/import/ImportSettings.h"

#include "common/IniFile.h"

#include <QDir>

namespace gv::client::import {

namespace {
const QString TimeKey = QStringLiteral("AutoImportTime");
const QString PathKey = QStringLiteral("Path");
}  // namespace

QString ImportSettings::section(ImportKind kind)
{
    return kind == ImportKind::CardUser ? QStringLiteral("IUserTime") : QStringLiteral("ILeaveTime");
}

QString ImportSettings::filePath() const
{
    return QDir(m_folder).filePath(FileName);
}

ImportSetting parseImportTime(const QString& text)
{
    // After trimming, exactly four characters are needed, with hour 0-23 and minute 0-59. "0730"
    // gives 7:30, while "730" is refused and yields the default setting.
    const QString t = text.trimmed();
    bool okH = false, okM = false;
    const int h = t.left(2).toInt(&okH);
    const int m = t.mid(2, 2).toInt(&okM);
    if (t.size() != 4 || !okH || !okM || h < 0 || h > 23 || m < 0 || m > 59)
        return {};
    ImportSetting s;
    s.hour = h;
    s.minute = m;
    return s;
}

QString formatImportTime(int hour, int minute)
{
    // Zero-pads both parts, so 7 and 5 give "0705", which parseImportTime reads back.
    return QStringLiteral("%1%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

ImportSetting ImportSettings::read(ImportKind kind) const
{
    const TIniFile ini(filePath());
    // A missing time key reads as "0000", which parses as midnight.
    ImportSetting s = parseImportTime(ini.readString(section(kind), TimeKey, QStringLiteral("0000")));
    s.path = ini.readString(section(kind), PathKey, QString());
    return s;
}

bool ImportSettings::write(ImportKind kind, const ImportSetting& setting) const
{
    TIniFile ini(filePath());
    // The path is written only when the time write has succeeded.
    return ini.writeString(section(kind), TimeKey, formatImportTime(setting.hour, setting.minute)) &&
           ini.writeString(section(kind), PathKey, setting.path);
}

}  // namespace gv::client::import
