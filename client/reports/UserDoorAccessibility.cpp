/*
 * Lists the card users of one door access level: levelEntries() fills the level picker,
 * codeOfEntry() reads the code back from the chosen entry, and hasRows() and report() both filter
 * CUSERCS by that code, bound as one value.
 */
#include "client/reports/UserDoorAccessibility.h"

#include "common/db/Database.h"
#include "common/db/Query.h"

namespace gv::client::reports {

QStringList TUserDoorAccessibility::levelEntries(db::Database& db)
{
    QStringList out;
    for (const QStringList& r : queryRows(db, QStringLiteral("SELECT T_NAME, T_DESC FROM %1 ORDER BY T_NAME")
                                                  .arg(db.tableName(QStringLiteral("CACCESS"))),
                                          {"T_NAME", "T_DESC"}))
        out << r[0] + QLatin1Char(' ') + r[1];
    return out;
}

bool TUserDoorAccessibility::hasRows(db::Database& db) const
{
    // At most one row is fetched, since only existence matters.
    db::Query q(db, db.dialect().selectLimited(QStringLiteral("T_CARDNO"), db.tableName(QStringLiteral("CUSERCS")),
                                               QStringLiteral("WHERE T_ACCESS = ?"), 1));
    q.bind(0, m_code);
    q.open();
    return !q.eof();
}

Report TUserDoorAccessibility::report(db::Database& db, const QDate& printDate) const
{
    Report r = reportFrame(db, Title, printDate);
    r.bands.push_back(Band{Band::Kind::Detail,
                           {{"Staff No", 12}, {"Card No", 10}, {"Staff Name", 30}, {"Department", 12},
                            {"Job Title", 12}, {"Door Acc", 4}},
                           true});
    // SELECT * is read by column name, so only the six named fields reach each line, ordered by
    // card number.
    r.lines = queryLines(db,
                         QStringLiteral("SELECT * FROM %1 WHERE T_ACCESS = ? ORDER BY T_CARDNO")
                             .arg(db.tableName(QStringLiteral("CUSERCS"))),
                         {m_code}, [](const auto& f) -> std::optional<Line> {
                             return Line{0, {f("T_STAFFC"), f("T_CARDNO"), f("T_STAFFN"), f("T_DEPART"),
                                             f("T_TITLE"), f("T_ACCESS")}};
                         });
    return r;
}

}  // namespace gv::client::reports
