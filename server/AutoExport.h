#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace gv::store {

// The automatic export of yesterday's daily file at a time of day. Enabled
// when T_TR is "1"; T_TREXPORT holds "HH:mm". Due() is asked once a tick; it
// answers the day to export when the time has come, once per day.
class TAutoExport {
public:
    TAutoExport(const QString& trFlag, const QString& exportTime);

    bool Enabled() const { return m_enabled; }
    // The day to export (yesterday) when the current minute equals the export
    // time and that day was not exported yet; an invalid date otherwise.
    QDate Due(const QDateTime& now);
    // Tells that the export of day was done (or failed and is not to be retried).
    void Done(const QDate& day) { m_lastExported = day; }

    // "Tr" + yyyymmdd + ".csv"
    static QString CsvName(const QDate& day);

private:
    bool m_enabled;
    QString m_time;
    QDate m_lastExported;
};

}  // namespace gv::store
