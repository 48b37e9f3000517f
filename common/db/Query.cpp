/*
 * Wraps one forward-only QSqlQuery on a Database's connection. setSql prepares a fresh QSqlQuery
 * each time, dropping earlier bindings and results, and must come before bind, open or execute,
 * which otherwise throw DbError. open moves to the first row and eof then says whether a current
 * row exists; without one, value returns a null QVariant.
 */
#include "common/db/Query.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"

#include <QSqlError>

namespace gv::db {

Query::Query(Database& db) : m_db(db) {}

Query::Query(Database& db, const QString& sql) : m_db(db)
{
    setSql(sql);
}

Query::~Query() = default;

void Query::setSql(const QString& sql)
{
    m_sql = sql;
    m_eof = true;
    // connection() checks the calling thread, so preparing on the wrong thread throws.
    m_q = std::make_unique<QSqlQuery>(m_db.connection());
    m_q->setForwardOnly(true);
    if (!m_q->prepare(sql))
        throw DbError(m_q->lastError().text().trimmed());
}

void Query::bind(const QString& placeholder, const QVariant& value)
{
    if (!m_q)
        throw DbError(QStringLiteral("Query has no SQL"));
    // "id" and ":id" bind the same placeholder.
    m_q->bindValue(placeholder.startsWith(QLatin1Char(':')) ? placeholder : QLatin1Char(':') + placeholder, value);
}

void Query::bind(int position, const QVariant& value)
{
    if (!m_q)
        throw DbError(QStringLiteral("Query has no SQL"));
    m_q->bindValue(position, value);
}

void Query::run()
{
    if (!m_q)
        throw DbError(QStringLiteral("Query has no SQL"));
    m_db.connection();  // thread check
    if (!m_q->exec())
        throw DbError(m_q->lastError().text().trimmed());
}

void Query::open()
{
    run();
    m_eof = !m_q->next();
}

void Query::next()
{
    if (!m_eof)
        m_eof = !m_q->next();
}

void Query::close()
{
    if (m_q)
        m_q->finish();
    m_eof = true;
}

QVariant Query::value(const QString& column) const
{
    if (!m_q || m_eof)
        return QVariant();
    const QSqlRecord rec = m_q->record();
    // value("t_userid") finds column T_USERID; an unknown name throws, while a missing row only
    // returns null.
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return m_q->value(i);
    throw DbError(QStringLiteral("Field \"%1\" not found").arg(column));
}

QVariant Query::value(int column) const
{
    return (!m_q || m_eof) ? QVariant() : m_q->value(column);
}

QSqlRecord Query::record() const
{
    return m_q ? m_q->record() : QSqlRecord();
}

int Query::execute()
{
    run();
    // Read before finish releases the statement.
    const int n = m_q->numRowsAffected();
    m_q->finish();
    m_eof = true;
    return n;
}

}  // namespace gv::db
