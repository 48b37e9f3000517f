/*
 * Turns card holder report criteria into one parameterised query over CUSERCS, and runs it for
 * both a printed report and a CSV export. conditions builds WHERE text with ? placeholders and a
 * parallel list of values; orderBy picks one of eight fixed sort clauses; query joins the two.
 * Because report and exportCsv both run that statement, they select and order the same rows.
 * Static helpers read lookup values: name and description lists, the distinct values of a
 * user-defined field, and the four user-defined captions.
 */
#include "client/reports/CardHolderSelection.h"

#include "common/CsvLine.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

#include <QSaveFile>

#include <stdexcept>

namespace gv::client::reports {
namespace {

// Sort clauses indexed by sortOrder, in the same order as sortCaptions; later keys break ties by
// card number, staff code or staff name.
const char* const kOrders[] = {"T_CARDNO",          "T_STAFFN",          "T_TITLE, T_CARDNO",
                               "T_ACCESS, T_CARDNO", "T_EDATE, T_CARDNO", "T_DEPART, T_CARDNO",
                               "T_DEPART, T_STAFFC", "T_DEPART, T_STAFFN"};

// The index is zero-based: i = 0 gives "T_MISC1".
QString miscColumn(int i)
{
    return QStringLiteral("T_MISC%1").arg(i + 1);
}

}  // namespace

QStringList TCardHolderSelection::sortCaptions()
{
    return {QStringLiteral("Card No"),          QStringLiteral("Staff Name"),         QStringLiteral("Job Title"),
            QStringLiteral("Door Access"),      QStringLiteral("Expiry Date"),        QStringLiteral("Department"),
            QStringLiteral("Department, Staff No"), QStringLiteral("Department, Staff Name")};
}

QStringList TCardHolderSelection::listEntries(db::Database& db, const QString& bareTable)
{
    QStringList out;
    // Each entry is "(name) description", with the name left-aligned and padded to 12 characters,
    // e.g. "(SALES       ) Sales team".
    for (const QStringList& r : queryRows(db, QStringLiteral("SELECT T_NAME, T_DESC FROM %1 ORDER BY T_NAME")
                                                  .arg(db.tableName(bareTable)),
                                          {"T_NAME", "T_DESC"}))
        out << QStringLiteral("(%1) %2").arg(r[0], -12).arg(r[1]);
    return out;
}

QStringList TCardHolderSelection::userDefinedValues(db::Database& db, int n)
{
    // n is one-based, so n = 1 reads the distinct values of T_MISC1.
    const QString column = miscColumn(n - 1);
    QStringList out;
    for (const QStringList& r : queryRows(db, QStringLiteral("SELECT DISTINCT(%1) AS V FROM %2 ORDER BY 1")
                                                  .arg(column, db.tableName(QStringLiteral("CUSERCS"))),
                                          {"V"}))
        out << r[0];
    return out;
}

std::array<QString, 4> TCardHolderSelection::userDefinedCaptions(db::Database& db)
{
    std::array<QString, 4> out;
    const auto rows = queryRows(db, QStringLiteral("SELECT * FROM %1").arg(db.tableName(QStringLiteral("CPARAMCS"))),
                                {"T_USERDEF1", "T_USERDEF2", "T_USERDEF3", "T_USERDEF4"});
    // Only the first CPARAMCS row is read; with no row, all four captions stay empty.
    if (!rows.empty())
        for (int i = 0; i < 4; ++i)
            out[std::size_t(i)] = rows.front()[i];
    return out;
}

std::pair<QString, QVariantList> TCardHolderSelection::conditions() const
{
    QStringList parts;
    QVariantList binds;
    // A range adds an inclusive pair of bounds with two placeholders, pushing the lower value and
    // then the upper so the binds follow placeholder order.
    const auto range = [&](const char* column, const std::optional<TextRange>& r) {
        if (!r)
            return;
        parts << QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(QLatin1String(column));
        binds << r->first << r->second;
    };
    const auto equal = [&](const QString& column, const std::optional<QString>& v) {
        if (!v)
            return;
        parts << QStringLiteral("(%1 = ?)").arg(column);
        binds << *v;
    };
    // The order of these calls fixes the order of the placeholders, and binds is appended in the
    // same order, so the two stay aligned.
    range("T_CARDNO", m_c.cardRange);
    range("T_STAFFN", m_c.nameRange);
    range("T_STAFFC", m_c.staffCodeRange);
    equal(QStringLiteral("T_DEPART"), m_c.department);
    equal(QStringLiteral("T_TITLE"), m_c.jobTitle);
    equal(QStringLiteral("T_ACCESS"), m_c.accessLevel);
    // Dates are bound as yyyy/MM/dd text, whose string order matches date order; a holder matches
    // only when the whole T_SDATE..T_EDATE span lies inside the chosen one.
    if (m_c.validity) {
        parts << QStringLiteral("(T_SDATE >= ? AND T_EDATE <= ?)");
        binds << m_c.validity->first.toString(QStringLiteral("yyyy/MM/dd"))
              << m_c.validity->second.toString(QStringLiteral("yyyy/MM/dd"));
    }
    for (int i = 0; i < 4; ++i)
        equal(miscColumn(i), m_c.userDefined[std::size_t(i)]);
    return {parts.join(QStringLiteral(" AND ")), binds};
}

QString TCardHolderSelection::orderBy() const
{
    // An out-of-range sortOrder falls back to card number order: both -1 and 8 give "T_CARDNO".
    const int i = m_c.sortOrder >= 0 && m_c.sortOrder < int(std::size(kOrders)) ? m_c.sortOrder : 0;
    return QLatin1String(kOrders[i]);
}

std::pair<QString, QVariantList> TCardHolderSelection::query(db::Database& db) const
{
    auto [where, binds] = conditions();
    QString sql = QStringLiteral("SELECT * FROM ") + db.tableName(QStringLiteral("CUSERCS"));
    // With no criterion set, the statement has no WHERE clause and lists every holder.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + orderBy();
    return {sql, binds};
}

Report TCardHolderSelection::report(db::Database& db, const QDate& printDate,
                                    const std::array<QString, 4>& captions) const
{
    Report r = reportFrame(db, Title, printDate);
    r.orientation = gv::reports::Orientation::Landscape;
    Band band;
    band.columns = {{"Card No", 10}, {"Staff No", 12}, {"Staff Name", 25}, {"Depart", 12}, {"Job Title", 12},
                    {"Valid From", 10}, {"Valid To", 10}, {"Door Acc", 4}, {"Floor Acc", 4}};
    // A user-defined field gets a column only when its caption is non-empty, in field order; the
    // row builder below applies the same test, so cells line up with columns.
    for (const QString& c : captions)
        if (!c.isEmpty())
            band.columns.push_back({c, 12});
    r.bands.push_back(band);
    auto [sql, binds] = query(db);
    // captions is captured by value, so the row builder does not depend on the caller's array
    // staying alive.
    r.lines = queryLines(db, sql, binds, [captions](const auto& f) -> std::optional<Line> {
        Line l{0, {f("T_CARDNO"), f("T_STAFFC"), f("T_STAFFN"), f("T_DEPART"), f("T_TITLE"), f("T_SDATE"),
                   f("T_EDATE"), f("T_ACCESS"), f("T_FLRACC")}};
        for (int i = 0; i < 4; ++i)
            if (!captions[std::size_t(i)].isEmpty())
                l.cells << f(miscColumn(i));
        return l;
    });
    return r;
}

qint64 TCardHolderSelection::exportCsv(db::Database& db, const QString& path,
                                       const std::array<QString, 4>& captions) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failure partway
    // leaves any existing file unchanged.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot create %1: %2").arg(path, out.errorString()).toStdString());
    auto [sql, binds] = query(db);
    db::Query q(db, sql);
    // Values are bound by position, in the order conditions produced them.
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    qint64 rows = 0;
    static const char* const columns[] = {"T_CARDNO", "T_STAFFC", "T_STAFFN", "T_ACCESS", "T_FLRACC",
                                          "T_DEPART", "T_TITLE",  "T_ICNO",   "T_CARNO",  "T_SEX",
                                          "T_DOB",    "T_SDATE",  "T_EDATE"};
    // rows is incremented once per record written, together with the move to the next record.
    for (q.open(); !q.eof(); q.next(), ++rows) {
        QStringList values;
        for (const char* c : columns)
            values << q.fieldText(QLatin1String(c)).trimmed();
        for (int i = 0; i < 4; ++i)
            if (!captions[std::size_t(i)].isEmpty())
                values << q.fieldText(miscColumn(i)).trimmed();
        // Values are trimmed before csvLine joins them; the user-defined fields follow the
        // thirteen fixed columns.
        out.write(csvLine(values) + kCsvLineEnd);
    }
    // Nothing appears at path until commit succeeds; a failure throws with the file's error text.
    if (!out.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
    return rows;
}

}  // namespace gv::client::reports
