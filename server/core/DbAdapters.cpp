/*
 * Database answers for the client link: operator look-up and password check against CSUSERCS, and
 * the card test against CUSERCS. Each one runs a bound query on the calling thread's own
 * connection for the logged-in session's data source. Any database error becomes a negative
 * answer: not found, or false.
 */
#include "server/core/DbAdapters.h"

#include "common/db/DbError.h"
#include "common/db/Passwords.h"
#include "common/db/Query.h"
#include "common/db/ThreadDatabase.h"

namespace gv::core {

std::optional<link::SystemUser> DbSystemUsers::find(const QString& userId)
{
    // Before any log-on there is no data source, so nobody is found.
    const auto source = m_source.get();
    if (!source)
        return std::nullopt;
    try {
        db::Query q(db::threadDatabase(*source),
                    QStringLiteral("SELECT T_USERID, T_PASS FROM %1 WHERE T_USERID = ?")
                        .arg(source->tableName(QStringLiteral("CSUSERCS"))));
        q.bind(0, userId);
        q.open();
        // No row means the user is unknown; when rows come back, the fields of the first one are
        // read.
        if (q.eof())
            return std::nullopt;
        return link::SystemUser{q.fieldText(QStringLiteral("T_USERID")), q.fieldText(QStringLiteral("T_PASS"))};
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

bool DbSystemUsers::passwordMatches(const link::SystemUser& user, const QString& password)
{
    const auto source = m_source.get();
    // Without a logged-in source every password is refused.
    if (!source)
        return false;
    try {
        return db::verifyOperatorPassword(db::threadDatabase(*source), user.userId, password, m_policy);
    } catch (const db::DbError&) {
        return false;
    }
}

bool cardInTable(const db::DataSource& source, const QString& cardNo)
{
    try {
        db::Query q(db::threadDatabase(source), QStringLiteral("SELECT T_CARDNO FROM %1 WHERE T_CARDNO = ?")
                                                    .arg(source.tableName(QStringLiteral("CUSERCS"))));
        q.bind(0, cardNo);
        q.open();
        // Any matching row makes the card known; its column value is not read.
        return !q.eof();
    } catch (const db::DbError&) {
        return false;
    }
}

}  // namespace gv::core
