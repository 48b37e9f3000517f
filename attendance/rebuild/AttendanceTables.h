#pragma once

#include "attendance/AttendanceRows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace gv::db {
class Database;
class Query;
}  // namespace gv::db

namespace gv::attendance::rebuild {

template <class Row>
using ColumnList = std::vector<std::pair<QString, QString Row::*>>;

// The `CCTIMECS` and `CMTIME` columns the rows carry (the columns this system
// never writes are left out and stay blank).
const ColumnList<DayRow>& dayRowColumns();
const ColumnList<MonthRow>& monthRowColumns();

// A row from the current record of a query that selected its columns by name.
DayRow readDayRow(const db::Query& q);
MonthRow readMonthRow(const db::Query& q);

// Inserts rows with multi-row INSERT statements of bound values, so a large
// job does not pay one round trip per row. Values are cut to the column
// widths. Run it inside a transaction.
class BatchInsert {
public:
    using Value = std::function<QString(int row, int column)>;

    BatchInsert(db::Database& db, const QString& bareTable, QStringList columns, int rowsPerStatement = 40);
    // Inserts rows 0..count-1; value(r, c) gives column c of row r.
    void run(int count, const Value& value);

private:
    QString statement(int rows) const;

    db::Database& m_db;
    QString m_table;
    QStringList m_columns;
    std::vector<int> m_widths;
    int m_rowsPerStatement;
};

template <class Row>
void insertRows(db::Database& db, const QString& bareTable, const ColumnList<Row>& columns,
                const std::vector<Row>& rows)
{
    QStringList names;
    for (const auto& column : columns)
        names << column.first;
    BatchInsert insert(db, bareTable, names);
    insert.run(int(rows.size()), [&](int r, int c) { return rows[std::size_t(r)].*(columns[std::size_t(c)].second); });
}

}  // namespace gv::attendance::rebuild
