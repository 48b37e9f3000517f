/*
 * Gives each engine-parameterised test a fresh store: an SQLite file in the fixture's temporary
 * folder, or a PostgreSQL schema with a unique name, made through a separate admin connection when
 * the GV_TEST_PG_* variables are set. SetUp fills m_source and opens m_db on it. TearDown closes
 * m_db first and then drops the schema with everything in it. engineName labels each parameter
 * value in test names.
 */
#include "EngineFixture.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QUuid>

namespace gv::db::test {

// Only host and port are required; user and database fall back to their defaults in pgSource.
bool pgConfigured()
{
    return !qEnvironmentVariableIsEmpty("GV_TEST_PG_HOST") && !qEnvironmentVariableIsEmpty("GV_TEST_PG_PORT");
}

DataSource pgSource(const QString& schema)
{
    DataSource ds;
    ds.name = QStringLiteral("PgTest");
    ds.engine = Engine::PostgreSQL;
    ds.registered = true;
    ds.host = qEnvironmentVariable("GV_TEST_PG_HOST");
    ds.port = qEnvironmentVariableIntValue("GV_TEST_PG_PORT");
    ds.user = qEnvironmentVariable("GV_TEST_PG_USER", QStringLiteral("postgres"));
    ds.database = qEnvironmentVariable("GV_TEST_PG_DB", QStringLiteral("postgres"));
    ds.schema = schema;
    return ds;
}

void EngineTest::SetUp()
{
    if (GetParam() == Engine::SQLite) {
        m_source.name = QStringLiteral("SqliteTest");
        m_source.engine = Engine::SQLite;
        m_source.database = m_dir.file(QStringLiteral("test.db"));
    } else {
        if (!pgConfigured())
            GTEST_SKIP() << "PostgreSQL case skipped: GV_TEST_PG_HOST/PORT/USER/DB are not set "
                            "(scripts/test.sh starts a cluster and sets them)";
        // The Id128 form is hex digits without braces or hyphens, so the first 20 of them, after
        // the prefix, make a name that can go into SQL unquoted and is unlikely to clash between
        // runs.
        m_schema = QStringLiteral("gvt_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        // The schema is created through an admin connection that has no schema set; the test's own
        // source then points at the new one.
        Database admin(pgSource(QString()));
        QSqlQuery q(admin.connection());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA ") + m_schema));
        m_source = pgSource(m_schema);
    }
    m_db = std::make_unique<Database>(m_source);
}

void EngineTest::TearDown()
{
    // The test's connection is closed before the schema is dropped, so the drop does not run while
    // that session still uses it.
    m_db.reset();
    // m_schema is set only on the PostgreSQL path, so SQLite runs skip this cleanup.
    if (!m_schema.isEmpty()) {
        Database admin(pgSource(QString()));
        QSqlQuery q(admin.connection());
        // This quiets the notices that CASCADE gives for each dropped object. Neither result is
        // checked, so a failed cleanup does not fail the test.
        q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        q.exec(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
    }
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace gv::db::test
