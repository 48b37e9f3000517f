/*
 * Reads and writes the client's single parameter row in CPARAMCS, and handles the logo file and
 * alarm INI options used by the settings windows. loadPcSetting and savePcSetting work on the
 * first row through a db::Table, parsing and clamping T_BEEP the same way in both directions.
 * Texts are fitted to column byte widths by setText. pcSettingRefusal is meant to run before
 * saving so that text the code page cannot hold is refused.
 */
#include "client/PcSetting.h"

#include "common/IniFile.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "common/model/CodePageText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace gv::client {
namespace {

const QString kTable = QStringLiteral("CPARAMCS");

QString userDefineColumn(int i)
{
    // i runs 0..3, giving T_USERDEF1..T_USERDEF4.
    return QStringLiteral("T_USERDEF%1").arg(i + 1);
}

// Column widths count bytes of the installation's code page.
void setText(db::Table& t, const QString& column, const QString& text)
{
    // A column missing from the table definition gets the text uncut.
    const db::ColumnDef* c = t.definition().column(column);
    t.setFieldText(column, c ? model::fitToWidth(text, c->width) : text);
}

}  // namespace

QStringList alarmTypeNames()
{
    return {QStringLiteral("Normal"), QStringLiteral("15 Minutes"), QStringLiteral("10 Seconds"),
            QStringLiteral("No Sound")};
}

QStringList alarmTypeChoices()
{
    return {QStringLiteral("Normal"), QStringLiteral("15 Mins"), QStringLiteral("10 Secs"), QStringLiteral("No Sound")};
}

QString alarmTypeName(int beepMode)
{
    const QStringList names = alarmTypeNames();
    // Any value outside 0..3 shows as "Normal", matching how load and save clamp it.
    return names.value(beepMode >= 0 && beepMode < names.size() ? beepMode : 0);
}

PcSetting loadPcSetting(db::Database& db)
{
    db::Table t(db, db.tableName(kTable));
    t.open();
    PcSetting s;
    // With no row, every field keeps its default from PcSetting.
    if (!t.hasRow())
        return s;
    const QString beep = t.fieldText(QStringLiteral("T_BEEP")).trimmed();
    // Only a single digit 0 to 3 is accepted; "12", "" or "7" leave beepMode at 0.
    if (beep.size() == 1 && beep[0] >= u'0' && beep[0] <= u'3')
        s.beepMode = beep[0].unicode() - u'0';
    s.floorPlanOnline = t.fieldText(QStringLiteral("T_FLRPLAN")).trimmed() == u"1";
    s.company = t.fieldText(QStringLiteral("T_COMP")).trimmed();
    // An empty field counts as its own logo, since only a leading "N" turns it off.
    s.ownLogo = !t.fieldText(QStringLiteral("T_COMPLOGO")).startsWith(u'N');
    s.logo = t.fieldBytes(QStringLiteral("T_LOGOBMP"));
    for (int i = 0; i < 4; ++i)
        s.userDefine[std::size_t(i)] = t.fieldText(userDefineColumn(i)).trimmed();
    s.autoStart = t.fieldText(QStringLiteral("T_AUTOS")).trimmed() == u"1";
    return s;
}

QString pcSettingRefusal(const PcSetting& s)
{
    // The first refusal wins: the company name is checked first, then the four captions in order.
    if (QString why = model::codePageRefusal(s.company); !why.isEmpty())
        return why;
    for (const QString& caption : s.userDefine) {
        if (QString why = model::codePageRefusal(caption); !why.isEmpty())
            return why;
    }
    return {};
}

void savePcSetting(db::Database& db, const PcSetting& s, const std::optional<QByteArray>& chosenLogo)
{
    db::Table t(db, db.tableName(kTable));
    t.open();
    // The first row is edited if it exists, otherwise one is inserted.
    if (t.hasRow())
        t.edit();
    else
        t.insert();
    // An out-of-range mode is stored as "0".
    const int mode = s.beepMode >= 0 && s.beepMode <= 3 ? s.beepMode : 0;
    t.setFieldText(QStringLiteral("T_BEEP"), QString::number(mode));
    t.setFieldText(QStringLiteral("T_FLRPLAN"), s.floorPlanOnline ? QStringLiteral("1") : QStringLiteral("0"));
    setText(t, QStringLiteral("T_COMP"), s.company);
    t.setFieldText(QStringLiteral("T_COMPLOGO"), s.ownLogo ? QStringLiteral("Y") : QStringLiteral("N"));
    for (int i = 0; i < 4; ++i)
        setText(t, userDefineColumn(i), s.userDefine[std::size_t(i)]);
    // Without a chosen logo, T_LOGOBMP is left as it was.
    if (chosenLogo)
        t.setFieldBytes(QStringLiteral("T_LOGOBMP"), *chosenLogo);
    t.post();
}

std::optional<QString> writeLogoFile(const QString& programFolder, const QByteArray& logo)
{
    const QString path = QDir(programFolder).filePath(QString::fromLatin1(LogoFileName));
    QSaveFile f(path);
    // QSaveFile replaces the file only on commit, so a failed or short write leaves any earlier
    // logo file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(logo) != logo.size() || !f.commit())
        return std::nullopt;
    return path;
}

LogoChoice readLogoFile(const QString& path)
{
    QFile f(path);
    // An empty path, a missing file and an unreadable file all give the same message.
    if (path.isEmpty() || !f.exists() || !f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("File not found!")};
    return {f.readAll(), {}};
}

bool writeAlarmOptions(const QString& iniPath, const AlarmOptions& options)
{
    TIniFile ini(iniPath);
    const QString section = QStringLiteral("Alarm");
    bool ok = true;
    for (const auto& [key, on] : {std::pair{"DFO", options.doorForceOpen}, std::pair{"DAL", options.duressAlarm},
                                  std::pair{"CTD", options.controllerDown}, std::pair{"RDD", options.readerDown}})
        ok = ini.writeInteger(section, QLatin1String(key), on ? 1 : 0) && ok;
    return ok;
}

QString mainWindowCaption(const QString& title, const QString& company)
{
    const QString name = company.trimmed();
    // A title "T" with company " ABC " gives "T [ABC]"; a blank company gives "T".
    return name.isEmpty() ? title : title + QStringLiteral(" [") + name + u']';
}

}  // namespace gv::client
