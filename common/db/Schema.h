#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace gv::db {

class Database;

enum class ColumnKind { Char, Binary };

struct ColumnDef {
    QString name;
    int width = 0;  // characters; 0 for binary columns
    ColumnKind kind = ColumnKind::Char;
};

struct IndexDef {
    QString name;
    QStringList columns;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;

    // Both matched without regard to case; nullptr when absent.
    const ColumnDef* column(const QString& name) const;
    int columnIndex(const QString& name) const;
    const IndexDef* index(const QString& name) const;
};

// Every shared table with its columns, widths and named indexes.
const std::vector<TableDef>& sharedTables();

// The definition of a table, given bare or with the "dbo." owner prefix and in
// any letter case; nullptr for a name that is not in the schema. Every name
// that reaches SQL is checked here first.
const TableDef* findTable(const QString& name);
// As findTable, but throws DbError for an unknown name.
const TableDef& requireTable(const QString& name);

// The CREATE statements of one table for the database's engine.
QStringList createTableSql(const Database& db, const TableDef& table);
QStringList createIndexSql(const Database& db, const TableDef& table);

// ALTER statements for the columns of the definition that an existing table
// lacks (tables made by an earlier version).
QStringList addMissingColumnsSql(Database& db, const TableDef& table);

// Creates every missing shared table and index, and adds missing columns to
// existing tables.
void createMissingTables(Database& db);

}  // namespace gv::db
