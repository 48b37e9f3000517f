/*
 * Gives engine-parameterised server tests a database whose tables are created and seeded, with
 * helpers to add one row and to count rows.
 */
#pragma once

#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"
#include "testsupport/EngineFixture.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace gv::server::test {

// A seeded shared database on each engine.
class ServerDbTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        // When the base SetUp has skipped the test, no table is created or seeded.
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        db::seedEmptyTables(db());
    }

    // Each pair sets one column as text on a fresh row, and the row is stored only by post, after
    // every column is set.
    void insertRow(const char* table, std::initializer_list<std::pair<const char*, QString>> values)
    {
        db::Table t(db(), QLatin1String(table));
        t.open();
        t.insert();
        for (const auto& [col, value] : values)
            t.setFieldText(QLatin1String(col), value);
        t.post();
    }

    int rowCount(const char* table)
    {
        db::Table t(db(), QLatin1String(table));
        t.open();
        return t.recordCount();
    }
};

}  // namespace gv::server::test
