#pragma once

#include "common/db/Database.h"
#include "common/db/DataSource.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gv::db::test {

// Reads GV_TEST_PG_*; false when PostgreSQL is not configured.
bool pgConfigured();
// A data source for a fresh, private database: a temporary SQLite file, or a
// new PostgreSQL schema (dropped again by the fixture).
DataSource pgSource(const QString& schema);

// Runs a test on each engine. Every test gets its own empty database.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    Database& db() { return *m_db; }
    DataSource source() const { return m_source; }
    // A second connection to the same database (as another program would open).
    std::unique_ptr<Database> reconnect() const { return std::make_unique<Database>(m_source); }
    QString folder() const { return m_dir.path(); }

private:
    gv::test::TempDir m_dir;
    DataSource m_source;
    QString m_schema;
    std::unique_ptr<Database> m_db;
};

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

#define GV_ON_BOTH_ENGINES(Fixture)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                               \
                             ::testing::Values(::gv::db::Engine::SQLite, ::gv::db::Engine::PostgreSQL),      \
                             ::gv::db::test::engineName)

}  // namespace gv::db::test
