// Lift flags from the controller table as the database holds it.
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "download/ControllerRows.h"
#include "download/SendData.h"
#include "download/tests/FakeSendChannel.h"
#include "testsupport/EngineFixture.h"

namespace gv::download::test {
namespace {

// Parameterized fixture over the database engine; the instantiation at the end of the file runs
// the test for each engine.
class ControllerRowsTest : public db::test::EngineTest {};

TEST_P(ControllerRowsTest, LiftFlagsComeFromTheStoredRows)
{
    // The controller table has to exist before the inserts below can run.
    db::createMissingTables(db());
    // The physical table name comes from the source's mapping of CCONTCS, so the rows land where
    // readControllerRows looks for them.
    db::Query q(db(), QStringLiteral("INSERT INTO %1 (T_NAME, T_BUSNO, T_ADDR, T_TYPE) VALUES (?, ?, ?, ?)")
                          .arg(source().tableName(QStringLiteral("CCONTCS"))));
    // Model A at bus 1, address 2 is the lift; the model 9 row and the model A row at address 16
    // must not yield lift flags.
    const char* rows[][4] = {{"Lift", "1", "2", "A"}, {"Door", "0", "4", "9"}, {"Far", "0", "16", "A"}};
    for (const auto& r : rows) {
        for (int i = 0; i < 4; ++i)
            q.bind(i, QString::fromLatin1(r[i]));
        q.execute();
    }
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    TSendData run(channel, clock);
    // The flags are built from what the database returns, not from a hand-made list.
    run.setControllerRows([&] { return readControllerRows(source()); });
    run.run({SendOp::CardFloorAccess, 1, 2, {"12345603"}, {}});
    // Only the lift at 1-2 receives the card floor access line.
    EXPECT_EQ(channel.log, QStringList{"1-2 h0 12345603"});
    EXPECT_FALSE(run.liftFlags().isLift(0, 4));
    // Address 16 must not wrap round to unit 0.
    EXPECT_FALSE(run.liftFlags().isLift(0, 0));
}

GV_ON_BOTH_ENGINES(ControllerRowsTest);

}  // namespace
}  // namespace gv::download::test
