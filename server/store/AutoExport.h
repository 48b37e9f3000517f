#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace gv {
class TLogFiles;
}

namespace gv::store {

using gv::TLogFiles;

// The automatic export of yesterday's daily file at a time of day. Enabled
// when T_TR is "1"; T_TREXPORT holds "HH:mm". due() is asked once a tick; it
// answers the day to export when the time has come, once per day.
class TAutoExport {
public:
    TAutoExport(const QString& trFlag, const QString& exportTime);

    bool enabled() const { return m_enabled; }
    // The day to export (yesterday) when the current minute equals the export
    // time and that day was not exported yet; an invalid date otherwise.
    QDate due(const QDateTime& now);
    // Tells that the export of day was done (or failed and is not to be retried).
    void done(const QDate& day) { m_lastExported = day; }

    // "Tr" + yyyymmdd + ".csv"
    static QString csvName(const QDate& day);

private:
    bool m_enabled;
    QString m_time;
    QDate m_lastExported;
};

// The export itself: when the day has a daily file, calls beforeExport (the
// server adds "Sz" there) and writes the file to the Export folder as
// csvName(day). Returns the path written, empty when the day has no file.
// Throws dbf::DbfError when the file cannot be read or written.
QString exportDay(const TLogFiles& files, const QDate& day, const std::function<void()>& beforeExport = {});

}  // namespace gv::store
