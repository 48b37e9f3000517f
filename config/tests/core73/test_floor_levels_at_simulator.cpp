// Floor zones and floor access levels changed through the editors' rules,
// sent through the send-data run over a real server core: only the lift
// controller keeps them.
#include "config/FloorAccess.h"
#include "config/FloorZones.h"
#include "download/tests/core/ClientOverCore.h"

namespace gv::config {
namespace {

using core::test::waitFor;

// A site with a lift controller beside the others.
class FloorLevelsAtSimulator : public download::test::ClientOverCore {
protected:
    // The constructor runs before gtest's SetUp, so the site's controller list already holds the
    // lift controller by then.
    FloorLevelsAtSimulator()
    {
        site.controllers.push_back({0, 2, QStringLiteral("A"), sample::SampleLink::Serial, QStringLiteral("Lift"), 8});
    }

    QString storedLine(int unit, const QString& start)
    {
        // Reads the stored lines of the controller at bus 0 with the given unit.
        const QStringList lines = sim.execute(QStringLiteral("received 0 %1 stored").arg(unit)).split(u'\n');
        for (const QString& l : lines)
            if (l.startsWith(start))
                return l;
        return {};
    }
};

TEST_F(FloorLevelsAtSimulator, ZonesAndPanelsReachTheLiftControllerOnly)
{
    TFloorZones zones(*module, clientBoxes, *sendData);
    FloorZoneInput zone;
    zone.code = QStringLiteral("5");
    // Only the first from/to pair is set; the other five stay 00-00 in the stored line.
    zone.from[0] = QStringLiteral("03");
    zone.to[0] = QStringLiteral("07");
    clientBoxes.answerNext(true);
    ASSERT_TRUE(zones.add(zone));
    QString kept;
    // Polls until the lift controller (unit 2) reports the zone line.
    EXPECT_TRUE(waitFor([&] {
        kept = storedLine(2, QStringLiteral("floorzone 05 "));
        return !kept.isEmpty();
    }));
    EXPECT_EQ(kept, QStringLiteral("floorzone 05 03-07 00-00 00-00 00-00 00-00 00-00"));


    TFloorAccess access(*module, clientBoxes, *sendData);
    ASSERT_TRUE(access.add(3, QStringLiteral("Upper")));
    const std::vector<LevelDoorRow> panels = access.panelRows(QStringLiteral("03"));
    // The lift controller has two panel rows here, and the second is door 4.
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[1].doorNo, 4);
    clientBoxes.answerNext(true);
    // Zone 5 on panel door 4 is stored as "panels 00 05".
    ASSERT_TRUE(access.setPanelZone(QStringLiteral("03"), panels[1], 5));
    EXPECT_TRUE(waitFor([&] {
        kept = storedLine(2, QStringLiteral("flooraccess 03 "));
        return !kept.isEmpty();
    }));
    EXPECT_EQ(kept, QStringLiteral("flooraccess 03 panels 00 05 rest 0000"));

    // Deleted: the zone's line of zeros replaces it.
    clientBoxes.answerNext(true);
    // Removing the zone sends its line as all zeros in place of the old ranges.
    ASSERT_TRUE(zones.remove(QStringLiteral("05")));
    // Both ends of the line are checked, so the first range and the last two ranges all read
    // 00-00.
    EXPECT_TRUE(waitFor([&] {
        return storedLine(2, QStringLiteral("floorzone 05 ")).endsWith(QStringLiteral("00-00 00-00"))
               && storedLine(2, QStringLiteral("floorzone 05 ")).startsWith(QStringLiteral("floorzone 05 00-00"));
    })) << storedLine(2, QStringLiteral("floorzone 05 ")).toStdString();

    // The controller at unit 1 keeps no floor lines at all.
    EXPECT_TRUE(storedLine(1, QStringLiteral("floorzone")).isEmpty());
    EXPECT_TRUE(storedLine(1, QStringLiteral("flooraccess")).isEmpty());
    EXPECT_EQ(sendData->failures, 0);
}

}  // namespace
}  // namespace gv::config
