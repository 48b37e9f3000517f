/*
 * Turns the log lister's criteria into one parameterised SELECT over CTRANSCS and runs it three
 * ways: as a streamed report, as a one-row existence check and as a CSV export. conditions()
 * builds the WHERE text with its values in the same order as its "?" marks, selectSql() and
 * orderBy() wrap it, and each caller binds conditions().second by position. The static helpers
 * format the server request and read names from the list boxes.
 */
#include "client/reports/LogTransactionSelection.h"

#include "common/CsvLine.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/TextRows.h"

#include <QSaveFile>

#include <stdexcept>

namespace gv::client::reports {
namespace {

// Indexed by sortOrder; position i matches caption i of sortCaptions(), and every key list after
// the first two ends on TDATE, TTIME, so ties fall in time order.
const char* const kOrders[] = {
    "TDATE, TTIME",           "TTIME, TDATE",           "CARDNO, TDATE, TTIME",     "JOB, TDATE, TTIME",
    "DEPT, TDATE, TTIME",     "TRANS_CODE, TDATE, TTIME", "DRNAME, TDATE, TTIME",
};

const char* const kExportColumns =
    "TDATE, TTIME, TRANS_CODE, TRANS_DESC, BUSNO, UNITNO, READERNO, CONTNAME, DRNAME, CARDNO, NAME, DEPT, JOB, SHIFT";

// Year first and zero-padded, so comparing these strings as text orders dates correctly, as the
// TDATE comparisons in conditions() need.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

QStringList TLogTransactionSelection::sortCaptions()
{
    return {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Card No"), QStringLiteral("Job Title"),
            QStringLiteral("Department"), QStringLiteral("Trans Type"), QStringLiteral("Door Reader")};
}

QStringList TLogTransactionSelection::exportFields()
{
    return {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Trans Code"),
            QStringLiteral("Description"), QStringLiteral("Bus No"), QStringLiteral("Unit No"),
            QStringLiteral("Reader No"), QStringLiteral("Controller"), QStringLiteral("Door"),
            QStringLiteral("Card No"), QStringLiteral("Name"), QStringLiteral("Department"),
            QStringLiteral("Job"), QStringLiteral("Shift")};
}

// For 2026-01-01 to 2026-01-31 this gives "20260101  20260131*[]", with two blanks between the
// dates.
QString TLogTransactionSelection::prepareData(const QDate& from, const QDate& to)
{
    return from.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("  ") + to.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("*[]");
}

QString TLogTransactionSelection::nameOfListEntry(const QString& entry)
{
    // Skips the opening parenthesis and takes the 12-character padded field; "(Front Door  ) x"
    // gives "Front Door".
    QString name = entry.mid(1, 12);
    while (name.endsWith(u' '))
        name.chop(1);
    return name;
}

std::pair<QString, QVariantList> TLogTransactionSelection::conditions() const
{
    QString sql;
    QVariantList binds;
    // Minutes only: the from time starts at second 00 and the to time ends at second 59, so 08:30
    // to 17:00 covers 08:30:00 through 17:00:59.
    const QString fromTime = m_c.fromTime.toString(QStringLiteral("hh:mm")) + QStringLiteral(":00");
    const QString toTime = m_c.toTime.toString(QStringLiteral("hh:mm")) + QStringLiteral(":59");
    // One day needs both time bounds on that date; several days split into the first day from
    // fromTime, the last day up to toTime and the whole days between.
    if (m_c.fromDate == m_c.toDate) {
        sql = QStringLiteral("(TDATE = ? AND TTIME >= ? AND TTIME <= ?)");
        binds << dateText(m_c.fromDate) << fromTime << toTime;
    } else {
        // A reversed range selects nothing, as the three pieces then do.
        sql = QStringLiteral("((TDATE = ? AND TTIME >= ?) OR (TDATE = ? AND TTIME <= ?) OR (TDATE > ? AND TDATE < ?))");
        // For 2026/01/01 08:30 to 2026/01/03 17:00 the values are 2026/01/01, 08:30:00,
        // 2026/01/03, 17:00:59, 2026/01/01, 2026/01/03, matching the six marks left to right.
        binds << dateText(m_c.fromDate) << fromTime << dateText(m_c.toDate) << toTime << dateText(m_c.fromDate)
              << dateText(m_c.toDate);
        // The replacement drops all six values along with the text, so marks and values still pair
        // up for the filters appended below.
        if (m_c.fromDate > m_c.toDate)
            sql = QStringLiteral("(1 = 0)"), binds.clear();
    }
    if (m_c.cardRange) {
        sql += QStringLiteral(" AND CARDNO >= ? AND CARDNO <= ?");
        binds << m_c.cardRange->first << m_c.cardRange->second;
    }
    if (m_c.namePrefix) {
        // The length is bound first because its mark comes first in the text.
        sql += QStringLiteral(" AND substr(NAME, 1, ?) = ?");
        binds << int(m_c.namePrefix->size()) << *m_c.namePrefix;
    }
    // Each filter column paired with its optional value, so the loop appends an equality only for
    // the values that are set.
    const std::pair<const char*, const std::optional<QString>*> equal[] = {
        {"DEPT", &m_c.department}, {"JOB", &m_c.jobTitle}, {"CONTNAME", &m_c.controller}, {"DRNAME", &m_c.door}};
    for (const auto& [column, value] : equal) {
        if (*value) {
            sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(column));
            binds << **value;
        }
    }
    if (m_c.transCodes) {
        // A set but empty type list becomes a filter that selects nothing; dropping it instead
        // would select every type.
        if (m_c.transCodes->isEmpty()) {
            sql += QStringLiteral(" AND (1 = 0)");
        } else {
            QStringList parts;
            for (const QString& code : *m_c.transCodes) {
                parts << QStringLiteral("TRANS_CODE = ?");
                binds << code;
            }
            // Parenthesised so the ORs do not escape the surrounding ANDs.
            sql += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
    }
    return {sql, binds};
}

QString TLogTransactionSelection::orderBy() const
{
    // An out-of-range sortOrder falls back to position 0, date then time.
    const int i = m_c.sortOrder >= 0 && m_c.sortOrder < int(std::size(kOrders)) ? m_c.sortOrder : 0;
    return QLatin1String(kOrders[i]);
}

QString TLogTransactionSelection::selectSql(db::Database& db, const QString& columns) const
{
    // Only the text of conditions() is used here; the caller binds conditions().second, which
    // comes out in the same order because conditions() depends only on m_c.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
        .arg(columns, db.tableName(QStringLiteral("CTRANSCS")), conditions().first, orderBy());
}

Report TLogTransactionSelection::report(db::Database& db, const QDate& printDate) const
{
    Report r = reportFrame(db, Title, printDate);
    r.orientation = m_c.landscape ? gv::reports::Orientation::Landscape : gv::reports::Orientation::Portrait;
    r.headerFields = {{QStringLiteral("From Date"), m_c.fromDate.toString(QStringLiteral("dd/MM/yyyy"))},
                      {QStringLiteral("To Date"), m_c.toDate.toString(QStringLiteral("dd/MM/yyyy"))}};
    Band band;
    // Portrait has seven columns; landscape inserts Job and Dept before Transaction and adds Shift
    // at the end, ten in all.
    band.columns = {{"Date", 10}, {"Time", 8}, {"Card#", 6}, {"Name", 25}, {"Controller", 12}, {"Door", 12}};
    if (m_c.landscape)
        band.columns.insert(band.columns.end(), {{"Job", 12}, {"Dept", 12}});
    band.columns.push_back({"Transaction", 25});
    if (m_c.landscape)
        band.columns.push_back({"Shift", 12});
    r.bands.push_back(band);
    // Copied out of the criteria because the line source runs the lambda lazily, after report()
    // has returned.
    const bool landscape = m_c.landscape;
    r.lines = queryLines(db,
                         selectSql(db, QStringLiteral("TDATE, TTIME, CARDNO, NAME, CONTNAME, DRNAME, JOB, DEPT, SHIFT, "
                                                      "TRANS_DESC, TRANS_CODE")),
                         conditions().second, [landscape](const auto& f) -> std::optional<Line> {
                             // Cells follow the band's column order, so each landscape-only cell
                             // is appended at the same point as its column above.
                             Line l{0, {f("TDATE"), f("TTIME"), f("CARDNO"), f("NAME"), f("CONTNAME"), f("DRNAME")}};
                             if (landscape)
                                 l.cells << f("JOB") << f("DEPT");
                             l.cells << f("TRANS_DESC");
                             if (landscape)
                                 l.cells << f("SHIFT");
                             return l;
                         });
    return r;
}

bool TLogTransactionSelection::hasRows(db::Database& db) const
{
    const auto [where, binds] = conditions();
    // Asks for at most one row with no ORDER BY, since only whether any row matches is needed.
    db::Query q(db, db.dialect().selectLimited(QStringLiteral("TDATE"), db.tableName(QStringLiteral("CTRANSCS")),
                                               QStringLiteral("WHERE ") + where, 1));
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    q.open();
    return !q.eof();
}

qint64 TLogTransactionSelection::exportCsv(db::Database& db, const QString& path) const
{
    QSaveFile out(path);
    // QSaveFile writes beside path and replaces path only on commit(), so a failed export leaves
    // any earlier file at path as it was.
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot create %1: %2").arg(path, out.errorString()).toStdString());
    QStringList values;
    QByteArray buffer;
    const qint64 rows = db::scanTextRows(db, selectSql(db, QLatin1String(kExportColumns)), conditions().second,
                                         [&](std::span<const QByteArrayView> v) {
                                             values.clear();
                                             for (const QByteArrayView& b : v)
                                                 values << QString::fromUtf8(b);
                                             buffer += csvLine(values);
                                             buffer += kCsvLineEnd;
                                             // Flushes every 64 KiB (1 << 16 bytes), so memory
                                             // stays bounded however many rows match.
                                             if (buffer.size() >= (1 << 16)) {
                                                 out.write(buffer);
                                                 buffer.clear();
                                             }
                                             return true;
                                         });
    out.write(buffer);
    // commit() also reports a failed write() above, so this one check covers the whole file.
    if (!out.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
    return rows;
}

}  // namespace gv::client::reports
