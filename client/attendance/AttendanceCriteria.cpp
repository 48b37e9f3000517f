/*
 * Provides the pieces the attendance reports share: sort captions, department entries and the code
 * parsed back from one, WHERE conditions with bound values, and three ways to run a statement.
 * Conditions keeps its "?" parts and their values in matching order; columnLines, countRows and
 * writeCsv bind those values by position. columnLines yields report lines lazily and opens its
 * query on the first call. writeCsv streams every row as CSV through a save file, reading SQLite
 * rows straight from the engine and other engines through a Query.
 */
#include "client/attendance/AttendanceCriteria.h"

#include "client/reports/ReportSource.h"
#include "common/CsvLine.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/TextRows.h"

#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace gv::client::attendance {

QStringList attendanceSortCaptions()
{
    return {QStringLiteral("List By Card No"), QStringLiteral("List By Department"),
            QStringLiteral("List By Staff Code"), QStringLiteral("List By Staff Name")};
}

QStringList departmentEntries(db::Database& db)
{
    QStringList out;
    // Ordered by GV_ROWID to keep the table order the entries are promised in.
    const QString sql = QStringLiteral("SELECT T_NAME, T_DESC FROM %1 ORDER BY GV_ROWID")
                            .arg(db.tableName(QStringLiteral("CDEPART")));
    for (const QStringList& r : reports::queryRows(db, sql, {"T_NAME", "T_DESC"}))
        out << QStringLiteral("(%1) - %2").arg(r[0], -12).arg(r[1]);
    return out;
}

QString departmentCode(const QString& entry)
{
    // Takes the twelve characters after "(" and drops only trailing spaces; for the entry above
    // this gives "EDP".
    QString code = entry.mid(1, 12);
    while (code.endsWith(u' '))
        code.chop(1);
    return code;
}

void Conditions::range(const char* column, const std::optional<TextRange>& r)
{
    if (!r)
        return;
    // Both marks use the same column, and the two values are appended in the same order so binds
    // stay aligned with the marks in parts.
    parts << QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(QLatin1String(column));
    binds << r->first << r->second;
}

void Conditions::equal(const char* column, const std::optional<QString>& v)
{
    if (!v)
        return;
    parts << QStringLiteral("(%1 = ?)").arg(QLatin1String(column));
    binds << *v;
}

namespace {

class ColumnLineSource final : public gv::reports::LineSource {
public:
    ColumnLineSource(db::Database& db, QString sql, QVariantList binds)
        : m_db(db), m_sql(std::move(sql)), m_binds(std::move(binds))
    {
    }

    std::optional<gv::reports::Line> next() override
    {
        // The query is opened on the first call rather than in the constructor, so nothing runs
        // until the report reads. Every later call advances the cursor first.
        if (!m_q) {
            m_q = std::make_unique<db::Query>(m_db, m_sql);
            for (int i = 0; i < m_binds.size(); ++i)
                m_q->bind(i, m_binds[i]);
            m_q->open();
            // The column count is read once from the opened record and reused for every row.
            m_columns = m_q->record().count();
        } else {
            m_q->next();
        }
        // At the end the query is closed and nullopt returned, so further reads are not expected.
        if (m_q->eof()) {
            m_q->close();
            return std::nullopt;
        }
        gv::reports::Line line;
        line.cells.reserve(m_columns);
        for (int i = 0; i < m_columns; ++i)
            line.cells << m_q->value(i).toString().trimmed();
        return line;
    }

private:
    db::Database& m_db;
    QString m_sql;
    QVariantList m_binds;
    std::unique_ptr<db::Query> m_q;
    int m_columns = 0;
};

}  // namespace

std::shared_ptr<gv::reports::LineSource> columnLines(db::Database& db, const QString& sql, QVariantList binds)
{
    return std::make_shared<ColumnLineSource>(db, sql, std::move(binds));
}

qint64 countRows(db::Database& db, const QString& sql, const QVariantList& binds)
{
    // Wraps the statement as a subquery, so the count matches exactly the rows it would return,
    // using the same binds in the same order. No result row counts as 0.
    db::Query q(db, QStringLiteral("SELECT COUNT(*) FROM (%1) AS selection").arg(sql));
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    q.open();
    return q.eof() ? 0 : q.value(0).toLongLong();
}

int progressPercent(qint64 n, qint64 total)
{
    // A total of zero or less shows as complete. Otherwise n is clamped into 0..total first: 150
    // of 200 gives 75, and 250 of 200 gives 100.
    if (total <= 0)
        return 100;
    return int(std::clamp<qint64>(n, 0, total) * 100 / total);
}

qint64 writeCsv(db::Database& db, const QString& sql, const QVariantList& binds, const QString& path,
                const std::function<void(qint64)>& progress)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so an exception
    // leaves any earlier file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot create %1: %2").arg(path, out.errorString()).toStdString());
    QStringList values;
    QByteArray buffer;
    qint64 rows = 0;
    const auto line = [&] {
        buffer += csvLine(values);
        buffer += kCsvLineEnd;
        // Lines collect in memory and are written in blocks of at least 65536 bytes. The remainder
        // is written after the loop.
        if (buffer.size() >= (1 << 16)) {
            out.write(buffer);
            buffer.clear();
        }
        ++rows;
        // Called once per row with the running count, starting at 1.
        if (progress)
            progress(rows);
    };
    if (db.engine() == db::Engine::SQLite) {
        // Straight from the engine, without a value copy per column.
        db::scanTextRows(db, sql, binds, [&](std::span<const QByteArrayView> v) {
            values.clear();
            for (const QByteArrayView& b : v)
                values << QString::fromUtf8(b).trimmed();
            line();
            return true;
        });
    } else {
        db::Query q(db, sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bind(i, binds[i]);
        q.open();
        const int columns = q.record().count();
        for (; !q.eof(); q.next()) {
            values.clear();
            for (int c = 0; c < columns; ++c)
                values << q.value(c).toString().trimmed();
            line();
        }
    }
    out.write(buffer);
    if (!out.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
    return rows;
}

}  // namespace gv::client::attendance
