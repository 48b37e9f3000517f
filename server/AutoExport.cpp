/*
 * Decides when the daily automatic export is due and names its CSV file.
 */
#include "server/AutoExport.h"

namespace gv::store {

TAutoExport::TAutoExport(const QString& trFlag, const QString& exportTime)
    : m_enabled(trFlag.trimmed() == QLatin1String("1")), m_time(exportTime.trimmed())
{
}

QDate TAutoExport::Due(const QDateTime& now)
{
    // The minute is compared as text, so a setting of "2:30" never matches "02:30"; Done() stops
    // repeats within that minute.
    if (!m_enabled || now.toString(QStringLiteral("HH:mm")) != m_time)
        return {};
    const QDate yesterday = now.date().addDays(-1);
    return yesterday == m_lastExported ? QDate() : yesterday;
}

QString TAutoExport::CsvName(const QDate& day)
{
    return QStringLiteral("Tr") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

}  // namespace gv::store
