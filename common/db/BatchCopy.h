#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace gv::db {

class Database;
struct TableDef;

struct BatchCopyOptions {
    QStringList columns;  // empty: every column of the table
    QString indexName;    // row order of an export; empty: natural order
    std::function<void(int done)> progress;
};

// dBASE field names for the table's columns (or the given ones): upper case,
// cut to 10 characters, made unique with a digit where cutting makes two equal
// ("REASONTIMEIN" -> "REASONTIME", "REASONTIMEOUT" -> "REASONTIM1").
QStringList dbfFieldNames(const TableDef& table, const QStringList& columns = {});

// Copies every row of a shared table into a new dBASE file at dbfPath
// (replacing it): character columns keep their widths; binary columns become
// memo fields holding base64 text. Returns the number of rows copied.
int copyTableToDbf(Database& db, const QString& table, const QString& dbfPath, const BatchCopyOptions& options = {});

// Appends every row of a dBASE file to a shared table, matching fields to
// columns by name (as copyTableToDbf names them); a field without a column
// refuses the file (it was not copied from this table), values are cut to the
// column width. With replace, the table is
// emptied first. All in one transaction: on failure the table is unchanged.
// Returns the number of rows copied.
int copyDbfToTable(const QString& dbfPath, Database& db, const QString& table, bool replace,
                   const std::function<void(int done)>& progress = {});

}  // namespace gv::db
