/*
 * Decides when the daily automatic export is due and performs it. TAutoExport is built from the
 * T_TR and T_TREXPORT texts and answers due() on each tick. The caller runs exportDay for the
 * answered day and then calls done(), which suppresses further answers for that day. exportDay
 * turns the day's DBF file into a CSV file in the export folder.
 */
#include "server/store/AutoExport.h"

#include "common/Dbf.h"
#include "server/store/CsvExport.h"
#include "common/model/DailyFile.h"
#include "server/store/LogFiles.h"

#include <QDir>
#include <QFileInfo>

namespace gv::store {

TAutoExport::TAutoExport(const QString& trFlag, const QString& exportTime)
    : m_enabled(trFlag.trimmed() == QLatin1String("1")), m_time(exportTime.trimmed())
{
}

QDate TAutoExport::due(const QDateTime& now)
{
    // The comparison is on minute text, so every tick inside the export minute matches. For
    // example, time "02:30" matches from 02:30:00 to 02:30:59.
    if (!m_enabled || now.toString(QStringLiteral("HH:mm")) != m_time)
        return {};
    const QDate yesterday = now.date().addDays(-1);
    // Until done() records yesterday, each matching tick in that minute answers it again.
    return yesterday == m_lastExported ? QDate() : yesterday;
}

QString TAutoExport::csvName(const QDate& day)
{
    return QStringLiteral("Tr") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

QString exportDay(const TLogFiles& files, const QDate& day, const std::function<void()>& beforeExport)
{
    const QString source = dailyFilePath(files.logFolder(), day);
    if (!QFileInfo::exists(source))
        return {};
    // The file is opened before beforeExport runs, so an unreadable file throws without the
    // callback having been called.
    const dbf::Table table = dbf::Table::open(source);
    if (beforeExport)
        beforeExport();
    // The folder chain is created on demand. If this fails, the failure surfaces as a DbfError
    // from exportToCsv.
    QDir().mkpath(files.exportFolder());
    const QString target = QDir(files.exportFolder()).filePath(TAutoExport::csvName(day));
    exportToCsv(table, target);
    return target;
}

}  // namespace gv::store
