/*
 * Maps day and month rows to their table columns by name and member pointer, reads rows back from
 * queries, and writes rows in batches. readRow walks a column list and stores each named field's
 * text in its member. insertRows in the header builds a BatchInsert from the same list, so one
 * list drives both reading and writing. BatchInsert checks every column against the schema when it
 * is built and keeps its width. run() then splits the rows into statements of rowsPerStatement
 * rows each, binding values cut to width and '' in place of null.
 */
#include "attendance/rebuild/AttendanceTables.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"

#include <memory>

namespace gv::attendance::rebuild {

const ColumnList<DayRow>& dayRowColumns()
{
    // A function-local static, built on first call and shared afterwards; its order fixes the
    // bound positions when rows are inserted.
    static const ColumnList<DayRow> columns{
        {"T_DATE", &DayRow::T_DATE},     {"CARDNO", &DayRow::CARDNO},
        {"NAME", &DayRow::NAME},         {"STAFF", &DayRow::STAFF},
        {"DEPT", &DayRow::DEPT},         {"JOB", &DayRow::JOB},
        {"T_SHIFT", &DayRow::T_SHIFT},   {"TIMEIN", &DayRow::TIMEIN},
        {"TIMEOUT", &DayRow::TIMEOUT},   {"ATIMEIN", &DayRow::ATIMEIN},
        {"ATIMEOUT", &DayRow::ATIMEOUT}, {"REASONTIMEIN", &DayRow::REASONTIMEIN},
        {"REASONTIMEOUT", &DayRow::REASONTIMEOUT},
        {"STATUS", &DayRow::STATUS},     {"STATSTR", &DayRow::STATSTR},
        {"EARLYIN", &DayRow::EARLYIN},   {"EARLYOUT", &DayRow::EARLYOUT},
        {"LATEIN", &DayRow::LATEIN},     {"LATEOUT", &DayRow::LATEOUT},
        {"ICOMP", &DayRow::ICOMP},       {"ABSENT", &DayRow::ABSENT},
        {"NONWORK", &DayRow::NONWORK},   {"OT", &DayRow::OT},
        {"WORKEDH", &DayRow::WORKEDH},   {"OTH", &DayRow::OTH},
        {"IFIELD", &DayRow::IFIELD},     {"ICFIELD", &DayRow::ICFIELD},
        {"IDFIELD", &DayRow::IDFIELD},   {"IAFIELD", &DayRow::IAFIELD},
        {"ISDFIELD", &DayRow::ISDFIELD}, {"IDSFIELD", &DayRow::IDSFIELD},
    };
    return columns;
}

const ColumnList<MonthRow>& monthRowColumns()
{
    static const ColumnList<MonthRow> columns{
        {"T_MONTH", &MonthRow::T_MONTH}, {"CARDNO", &MonthRow::CARDNO},   {"NAME", &MonthRow::NAME},
        {"STAFF", &MonthRow::STAFF},     {"DEPT", &MonthRow::DEPT},       {"JOB", &MonthRow::JOB},
        {"T_SHIFT", &MonthRow::T_SHIFT}, {"EICOUNT", &MonthRow::EICOUNT}, {"EOCOUNT", &MonthRow::EOCOUNT},
        {"LICOUNT", &MonthRow::LICOUNT}, {"LOCOUNT", &MonthRow::LOCOUNT}, {"ICCOUNT", &MonthRow::ICCOUNT},
        {"ABCOUNT", &MonthRow::ABCOUNT}, {"NWCOUNT", &MonthRow::NWCOUNT}, {"OTCOUNT", &MonthRow::OTCOUNT},
        {"TOTALWH", &MonthRow::TOTALWH}, {"TOTALOT", &MonthRow::TOTALOT}, {"MISC1", &MonthRow::MISC1},
        {"MISC2", &MonthRow::MISC2},     {"IFIELD", &MonthRow::IFIELD},   {"ICFIELD", &MonthRow::ICFIELD},
        {"IDFIELD", &MonthRow::IDFIELD},
    };
    return columns;
}

namespace {

// A null QString would reach SQL as NULL; the columns hold '' for "blank".
QString notNull(QString text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

template <class Row>
Row readRow(const db::Query& q, const ColumnList<Row>& columns)
{
    Row row;
    for (const auto& [name, member] : columns)
        row.*member = q.fieldText(name);
    return row;
}

}  // namespace

DayRow readDayRow(const db::Query& q)
{
    return readRow(q, dayRowColumns());
}

MonthRow readMonthRow(const db::Query& q)
{
    return readRow(q, monthRowColumns());
}

BatchInsert::BatchInsert(db::Database& db, const QString& bareTable, QStringList columns, int rowsPerStatement)
    : m_db(db), m_table(db.tableName(bareTable)), m_columns(std::move(columns)),
      m_rowsPerStatement(std::max(1, rowsPerStatement))
{
    const db::TableDef& def = db::requireTable(bareTable);
    for (const QString& name : m_columns) {
        const db::ColumnDef* column = def.column(name);
        // Only character columns are accepted, because every value is bound as text and cut to the
        // column width; anything else throws DbError naming the table and the column.
        if (!column || column->kind != db::ColumnKind::Char)
            throw db::DbError(QStringLiteral("%1 has no character column %2").arg(bareTable, name));
        m_widths.push_back(column->width);
    }
}

QString BatchInsert::statement(int rows) const
{
    // With two columns, statement(3) gives "INSERT INTO t (A,B) VALUES (?,?),(?,?),(?,?)".
    QString one = QStringLiteral("(");
    for (int c = 0; c < m_columns.size(); ++c)
        one += c == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    one += u')';
    QStringList values;
    for (int r = 0; r < rows; ++r)
        values << one;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(m_table, m_columns.join(u','), values.join(u','));
}

void BatchInsert::run(int count, const Value& value)
{
    const int columns = int(m_columns.size());
    // The full-size statement is prepared once and reused for every full chunk; only a shorter
    // last chunk gets its own statement. For 100 rows at 40 a statement, the chunks are 40, 40 and
    // 20.
    std::unique_ptr<db::Query> full;
    // A count of 0 or less runs no statement.
    for (int first = 0; first < count; first += m_rowsPerStatement) {
        const int rows = std::min(m_rowsPerStatement, count - first);
        std::unique_ptr<db::Query> rest;
        db::Query* q = nullptr;
        if (rows == m_rowsPerStatement) {
            if (!full)
                full = std::make_unique<db::Query>(m_db, statement(rows));
            q = full.get();
        } else {
            rest = std::make_unique<db::Query>(m_db, statement(rows));
            q = rest.get();
        }
        int position = 0;
        // Positions run row by row, so row r, column c goes to (r - first) * columns + c, the
        // placeholder order statement() writes.
        for (int r = first; r < first + rows; ++r)
            for (int c = 0; c < columns; ++c)
                q->bind(position++, notNull(value(r, c).left(m_widths[std::size_t(c)])));
        q->execute();
    }
}

}  // namespace gv::attendance::rebuild
