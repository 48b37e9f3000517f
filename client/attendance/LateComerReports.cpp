/*
 * Builds the late-comer reports from CCTIMECS rows flagged LATEIN = '1'. TLateComerByStaff builds
 * one bound query for a card holder, matched by card number or by name, and both hasRows and
 * report run it. TDeptLateComers::prepare must run before report. It counts late rows per date and
 * department, pairs them with each department's card-holder count from CUSERCS and the department
 * list from CDEPART, and keeps the results in memory. Its report then only formats m_days or
 * m_percentages. Dates are bound as yyyy/MM/dd text and shown as dd/MM/yyyy.
 */
#include "client/attendance/LateComerReports.h"

#include "client/reports/ReportSource.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

#include <QHash>

#include <algorithm>

namespace gv::client::attendance {

namespace {

// The form the range conditions bind T_DATE in; zero-padded year, month and day make text order
// the same as date order.
QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

QString shownDate(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

std::pair<QString, QVariantList> TLateComerByStaff::query(db::Database& db) const
{
    // Only the column name varies, picked from two fixed literals; the date range and the value
    // are bound, and the value is matched by equality, so a name must match exactly.
    return {QStringLiteral("SELECT * FROM %1 WHERE (T_DATE >= ? AND T_DATE <= ?) AND (%2 = ?) AND (LATEIN = '1') "
                           "ORDER BY T_DATE")
                .arg(db.tableName(QStringLiteral("CCTIMECS")), m_byName ? QStringLiteral("NAME") : QStringLiteral("CARDNO")),
            {dayText(m_from), dayText(m_to), m_value}};
}

bool TLateComerByStaff::hasRows(db::Database& db) const
{
    auto [sql, binds] = query(db);
    db::Query q(db, sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    q.open();
    // True as soon as one row exists; nothing is counted.
    return !q.eof();
}

QString TLateComerByStaff::listTitle() const
{
    return m_byName ? QStringLiteral("LATE COMER LIST FOR") + QStringLiteral("  ") + m_value.toUpper()
                    : QStringLiteral("LATE COMER LIST FOR CARD NUMBER") + QStringLiteral("  ") + m_value;
}

gv::reports::Report TLateComerByStaff::report(db::Database& db, const QDate& printDate) const
{
    gv::reports::Report r = reports::reportFrame(db, listTitle(), printDate);
    r.headerFields = {{QStringLiteral("FROM"), shownDate(m_from)}, {QStringLiteral("TO"), shownDate(m_to)}};
    r.bands.push_back({gv::reports::Band::Kind::Detail,
                       {{"No.", 5, gv::reports::Align::Right}, {"Date", 10}, {"Time", 6}, {"Late In Reason", 50}},
                       true});
    auto [sql, binds] = query(db);
    int no = 0;
    // The mutable lambda keeps its own copy of no, so lines are numbered 1, 2, 3 in the order the
    // rows arrive, and every row yields a line.
    r.lines = reports::queryLines(db, sql, binds, [no](const auto& f) mutable -> std::optional<gv::reports::Line> {
        return gv::reports::Line{0, {QString::number(++no), f("T_DATE"), f("TIMEIN"), f("REASONTIMEIN")}};
    });
    return r;
}

QString latePercentage(int part, int whole)
{
    if (whole == 0)
        return QStringLiteral("0.00");
    // Worked example: part 3 of whole 7 gives "42.86", and 7 of 7 gives "100.00", cut to "100.0".
    // Returning early on whole 0 avoids dividing by zero.
    return QString::asprintf("%.2f", double(part) * 100.0 / double(whole)).left(5);
}

bool TDeptLateComers::prepare(db::Database& db, QDate from, QDate to)
{
    // Clearing both vectors first keeps a second prepare call from adding to the results of the
    // first.
    m_from = from;
    m_to = to;
    m_days.clear();
    m_percentages.clear();

    QHash<QString, int> late;  // date + '\n' + dept
    QStringList dates;
    {
        db::Query q(db, QStringLiteral("SELECT T_DATE, DEPT FROM %1 WHERE (T_DATE >= ? AND T_DATE <= ?) AND "
                                       "(LATEIN = '1')")
                            .arg(db.tableName(QStringLiteral("CCTIMECS"))));
        q.bind(0, dayText(from));
        q.bind(1, dayText(to));
        for (q.open(); !q.eof(); q.next()) {
            // Trimmed, so padded and unpadded spellings of a date or department fall on the same
            // key.
            const QString date = q.value(0).toString().trimmed();
            ++late[date + u'\n' + q.value(1).toString().trimmed()];
            // Each late date is kept once, so only dates with at least one late row in the range
            // get lines.
            if (!dates.contains(date))
                dates << date;
        }
    }
    // Newest date first; yyyy/MM/dd text sorts in date order.
    std::sort(dates.begin(), dates.end(), std::greater<>());

    QHash<QString, int> people;
    {
        db::Query q(db, QStringLiteral("SELECT T_DEPART, COUNT(*) FROM %1 GROUP BY T_DEPART")
                            .arg(db.tableName(QStringLiteral("CUSERCS"))));
        for (q.open(); !q.eof(); q.next())
            people[q.value(0).toString().trimmed()] += q.value(1).toInt();
    }
    QStringList departments;
    for (const QStringList& r : reports::queryRows(
             db, QStringLiteral("SELECT T_NAME FROM %1").arg(db.tableName(QStringLiteral("CDEPART"))), {"T_NAME"}))
        departments << r[0];
    std::sort(departments.begin(), departments.end(), std::greater<>());

    // Every department gets a line for every late date, even with 0 late comers, so total.people
    // is holders × dates. Example: 10 holders and two dates with 3 and 1 late give "30.00" and
    // "10.00", and the total 4/20 gives "20.00".
    for (const QString& dept : departments) {
        DeptLatePercentage total{dept, 0, 0, {}};
        for (const QString& date : dates) {
            const int n = late.value(date + u'\n' + dept);
            const int p = people.value(dept);
            m_days.push_back({date, dept, n, p, latePercentage(n, p)});
            total.lateComers += n;
            total.people += p;
        }
        total.percentage = latePercentage(total.lateComers, total.people);
        m_percentages.push_back(total);
    }
    // With no late dates, each department would still hold a 0/0 total; clearing them leaves both
    // vectors empty whenever false is returned.
    if (m_days.empty())
        m_percentages.clear();
    return !m_days.empty();
}

gv::reports::Report TDeptLateComers::report(db::Database& db, bool percentage, const QDate& printDate) const
{
    gv::reports::Report r = reports::reportFrame(db, percentage ? PercentTitle : CountTitle, printDate);
    r.headerFields = {{QStringLiteral("FROM"), shownDate(m_from)}, {QStringLiteral("TO"), shownDate(m_to)}};
    r.showTotal = false;
    std::vector<gv::reports::Line> lines;
    if (percentage) {
        r.bands.push_back({gv::reports::Band::Kind::Detail,
                           {{"Department", 12}, {"Percentage (%)", 14, gv::reports::Align::Right}}, true});
        for (const DeptLatePercentage& p : m_percentages)
            lines.push_back({0, {p.dept, p.percentage}});
    } else {
        r.bands.push_back({gv::reports::Band::Kind::Detail,
                           {{"No.", 5, gv::reports::Align::Right},
                            {"Date", 10},
                            {"Department", 12},
                            {"Late Comer Count", 16, gv::reports::Align::Right}},
                           true});
        int no = 0;
        for (const DeptLateDay& d : m_days)
            lines.push_back({0, {QString::number(++no), d.date, d.dept, QString::number(d.lateComers)}});
    }
    // The lines come from the data kept by prepare; db is used only for the report frame.
    r.lines = std::make_shared<gv::reports::VectorSource>(std::move(lines));
    return r;
}

}  // namespace gv::client::attendance
