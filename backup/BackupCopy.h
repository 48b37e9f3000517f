#pragma once

#include <QString>

#include <functional>

namespace gv::db {
class Database;
}

namespace gv::backup {

using Progress = std::function<void(int done)>;

// Rows of a shared table; throws db::DbError.
int countRows(db::Database& db, const QString& table);

// Writes Bak/<TABLE>.DBF under programFolder from the table, in the order of
// its backup entry: CUSERCS with the card-holder columns, every other table
// with all its columns (character fields of the column widths). The file is
// written beside and renamed into place, so an earlier backup of the table is
// replaced only by a complete one; no other file is touched. Returns the rows
// written. Throws db::DbError or dbf::DbfError.
int exportTable(db::Database& db, const QString& table, const QString& programFolder, const Progress& progress = {});

// Replaces the rows of table with those of the backup file, in one
// transaction: on any failure the table keeps its rows. A file whose fields
// are not columns of the table is refused before anything is changed.
// Card users keep the photo and memo they had under the same card number.
// Returns the rows restored. Throws db::DbError or dbf::DbfError.
int restoreTable(db::Database& db, const QString& table, const QString& filePath, const Progress& progress = {});

}  // namespace gv::backup
