#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <functional>
#include <span>

namespace gv::db {

class Database;

// One row of a scan: its values as UTF-8, valid only during the call; a NULL
// reads as empty. Return false to stop the scan.
using TextRowFn = std::function<bool(std::span<const QByteArrayView> values)>;

// Runs a SELECT and hands every row to `row`. Values are bound in order to
// "?" placeholders. For jobs that read many rows and keep little of each: on
// SQLite the values are read straight from the engine, with no copy per
// value; other engines go through the driver. Returns the number of rows
// handed over. Throws DbError.
qint64 scanTextRows(Database& db, const QString& sql, const QVariantList& binds, const TextRowFn& row);

}  // namespace gv::db
