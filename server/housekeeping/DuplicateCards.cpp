/*
 * Finds card numbers that appear on more than one row of the card user table with one grouped
 * query. Then, only if the operator confirms, it opens that table on the card-number index and
 * removes one row for each duplicated number, counting each removal.
 */
#include "server/housekeeping/DuplicateCards.h"

#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Table.h"
#include "server/ServerInterfaces.h"

namespace gv::server {

DuplicateCheckResult checkDuplicateCards(db::Database& db, IMessageBoxes& boxes)
{
    DuplicateCheckResult out;
    const QString table = db.tableName(QStringLiteral("CUSERCS"));
    {
        db::Query q(db, QStringLiteral("SELECT T_CARDNO, COUNT(*) FROM ") + table +
                            QStringLiteral(" GROUP BY T_CARDNO HAVING COUNT(*) > 1 ORDER BY T_CARDNO"));
        // The HAVING clause keeps only numbers held at least twice, and ORDER BY returns them
        // sorted. With rows "A", "A", "A", "B", the list is ["A"].
        for (q.open(); !q.eof(); q.next())
            out.duplicated << q.value(0).toString();
    }
    if (out.duplicated.isEmpty())
        return out;
    if (!boxes.ask(QString::fromLatin1(kServerTitle), QStringLiteral("Data Duplication found. Verify?")))
        return out;

    db::Table users(db, table);
    users.setIndexName(QStringLiteral("I_CARDNO"));
    users.open();
    // Each duplicated number is visited once and at most one row is removed for it. A number held
    // three times still has two rows after a run.
    for (const QString& card : out.duplicated) {
        if (users.findKey({card})) {
            users.remove();
            ++out.deleted;
        }
    }
    return out;
}

}  // namespace gv::server
