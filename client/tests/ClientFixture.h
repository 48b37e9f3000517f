/*
 * Gives each client data module test a temporary program folder and the engine's database, with
 * the shared tables created and the seed rows added. On top of these it sets up a TGardovaDB
 * connected to that database, with recording message boxes, a fixed fake clock and a notifier that
 * keeps every table-changed notice in order.
 */
#pragma once

#include "client/GardovaDB.h"
#include "client/TableChangeNotifier.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/FakeClock.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <memory>

namespace gv::client::test {

// Every table-changed notice, in order.
class RecordingNotifier final : public ITableChangeNotifier {
public:
    void tableChanged(const QString& tableName) override { names << tableName; }
    QStringList names;
};

// A data module in a fresh program folder on each engine's database, with
// the shared tables and seed rows the server would have made.
class GardovaDBTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        // With the engine unavailable the test is skipped and module stays null.
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        db::seedEmptyTables(db());
        module = std::make_unique<TGardovaDB>(programFolder.path(), boxes, clock);
        ASSERT_TRUE(module->connect(source()));
        module->setNotifier(&notifier);
    }

    void TearDown() override
    {
        // The module is destroyed before the engine fixture tears down the database it is
        // connected to.
        module.reset();
        db::test::EngineTest::TearDown();
    }

    void addRow(ClientTable id, const std::vector<std::pair<QString, QString>>& values)
    {
        // One whole row is written per call: insert, set each column as text, then post. Post is
        // where the module would report the change to notifier.
        db::Table& t = module->table(id);
        t.insert();
        for (const auto& [col, v] : values)
            t.setFieldText(col, v);
        t.post();
    }

    gv::test::TempDir programFolder;
    gv::test::RecordingMessageBoxes boxes;
    // Fixed at 2004-03-09 08:15:07, so any time the module stamps is known in advance.
    gv::test::FakeClock clock{QDateTime(QDate(2004, 3, 9), QTime(8, 15, 7))};
    RecordingNotifier notifier;
    std::unique_ptr<TGardovaDB> module;
};

}  // namespace gv::client::test
