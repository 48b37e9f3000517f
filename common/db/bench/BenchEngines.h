#pragma once

#include "common/db/Database.h"
#include "common/db/DataSource.h"
#include "common/db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <memory>

namespace gv::test {

// Runs one statement on the connection; throws DbError.
inline void execSql(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw db::DbError(q.lastError().text());
}

// A benchmark's databases: SQLite in a temporary folder, and PostgreSQL in
// a schema of its own when GV_TEST_PG_* are set (dropped at the end); each
// filled once by `fill`. get(0) is SQLite, get(1) PostgreSQL or null.
class BenchEngines {
public:
    explicit BenchEngines(const std::function<void(db::Database&)>& fill)
    {
        db::DataSource s;
        s.engine = db::Engine::SQLite;
        s.database = m_dir.filePath(QStringLiteral("bench.db"));
        m_sqlite = std::make_unique<db::Database>(s);
        fill(*m_sqlite);
        if (qEnvironmentVariableIsEmpty("GV_TEST_PG_HOST"))
            return;
        db::DataSource p;
        p.engine = db::Engine::PostgreSQL;
        p.host = qEnvironmentVariable("GV_TEST_PG_HOST");
        p.port = qEnvironmentVariableIntValue("GV_TEST_PG_PORT");
        p.user = qEnvironmentVariable("GV_TEST_PG_USER");
        p.database = qEnvironmentVariable("GV_TEST_PG_DB");
        m_schema = QStringLiteral("gvbench_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        {
            db::Database admin(p);
            execSql(admin, QStringLiteral("CREATE SCHEMA ") + m_schema);
        }
        p.schema = m_schema;
        m_pg = std::make_unique<db::Database>(p);
        fill(*m_pg);
    }

    ~BenchEngines()
    {
        if (!m_pg)
            return;
        try {
            execSql(*m_pg, QStringLiteral("SET client_min_messages TO WARNING"));
            execSql(*m_pg, QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
        } catch (const db::DbError&) {
        }
    }

    BenchEngines(const BenchEngines&) = delete;
    BenchEngines& operator=(const BenchEngines&) = delete;

    db::Database* get(int engine) { return engine == 0 ? m_sqlite.get() : m_pg.get(); }
    const QTemporaryDir& dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_sqlite;
    std::unique_ptr<db::Database> m_pg;
    QString m_schema;
};

}  // namespace gv::test
