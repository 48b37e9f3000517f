/*
 * Reads every CCONTCS row through the calling thread's database connection into ControllerRow
 * values. The five columns are kept untrimmed, in SELECT order. The query has no ORDER BY, so row
 * order is whatever the database returns.
 */
#include "download/ControllerRows.h"

#include "common/db/Query.h"
#include "common/db/ThreadDatabase.h"

namespace gv::download {

std::vector<model::ControllerRow> readControllerRows(const db::DataSource& source)
{
    db::Query q(db::threadDatabase(source), QStringLiteral("SELECT T_NAME, T_BUSNO, T_ADDR, T_TYPE, T_SITE FROM %1")
                                                .arg(source.tableName(QStringLiteral("CCONTCS"))));
    q.open();
    std::vector<model::ControllerRow> rows;
    for (; !q.eof(); q.next())
        rows.push_back({q.fieldText(QStringLiteral("T_NAME")), q.fieldText(QStringLiteral("T_BUSNO")),
                        q.fieldText(QStringLiteral("T_ADDR")), q.fieldText(QStringLiteral("T_TYPE")),
                        q.fieldText(QStringLiteral("T_SITE"))});
    return rows;
}

}  // namespace gv::download
