/*
 * Looks up the shared table definitions by name and turns them into engine-specific CREATE and
 * ALTER statements, which createMissingTables runs to bring a database up to that schema. Name
 * lookups ignore letter case and a "dbo." prefix. createMissingTables does all its work inside one
 * exclusive transaction, so on PostgreSQL and SQLite programs starting together do not both create
 * the same table.
 */
#include "common/db/Schema.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace gv::db {

const ColumnDef* TableDef::column(const QString& name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns[static_cast<size_t>(i)];
}

int TableDef::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const IndexDef* TableDef::index(const QString& name) const
{
    for (const IndexDef& ix : indexes)
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

const TableDef* findTable(const QString& name)
{
    QString bare = name.trimmed();
    // So " dbo.csusercs " is compared as "csusercs".
    if (bare.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        bare = bare.mid(4);
    for (const TableDef& t : sharedTables())
        if (t.name.compare(bare, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TableDef& requireTable(const QString& name)
{
    const TableDef* t = findTable(name);
    if (!t)
        throw DbError(QStringLiteral("Unknown table \"%1\"").arg(name));
    return *t;
}

QStringList createTableSql(const Database& db, const TableDef& table)
{
    const Dialect& d = db.dialect();
    // The row identity column comes first in every created table.
    QStringList defs{d.rowIdColumn()};
    for (const ColumnDef& c : table.columns)
        defs << c.name + QLatin1Char(' ') + (c.kind == ColumnKind::Binary ? d.blobType() : d.charType(c.width));
    return {QStringLiteral("CREATE TABLE %1 (%2)").arg(db.tableName(table.name), defs.join(QStringLiteral(", ")))};
}

QStringList createIndexSql(const Database& db, const TableDef& table)
{
    QStringList out;
    // Without IF NOT EXISTS the statements fail on an existing index, so createMissingTables
    // issues them only for new tables.
    const QString ifNot = db.dialect().createIndexIfNotExists() ? QStringLiteral("IF NOT EXISTS ") : QString();
    for (const IndexDef& ix : table.indexes)
        out << QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
                   .arg(ifNot, ix.name, db.tableName(table.name), ix.columns.join(QStringLiteral(", ")));
    return out;
}

QStringList addMissingColumnsSql(Database& db, const TableDef& table)
{
    const QSqlRecord have = db.connection().record(db.dialect().catalogueName(db.tableName(table.name)));
    QStringList out;
    if (have.isEmpty())
        return out;  // the driver cannot list the columns: leave the table as it is
    const Dialect& d = db.dialect();
    for (const ColumnDef& c : table.columns)
        if (have.indexOf(c.name) < 0)
            out << QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                       .arg(db.tableName(table.name), c.name,
                            c.kind == ColumnKind::Binary ? d.blobType() : d.charType(c.width));
    return out;
}

void createMissingTables(Database& db)
{
    auto run = [&db](const QString& sql) {
        QSqlQuery q(db.connection());
        if (!q.exec(sql))
            throw DbError(q.lastError().text().trimmed() + QStringLiteral(" [") + sql.left(80) + QLatin1Char(']'));
    };
    Transaction tx(db, Transaction::Exclusive);
    const bool indexesIdempotent = db.dialect().createIndexIfNotExists();
    for (const TableDef& t : sharedTables()) {
        // On PostgreSQL and SQLite the exclusive transaction keeps another program from creating
        // the table between this check and the CREATE.
        const bool created = !db.tableExists(t.name);
        if (created)
            for (const QString& sql : createTableSql(db, t))
                run(sql);
        else
            for (const QString& sql : addMissingColumnsSql(db, t))
                run(sql);
        // Existing tables get their index statements only where IF NOT EXISTS makes repeating them
        // harmless, which also adds indexes new to the definition.
        if (created || indexesIdempotent)
            for (const QString& sql : createIndexSql(db, t))
                run(sql);
    }
    tx.commit();
}

}  // namespace gv::db
