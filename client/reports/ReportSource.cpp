/*
 * Shared plumbing for the report classes: reportFrame() fills the page frame from CPARAMCS,
 * queryLines() wraps a statement in a lazily opened cursor that yields one report line per call,
 * and queryRows() reads a whole small result into memory.
 */
#include "client/reports/ReportSource.h"

#include "common/db/Database.h"
#include "common/db/Query.h"

namespace gv::client::reports {

QString companyName(db::Database& db)
{
    db::Query q(db, QStringLiteral("SELECT T_COMP FROM %1").arg(db.tableName(QStringLiteral("CPARAMCS"))));
    q.open();
    // Only the first row is read; with no row the name is empty.
    return q.eof() ? QString() : q.fieldText(QStringLiteral("T_COMP")).trimmed();
}

Report reportFrame(db::Database& db, const QString& title, const QDate& printDate)
{
    Report r;
    r.title = title;
    r.companyName = companyName(db);
    r.printDate = printDate;
    return r;
}

namespace {

class QueryLineSource final : public gv::reports::LineSource {
public:
    QueryLineSource(db::Database& db, const QString& sql, QVariantList binds, RowToLine toLine)
        : m_db(db), m_sql(sql), m_binds(std::move(binds)), m_toLine(std::move(toLine))
    {
    }

    std::optional<Line> next() override
    {
        // The first call opens the query; each later call first steps past the row it last
        // returned.
        if (!m_q) {
            m_q = std::make_unique<db::Query>(m_db, m_sql);
            for (int i = 0; i < m_binds.size(); ++i)
                m_q->bind(i, m_binds[i]);
            m_q->open();
        } else {
            m_q->next();
        }
        const auto field = [this](const QString& c) { return m_q->fieldText(c).trimmed(); };
        // Rows for which toLine returns nothing are skipped, so one call may read several rows.
        while (!m_q->eof()) {
            if (std::optional<Line> line = m_toLine(field))
                return line;
            m_q->next();
        }
        // Closing here releases the cursor once every row has been read.
        m_q->close();
        return std::nullopt;
    }

private:
    db::Database& m_db;
    QString m_sql;
    QVariantList m_binds;
    RowToLine m_toLine;
    std::unique_ptr<db::Query> m_q;
};

}  // namespace

std::shared_ptr<gv::reports::LineSource> queryLines(db::Database& db, const QString& sql, QVariantList binds,
                                                    RowToLine toLine)
{
    return std::make_shared<QueryLineSource>(db, sql, std::move(binds), std::move(toLine));
}

std::vector<QStringList> queryRows(db::Database& db, const QString& sql, const QStringList& columns,
                                   const QVariantList& binds)
{
    db::Query q(db, sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    q.open();
    std::vector<QStringList> rows;
    // Every row is held in memory, unlike queryLines().
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (const QString& c : columns)
            row << q.fieldText(c).trimmed();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace gv::client::reports
