/*
 * Turns the daily attendance criteria into SQL on CCTIMECS and uses it four ways: counting rows,
 * testing for any row, building a landscape report, and writing a CSV file. conditions builds the
 * WHERE text and its ordered binds, orderBy picks one of four sort lists, and query joins both
 * with a column list; the other methods start from these. Ticked transaction types are tested as
 * columns equal to '1' and OR-ed together, while the other criteria are AND-ed. The two export
 * help texts give the field lists and sample lines of the daily and monthly CSV files.
 */
#include "client/attendance/DailyAttendanceReport.h"

#include "client/reports/ReportSource.h"
#include "common/CsvLine.h"
#include "common/db/Database.h"
#include "common/db/Query.h"


namespace gv::client::attendance {

namespace {

// Each order ends in CARDNO, T_DATE, so rows sharing the leading value stay grouped by card, then
// by day. The index is the criteria's sortOrder.
const char* const kOrders[] = {"CARDNO, T_DATE", "DEPT, CARDNO, T_DATE", "STAFF, CARDNO, T_DATE",
                               "NAME, CARDNO, T_DATE"};
// Same order as typeCaptions, typeHeaderNames and m_c.types, so e.g. index 4 tests ICOMP for the
// incomplete-swipe type.
const char* const kTypeColumns[] = {"EARLYIN", "EARLYOUT", "LATEIN", "LATEOUT", "ICOMP", "ABSENT", "OT"};
// The column order of the CSV, which the field list and sample lines of dailyExportFieldHelp
// describe.
const char* const kCsvColumns = "T_DATE, TIMEIN, TIMEOUT, ATIMEIN, ATIMEOUT, CARDNO, NAME, DEPT, JOB, OT, STATSTR, "
                                "WORKEDH, OTH";
// Sixteen columns in the order of the sixteen band columns set in report, since columnLines fills
// cells by position.
const char* const kReportColumns = "STAFF, T_DATE, CARDNO, NAME, JOB, DEPT, TIMEIN, TIMEOUT, ATIMEIN, ATIMEOUT, "
                                   "WORKEDH, OTH, STATSTR, REASONTIMEIN, REASONTIMEOUT, T_SHIFT";

QString dayText(const QDate& d)
{
    // Dates compare as "yyyy/MM/dd" text, which sorts the same way as the dates.
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

QStringList TDailyAttendanceReport::typeCaptions()
{
    return {QStringLiteral("Early Comer"),      QStringLiteral("Early Leaver"),      QStringLiteral("Late Comer"),
            QStringLiteral("Late Leaver"),      QStringLiteral("InComplete Swipe"), QStringLiteral("Absentee/On-Leave"),
            QStringLiteral("Over Time")};
}

QStringList TDailyAttendanceReport::typeHeaderNames()
{
    return {QStringLiteral("Early Comer"),       QStringLiteral("Early Leaver"),      QStringLiteral("Late Comer"),
            QStringLiteral("Late  Leaver"),      QStringLiteral("Incomplete Swipe"), QStringLiteral("Absentee/On-Leave"),
            QStringLiteral("Over Time")};
}

std::pair<QString, QVariantList> TDailyAttendanceReport::conditions() const
{
    Conditions c;
    // The date range always comes first, so its two values are always the first two binds.
    c.parts << QStringLiteral("(T_DATE >= ? AND T_DATE <= ?)");
    c.binds << dayText(m_c.from) << dayText(m_c.to);
    c.range("CARDNO", m_c.cardRange);
    c.range("NAME", m_c.nameRange);
    c.range("STAFF", m_c.staffRange);
    // Matched on the code parsed from the listed entry, not on the entry text.
    if (m_c.departmentEntry)
        c.equal("DEPT", departmentCode(*m_c.departmentEntry));
    // If allTypes is off but no type is ticked, no type condition is added and every type passes.
    if (!m_c.allTypes) {
        QStringList types;
        for (int i = 0; i < DayTypeCount; ++i)
            if (m_c.types[std::size_t(i)])
                types << QStringLiteral("%1 = '1'").arg(QLatin1String(kTypeColumns[i]));
        if (!types.isEmpty())
            c.parts << QStringLiteral("(") + types.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    return {c.joined(), c.binds};
}

QString TDailyAttendanceReport::orderBy() const
{
    // An out-of-range sortOrder falls back to card order.
    const int i = m_c.sortOrder >= 0 && m_c.sortOrder < int(std::size(kOrders)) ? m_c.sortOrder : 0;
    return QLatin1String(kOrders[i]);
}

std::pair<QString, QVariantList> TDailyAttendanceReport::query(db::Database& db, const QString& columns) const
{
    auto [where, binds] = conditions();
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                .arg(columns, db.tableName(QStringLiteral("CCTIMECS")), where, orderBy()),
            binds};
}

qint64 TDailyAttendanceReport::rowCount(db::Database& db) const
{
    auto [sql, binds] = query(db);
    return countRows(db, sql, binds);
}

bool TDailyAttendanceReport::hasRows(db::Database& db) const
{
    auto [where, binds] = conditions();
    // Selects only T_DATE with no ORDER BY, since only whether a first row exists matters.
    db::Query q(db, QStringLiteral("SELECT T_DATE FROM %1 WHERE %2").arg(db.tableName(QStringLiteral("CCTIMECS")), where));
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    q.open();
    return !q.eof();
}

std::vector<std::pair<QString, QString>> TDailyAttendanceReport::headerFields(const Translate& tr) const
{
    const auto value = [](const std::optional<TextRange>& r, bool from) {
        // An unset range shows "-" for both its ends.
        return r ? (from ? r->first : r->second) : QStringLiteral("-");
    };
    QString type = QStringLiteral("All");
    if (!m_c.allTypes) {
        QStringList names;
        const QStringList all = typeHeaderNames();
        for (int i = 0; i < DayTypeCount; ++i)
            if (m_c.types[std::size_t(i)])
                names << (tr ? tr(all[i]) : all[i]);
        type = names.join(QStringLiteral(", "));
    }
    // The header shows dates as dd/MM/yyyy, unlike the yyyy/MM/dd text the query compares.
    return {{QStringLiteral("From Date"), m_c.from.toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("To Date"), m_c.to.toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("Card No From"), value(m_c.cardRange, true)},
            {QStringLiteral("Card No To"), value(m_c.cardRange, false)},
            {QStringLiteral("Staff Name From"), value(m_c.nameRange, true)},
            {QStringLiteral("Staff Name To"), value(m_c.nameRange, false)},
            {QStringLiteral("Staff No From"), value(m_c.staffRange, true)},
            {QStringLiteral("Staff No To"), value(m_c.staffRange, false)},
            {QStringLiteral("Department"), m_c.departmentEntry ? *m_c.departmentEntry : QStringLiteral("All")},
            {QStringLiteral("Transaction Type"), type}};
}

gv::reports::Report TDailyAttendanceReport::report(db::Database& db, const QDate& printDate, const Translate& tr) const
{
    gv::reports::Report r = reports::reportFrame(db, Title, printDate);
    r.orientation = gv::reports::Orientation::Landscape;
    r.headerFields = headerFields(tr);
    gv::reports::Band band;
    band.columns = {{"Staff #", 10}, {"Date", 10},     {"Card#", 6}, {"Name", 18},     {"Job", 10},
                    {"Dept", 10},    {"In", 5},        {"Out", 5},   {"In", 5},        {"Out", 5},
                    {"Work Hour", 5}, {"OT", 5},       {"Status", 20}, {"Reason In", 14}, {"Reason Out", 14},
                    {"Shift", 10}};
    r.bands.push_back(band);
    // Uses kReportColumns so each line's cells match the band's columns above.
    auto [sql, binds] = query(db, QLatin1String(kReportColumns));
    r.lines = columnLines(db, sql, binds);
    return r;
}

qint64 TDailyAttendanceReport::exportCsv(db::Database& db, const QString& path,
                                         const std::function<void(qint64)>& progress) const
{
    // progress goes straight to writeCsv and is called after each row.
    auto [sql, binds] = query(db, QLatin1String(kCsvColumns));
    return writeCsv(db, sql, binds, path, progress);
}

ExportFieldHelp dailyExportFieldHelp()
{
    // Sample lines are built with csvLine, so they show the same quoting as an exported file.
    return {QStringLiteral("Daily Time Attendance Export Field (CSV)"),
            QStringLiteral("Time In, Time Out, Auth Time In, Auth Time Out, Card No, Name, Department, Job, ") +
                QStringLiteral("OT, Status String, Work Hour, OT Hour"),
            {QString::fromLatin1(csvLine({"2004/03/08", "08:00", "17:30", "00:00", "00:00", "000101", "Ann Lee",
                                          "EDP", "Clerk", "1", "Early In+Late Out(Good)+OT", "09:30", "00:45"})),
             QString::fromLatin1(csvLine({"2004/03/08", "09:10", "17:00", "00:00", "00:00", "000102", "Bob Tan",
                                          "EDP", "Driver", "0", "Late In(Good)", "07:50", "00:00"}))}};
}

ExportFieldHelp monthlyExportFieldHelp()
{
    // The field list holds a "\r\n" that splits it onto two lines.
    return {QStringLiteral("Monthly Time Attendance Export Field (CSV)"),
            QStringLiteral("Month, Card No, Name, Staff, Job, Department, Early In Count, Early Out Count, Late In Count, ") +
                QStringLiteral("Late Out Count,") + QStringLiteral("\r\n") +
                QStringLiteral("Incomplete Count, Absent/On Leave Count, Non Working Count, OT Count, Total Work Hout, "
                               "Total OT"),
            {QString::fromLatin1(csvLine({"2004/03", "000101", "Ann Lee", "S001", "Clerk", "EDP", "02", "00", "01",
                                          "03", "00", "01", "08", "04", "171:30", "006:15"})),
             QString::fromLatin1(csvLine({"2004/03", "000102", "Bob Tan", "S002", "Driver", "EDP", "00", "01", "05",
                                          "00", "01", "00", "08", "00", "160:10", "000:00"}))}};
}

}  // namespace gv::client::attendance
