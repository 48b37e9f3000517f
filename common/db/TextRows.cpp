/*
 * Runs a SELECT and hands each row's values to a callback as UTF-8 byte views, by one of two
 * paths. scanTextRows takes the thread's connection; on SQLite, when the driver exposes its raw
 * sqlite3 handle, scanSqlite prepares, binds and steps the statement itself. Otherwise scanDriver
 * uses a forward-only QSqlQuery and converts each value into reused buffers. Both count the rows
 * handed over, stop once the callback returns false, and throw DbError on a failed prepare, bind
 * or step.
 */
#include "common/db/TextRows.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace gv::db {

namespace {

// Only a handle whose variant type name is "sqlite3*" is unwrapped; anything else gives null, and
// the caller then takes the driver path.
sqlite3* sqliteHandle(QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Finalizes the statement when it leaves scope, so a throw or an early return still releases it.
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

qint64 scanSqlite(sqlite3* handle, const QString& sql, const QVariantList& binds, const TextRowFn& row)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    const std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
    for (int i = 0; i < binds.size(); ++i) {
        // SQLite parameters count from 1. A null variant binds SQL NULL and any other value binds
        // as UTF-8 text; SQLITE_TRANSIENT makes SQLite copy the bytes, because `value` dies when
        // the lambda returns.
        const int rc = binds[i].isNull() ? sqlite3_bind_null(raw, i + 1) : [&] {
            const QByteArray value = binds[i].toString().toUtf8();
            return sqlite3_bind_text(raw, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }();
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    const int columns = sqlite3_column_count(raw);
    // Reused for every row. The views point into SQLite's own buffers, which stay valid only until
    // the next step.
    std::vector<QByteArrayView> values(static_cast<std::size_t>(columns));
    qint64 rows = 0;
    while (true) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            return rows;
        if (rc != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        for (int c = 0; c < columns; ++c) {
            // A NULL gives a null pointer and so an empty view. The text is fetched before its
            // byte count so that the count is of the converted text.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
            values[std::size_t(c)] = bytes ? QByteArrayView(bytes, sqlite3_column_bytes(raw, c)) : QByteArrayView();
        }
        // Counted before the callback, so the row that stops the scan is included: returning false
        // on the first row gives 1.
        ++rows;
        if (!row(values))
            return rows;
    }
}

qint64 scanDriver(QSqlDatabase& connection, const QString& sql, const QVariantList& binds, const TextRowFn& row)
{
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text().trimmed());
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        throw DbError(q.lastError().text().trimmed());
    const int columns = q.record().count();
    // Owns each converted value so that its view stays valid until the next row overwrites it.
    std::vector<QByteArray> texts(static_cast<std::size_t>(columns));
    std::vector<QByteArrayView> values(static_cast<std::size_t>(columns));
    qint64 rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c) {
            texts[std::size_t(c)] = q.value(c).toString().toUtf8();
            values[std::size_t(c)] = texts[std::size_t(c)];
        }
        ++rows;
        if (!row(values))
            break;
    }
    // A false next() can mean an error rather than the end of the rows, so the error state is
    // checked here.
    if (q.lastError().isValid())
        throw DbError(q.lastError().text().trimmed());
    return rows;
}

}  // namespace

qint64 scanTextRows(Database& db, const QString& sql, const QVariantList& binds, const TextRowFn& row)
{
    QSqlDatabase& connection = db.connection();  // checks the thread
    // Falls through to the driver when the SQLite handle can't be had.
    if (db.engine() == Engine::SQLite)
        if (sqlite3* handle = sqliteHandle(connection))
            return scanSqlite(handle, sql, binds, row);
    return scanDriver(connection, sql, binds, row);
}

}  // namespace gv::db
