/*
 * Builds the monthly attendance list and analysis reports and the CSV export over CMTIME.
 * conditions turns the criteria's card, staff and name ranges and the optional department into a
 * WHERE clause with bound values. query, rowCount, hasRows and exportCsv all go through query,
 * each with its own column list. The list report streams month rows through columnLines. The
 * analysis report left-joins each month row to its CCTIMECS day rows, and AnalysisSource walks
 * that single cursor to emit a month heading line followed by its day lines.
 */
#include "client/attendance/MonthlyAttendanceReport.h"

#include "client/reports/ReportSource.h"
#include "common/CsvLine.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <memory>
#include <stdexcept>

namespace gv::client::attendance {

namespace {

// Indexed by the criteria's sortOrder; orderBy falls back to the first entry for any index outside
// this array.
const char* const kOrders[] = {"CARDNO", "DEPT", "STAFF", "NAME"};
const char* const kCsvColumns = "T_MONTH, CARDNO, NAME, STAFF, JOB, DEPT, EICOUNT, EOCOUNT, LICOUNT, LOCOUNT, "
                                "ICCOUNT, ABCOUNT, NWCOUNT, OTCOUNT, TOTALWH, TOTALOT";
// The list line's columns, "Job" only in landscape.
const char* const kListColumns = "T_MONTH, CARDNO, NAME, DEPT, EOCOUNT, EICOUNT, ABCOUNT, ICCOUNT, NWCOUNT, LICOUNT, "
                                 "LOCOUNT, OTCOUNT, TOTALWH, TOTALOT, STAFF";
// The landscape list adds JOB after DEPT; both lists must keep the order of monthCells and of the
// month band's columns.
const char* const kWideListColumns = "T_MONTH, CARDNO, NAME, DEPT, JOB, EOCOUNT, EICOUNT, ABCOUNT, ICCOUNT, NWCOUNT, "
                                     "LICOUNT, LOCOUNT, OTCOUNT, TOTALWH, TOTALOT, STAFF";

using gv::reports::Line;

// Cells in band order; withJob adds JOB only where kWideListColumns and the band have it.
QStringList monthCells(const std::function<QString(const QString&)>& f, bool withJob)
{
    QStringList cells{f("T_MONTH"), f("CARDNO"), f("NAME"), f("DEPT")};
    if (withJob)
        cells << f("JOB");
    cells << f("EOCOUNT") << f("EICOUNT") << f("ABCOUNT") << f("ICCOUNT") << f("NWCOUNT") << f("LICOUNT")
          << f("LOCOUNT") << f("OTCOUNT") << f("TOTALWH") << f("TOTALOT") << f("STAFF");
    return cells;
}

// Each is selected as D_<name> in the joined query, because the month table shares column names
// with it; AnalysisSource reads them back by that prefix.
const char* const kDayColumns[] = {"T_DATE",  "TIMEIN",       "TIMEOUT",       "ATIMEIN", "ATIMEOUT", "WORKEDH",
                                   "OTH",     "STATSTR",      "REASONTIMEIN",  "REASONTIMEOUT", "T_SHIFT"};

// Month lines, each followed by the card holder's day lines, from one cursor
// over the months left-joined to their days (day columns prefixed "D_").
class AnalysisSource final : public gv::reports::LineSource {
public:
    AnalysisSource(db::Database& db, QString sql, QVariantList binds, bool landscape)
        : m_db(db), m_sql(std::move(sql)), m_binds(std::move(binds)), m_landscape(landscape)
    {
    }

    // Each joined row carries both month and day columns. A new M_ROWID first yields the month
    // line without moving the cursor, and the same row's day comes on the next call. Trace: rows
    // (A,day1), (A,day2), (B,null) give A, day1, day2, B, then nullopt at eof.
    std::optional<Line> next() override
    {
        // The query opens on the first call, so building the report runs no statement until lines
        // are read.
        if (!m_q) {
            m_q = std::make_unique<db::Query>(m_db, m_sql);
            for (int i = 0; i < m_binds.size(); ++i)
                m_q->bind(i, m_binds[i]);
            m_q->open();
        } else if (!m_monthPending) {
            m_q->next();
        }
        if (m_q->eof()) {
            m_q->close();
            return std::nullopt;
        }
        const auto f = [this](const QString& c) { return m_q->fieldText(c).trimmed(); };
        const QVariant rowId = m_q->value(QStringLiteral("M_ROWID"));
        if (!m_monthPending && rowId != m_month) {
            m_month = rowId;
            // The LEFT JOIN leaves the day columns null for a month without days; then no day line
            // is owed, and the next call moves on.
            m_monthPending = m_q->value(QStringLiteral("D_T_DATE")).isValid() &&
                             !m_q->value(QStringLiteral("D_T_DATE")).isNull();
            return Line{0, monthCells(f, m_landscape)};
        }
        m_monthPending = false;
        const auto d = [&f](const char* c) { return f(QStringLiteral("D_") + QLatin1String(c)); };
        QStringList cells{d("T_DATE"), d("TIMEIN"), d("TIMEOUT"), d("ATIMEIN"), d("ATIMEOUT"), d("WORKEDH"), d("OTH"),
                          d("STATSTR")};
        // The reason columns appear only in landscape, matching the days band built in report.
        if (m_landscape)
            cells << d("REASONTIMEIN") << d("REASONTIMEOUT");
        cells << d("T_SHIFT");
        return Line{1, cells};
    }

private:
    db::Database& m_db;
    QString m_sql;
    QVariantList m_binds;
    bool m_landscape;
    // Created lazily by next and closed at eof.
    std::unique_ptr<db::Query> m_q;
    // The row id of the last month line given; it starts invalid, so the first row always opens a
    // month.
    QVariant m_month;
    bool m_monthPending = false;  // the current row's day is still to be given
};

}  // namespace

std::pair<QString, QVariantList> TMonthlyAttendanceReport::conditions() const
{
    Conditions c;
    c.range("CARDNO", m_c.cardRange);
    c.range("STAFF", m_c.staffRange);
    c.range("NAME", m_c.nameRange);
    if (m_c.departmentEntry)
        c.equal("DEPT", departmentCode(*m_c.departmentEntry));
    return {c.joined(), c.binds};
}

QString TMonthlyAttendanceReport::orderBy() const
{
    // A sortOrder outside 0..3 sorts by CARDNO.
    const int i = m_c.sortOrder >= 0 && m_c.sortOrder < int(std::size(kOrders)) ? m_c.sortOrder : 0;
    return QLatin1String(kOrders[i]);
}

std::pair<QString, QVariantList> TMonthlyAttendanceReport::query(db::Database& db, const QString& columns) const
{
    auto [where, binds] = conditions();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, db.tableName(QStringLiteral("CMTIME")));
    // With no criteria there is no WHERE, but ORDER BY is always appended.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + orderBy();
    return {sql, binds};
}

qint64 TMonthlyAttendanceReport::rowCount(db::Database& db) const
{
    auto [sql, binds] = query(db);
    return countRows(db, sql, binds);
}

bool TMonthlyAttendanceReport::hasRows(db::Database& db) const
{
    auto [sql, binds] = query(db);
    db::Query q(db, sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    q.open();
    return !q.eof();
}

gv::reports::Report TMonthlyAttendanceReport::report(db::Database& db, const QDate& printDate) const
{
    gv::reports::Report r = reports::reportFrame(db, m_c.analysis ? AnalysisTitle : ListTitle, printDate);
    r.orientation = m_c.landscape ? gv::reports::Orientation::Landscape : gv::reports::Orientation::Portrait;
    // Job appears only in the landscape list; the analysis report's month heading never has it.
    const bool withJob = m_c.landscape && !m_c.analysis;
    gv::reports::Band month;
    month.columns = {{"Month", 7}, {"Card#", 6}, {"Name", 18}, {"Dept", 10}};
    if (withJob)
        month.columns.push_back({"Job", 10});
    for (const char* c : {"E/O", "E/I", "Ab", "I/C", "N/W", "L/I", "L/O", "O/T"})
        month.columns.push_back({QLatin1String(c), 3, gv::reports::Align::Right});
    month.columns.push_back({"Wk H", 6, gv::reports::Align::Right});
    month.columns.push_back({"O/T H", 6, gv::reports::Align::Right});
    month.columns.push_back({"Staff #", 10});
    r.footerLines << Legend;
    if (!m_c.analysis) {
        r.bands.push_back(month);
        auto [sql, binds] = query(db, QLatin1String(withJob ? kWideListColumns : kListColumns));
        r.lines = columnLines(db, sql, binds);
        return r;
    }
    // In the analysis report the month band becomes a heading and the day lines are not counted.
    month.kind = gv::reports::Band::Kind::Heading;
    gv::reports::Band days;
    days.counted = false;
    days.columns = {{"Date", 10}, {"In", 5}, {"Out", 5}, {"In", 5}, {"Out", 5}, {"Work Hour", 5}, {"OT", 5},
                    {"Status", 22}};
    if (m_c.landscape) {
        days.columns.push_back({"Reason Time In", 14});
        days.columns.push_back({"Reason Time Out", 14});
    }
    days.columns.push_back({"Shift", 10});
    r.bands = {month, days};
    auto [where, whereBinds] = conditions();
    QStringList dayColumns;
    for (const char* c : kDayColumns)
        dayColumns << QStringLiteral("d.%1 AS D_%1").arg(QLatin1String(c));
    QString joined = QStringLiteral("SELECT m.*, m.GV_ROWID AS M_ROWID, %1 FROM %2 m LEFT JOIN %3 d ON d.IAFIELD = m.IDFIELD")
                         .arg(dayColumns.join(u','), db.tableName(QStringLiteral("CMTIME")),
                              db.tableName(QStringLiteral("CCTIMECS")));
    // The conditions name bare columns. The whole-word replace qualifies them with the month
    // alias, turning "CARDNO >= ?" into "m.CARDNO >= ?". Placeholders are untouched, so whereBinds
    // still match them.
    if (!where.isEmpty()) {
        QString qualified = where;
        for (const char* c : {"CARDNO", "STAFF", "NAME", "DEPT"})
            qualified.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(c))),
                              QStringLiteral("m.") + QLatin1String(c));
        joined += QStringLiteral(" WHERE ") + qualified;
    }
    // GV_ROWID after the chosen order keeps each month's rows together even when sort values tie,
    // which AnalysisSource needs to detect a new month; d.T_DATE orders the days.
    joined += QStringLiteral(" ORDER BY m.%1, m.GV_ROWID, d.T_DATE").arg(orderBy());
    r.lines = std::make_shared<AnalysisSource>(db, joined, whereBinds, m_c.landscape);
    return r;
}

qint64 TMonthlyAttendanceReport::exportCsv(db::Database& db, const QString& path,
                                           const std::function<void(qint64)>& progress) const
{
    auto [sql, binds] = query(db, QLatin1String(kCsvColumns));
    return writeCsv(db, sql, binds, path, progress);
}

}  // namespace gv::client::attendance
