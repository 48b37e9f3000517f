/*
 * Builds the report objects of the attendance edit window: the leave report from CLEAVECS, the
 * leave-type list from CLTYPECS and the working-hours list from CCTASET. leaveSelection turns a
 * LeaveReportSelection into SQL with bound values. leaveReport calls it twice, first with COUNT(*)
 * so an empty selection returns nothing, then with * to feed the lines. A department choice
 * travels as an entry text from departmentEntries and is cut back to the name by
 * departmentOfEntry.
 */
#include "client/attendance_edit/AttendanceEditReports.h"

#include "attendance/WorkingHours.h"
#include "client/attendance_edit/Shifts.h"
#include "client/reports/ReportSource.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

namespace gv::client::attendance_edit {

using gv::reports::Band;
using gv::reports::Line;
using gv::reports::Report;

QStringList AttendanceEditReports::departmentEntries(db::Database& db)
{
    QStringList entries;
    for (const QStringList& row : client::reports::queryRows(
             db, QStringLiteral("SELECT T_NAME, T_DESC FROM %1 ORDER BY T_NAME").arg(db.tableName(QStringLiteral("CDEPART"))),
             {QStringLiteral("T_NAME"), QStringLiteral("T_DESC")}))
        entries << u'(' + row[0].leftJustified(12, u' ') + QStringLiteral(") ") + row[1];
    return entries;
}

QString AttendanceEditReports::departmentOfEntry(const QString& entry)
{
    // Skips the opening parenthesis and trims the padding, so "(SALES       ) Sales" gives
    // "SALES".
    return entry.mid(1, 12).trimmed();
}

BoundSql AttendanceEditReports::leaveSelection(db::Database& db, const LeaveReportSelection& s, const QString& columns)
{
    BoundSql b;
    // Dates compare as yyyy/MM/dd text, which sorts like the dates themselves, and both ends are
    // included.
    b.sql = QStringLiteral("SELECT %1 FROM %2 WHERE (T_DATE >= ?) AND (T_DATE <= ?)")
                .arg(columns, db.tableName(QStringLiteral("CLEAVECS")));
    b.binds << s.from.toString(QStringLiteral("yyyy/MM/dd")) << s.to.toString(QStringLiteral("yyyy/MM/dd"));
    // Each set range adds one clause with two placeholders and pushes its two values at once,
    // keeping binds in step with the ? marks; an unset range adds nothing.
    const auto range = [&](const char* column, const std::optional<TextRange>& r) {
        if (!r)
            return;
        b.sql += QStringLiteral(" AND ((%1 >= ?) AND (%1 <= ?))").arg(QLatin1String(column));
        b.binds << r->first << r->second;
    };
    range("T_CARDNO", s.cards);
    range("T_NAME", s.names);
    if (s.department) {
        b.sql += QStringLiteral(" AND (T_DEPT = ?)");
        // The department entry is reduced to its name before binding.
        b.binds << departmentOfEntry(*s.department);
    }
    range("T_TYPE", s.types);
    return b;
}

std::optional<Report> AttendanceEditReports::leaveReport(db::Database& db, const LeaveReportSelection& s,
                                                         const QDate& printDate)
{
    // A missing count row or a zero count both give nothing, before any report is built.
    const BoundSql count = leaveSelection(db, s, QStringLiteral("COUNT(*)"));
    db::Query q(db, count.sql);
    for (int i = 0; i < count.binds.size(); ++i)
        q.bind(i, count.binds[i]);
    q.open();
    if (q.eof() || q.value(0).toInt() == 0)
        return std::nullopt;

    Report r = client::reports::reportFrame(db, QStringLiteral("Leave Database Report"), printDate);
    r.orientation = gv::reports::Orientation::Landscape;
    r.headerFields = {{QStringLiteral("From Date"), s.from.toString(QStringLiteral("dd/MM/yyyy"))},
                      {QStringLiteral("To Date"), s.to.toString(QStringLiteral("dd/MM/yyyy"))}};
    r.bands = {Band{Band::Kind::Detail,
                    {{QStringLiteral("No."), 5, gv::reports::Align::Right},
                     {QStringLiteral("Name"), 30},
                     {QStringLiteral("Card #"), 8},
                     {QStringLiteral("Date"), 10},
                     {QStringLiteral("Department"), 12},
                     {QStringLiteral("Job"), 12},
                     {QStringLiteral("Type"), 12},
                     {QStringLiteral("Paid"), 8},
                     {QStringLiteral("Full Day"), 9}},
                    true}};
    BoundSql rows = leaveSelection(db, s, QStringLiteral("*"));
    rows.sql += QStringLiteral(" ORDER BY T_DATE, T_CARDNO");
    // The counter lives in a shared int because the lambda is not mutable and may be copied; each
    // line produced increments it, so numbering starts at 1.
    auto no = std::make_shared<int>(0);
    r.lines = client::reports::queryLines(db, rows.sql, rows.binds, [no](const auto& field) -> std::optional<Line> {
        return Line{0,
                    {QString::number(++*no), field(QStringLiteral("T_NAME")), field(QStringLiteral("T_CARDNO")),
                     field(QStringLiteral("T_DATE")), field(QStringLiteral("T_DEPT")), field(QStringLiteral("T_JOB")),
                     field(QStringLiteral("T_TYPE")), field(QStringLiteral("T_PAID")),
                     field(QStringLiteral("T_FULL"))}};
    });
    return r;
}

Report AttendanceEditReports::leaveTypeListing(db::Database& db, const QDate& printDate)
{
    Report r = client::reports::reportFrame(db, QStringLiteral("Leave Type Report"), printDate);
    r.bands = {Band{Band::Kind::Detail,
                    {{QStringLiteral("No."), 5, gv::reports::Align::Right},
                     {QStringLiteral("Tag Name"), 12},
                     {QStringLiteral("Description"), 30}},
                    true}};
    auto no = std::make_shared<int>(0);
    // Numbered like the leave report, with one line per leave type in name order.
    r.lines = client::reports::queryLines(
        db, QStringLiteral("SELECT T_NAME, T_DESC FROM %1 ORDER BY T_NAME").arg(db.tableName(QStringLiteral("CLTYPECS"))),
        {}, [no](const auto& field) -> std::optional<Line> {
            return Line{0, {QString::number(++*no), field(QStringLiteral("T_NAME")), field(QStringLiteral("T_DESC"))}};
        });
    return r;
}

Report AttendanceEditReports::workingHoursListing(db::Database& db, const QDate& printDate)
{
    using gv::attendance::DayKind;
    Report r = client::reports::reportFrame(db, QStringLiteral("Working Hours Report"), printDate);
    r.bands = {Band{Band::Kind::Detail,
                    {{QStringLiteral("Day"), 12},
                     {QStringLiteral("Start Time"), 10},
                     {QStringLiteral("End Time"), 10},
                     {QStringLiteral("Min Work Time"), 13}},
                    false}};
    r.showTotal = false;
    // Seed values are the fallback: when CCTASET has a row, each working-hours column is
    // overwritten with its trimmed text, and an empty table keeps the seed.
    gv::attendance::WorkingHours hours = gv::attendance::attendanceSettingSeed().hours;
    db::Query q(db, QStringLiteral("SELECT * FROM %1").arg(db.tableName(QStringLiteral("CCTASET"))));
    q.open();
    if (!q.eof())
        for (const QString& c : gv::attendance::WorkingHours::columnNames())
            hours.setColumn(c, q.fieldText(c).trimmed());
    std::vector<Line> lines;
    // Nine lines in a fixed order: the seven weekdays, then the two holiday kinds.
    for (DayKind k : {DayKind::Mon, DayKind::Tue, DayKind::Wed, DayKind::Thu, DayKind::Fri, DayKind::Sat,
                      DayKind::Sun, DayKind::Hl1, DayKind::Hl2})
        lines.push_back(Line{0, {TShifts::dayKindCaption(k), hours[k].start, hours[k].end, hours[k].minWork}});
    // The grace time goes below the table as a footer line, not as a column.
    r.footerLines << QStringLiteral("Out Grace Time (Min)") + QStringLiteral(" : ") + hours.T_GRACE.trimmed();
    r.lines = std::make_shared<gv::reports::VectorSource>(std::move(lines));
    return r;
}

}  // namespace gv::client::attendance_edit
