// The main window's "Floor Plan" page: an alarm at a door shows the door's
// plan and makes its point blink; the acknowledgement redraws it still.
#include "client/floorplan/FloorPlanPage.h"
#include "client/ui/FloorPlanPanel.h"
#include "language/TTSLEngine.h"
#include "language/tests/LanguageFixture.h"

#include "common/db/Schema.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/TempDir.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QToolButton>

#include <set>

namespace gv::client {
namespace {

using namespace floorplan;

// A fixed server time for cache.save.
struct StampClock final : IServerClock {
    std::optional<QString> serverTime() override { return QStringLiteral("20261213101500"); }
};

// Builds a solid-colour image of the given size, standing in for a plan picture.
QImage plan(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

class FloorPlanPanelTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        // Tables are created only when the engine is not skipped.
        if (!IsSkipped())
            db::createMissingTables(db());
    }
};

TEST_P(FloorPlanPanelTest, AnAlarmAtADoorJumpsToItsPlanAndBlinks)
{
    gv::test::TempDir folder;
    MapStore store(db());
    PlanCache cache(store, folder.path());
    StampClock clock;
    ASSERT_EQ(store.addMap("GROUND", "Ground floor"), "");
    ASSERT_EQ(store.addMap("UPPER", "Upper floor"), "");
    ASSERT_EQ(cache.save("GROUND", plan(500, 300, qRgb(200, 200, 200)), clock), "");
    ASSERT_EQ(cache.save("UPPER", plan(600, 350, qRgb(180, 200, 230)), clock), "");
    MapRow upper = *store.read("UPPER");
    QString error;
    // Errors are ignored. FRONT becomes point 0 and BACK point 1 of UPPER.
    upper.points.addDoor("FRONT", &error);
    upper.points.addDoor("BACK", &error);
    ASSERT_TRUE(store.storePoints("UPPER", upper.description, upper.points));

    FloorPlanPage page(store, cache);
    FloorPlanPanel panel(page);
    std::set<QString> alarms;
    // The panel asks this predicate about each door, so the test switches alarms on and off by
    // editing the set.
    panel.setDoorInAlarm([&](const QString& door) { return alarms.count(door) > 0; });
    panel.resize(800, 500);
    panel.show();
    // The first map by id is shown. GROUND has no points, so icon 0 stays hidden.
    panel.refreshMaps();
    EXPECT_EQ(panel.mapList()->currentText(), "GROUND");
    EXPECT_FALSE(panel.blinking());
    EXPECT_FALSE(panel.pointIcon(0)->isVisible());

    // The navigator walks the maps in id order.
    panel.navigator(FloorPlanPage::Step::Next)->click();
    EXPECT_EQ(panel.mapList()->currentText(), "UPPER");
    // Next on the last map stays there.
    panel.navigator(FloorPlanPage::Step::Next)->click();
    EXPECT_EQ(panel.mapList()->currentText(), "UPPER");
    panel.navigator(FloorPlanPage::Step::First)->click();
    EXPECT_EQ(panel.mapList()->currentText(), "GROUND");

    alarms.insert("BACK");
    // The alarm switches to the map holding BACK. The plan label takes the picture's 600 by 350
    // size, and BACK, as point 1, appears at (100,20) with its name padded by a space on each
    // side.
    panel.alarmAt("BACK");
    EXPECT_EQ(panel.mapList()->currentText(), "UPPER");
    EXPECT_EQ(panel.planLabel()->size(), QSize(600, 350));
    ASSERT_TRUE(panel.pointIcon(1)->isVisible());
    EXPECT_EQ(panel.pointIcon(1)->pos(), QPoint(100, 20));
    EXPECT_EQ(panel.pointLabel(1)->text(), " BACK ");
    EXPECT_TRUE(panel.blinking());
    // Only doors in alarm alternate between frames 1 and 0 on a timer; each frame is waited for,
    // up to 5000 ms.
    ASSERT_TRUE(gv::test::waitFor([&] { return panel.frameOf(1) == 1; }, 5000));
    EXPECT_EQ(panel.frameOf(0), 0); // FRONT is not in alarm
    gv::test::saveWindowShot(panel, "floor_plan_alarm.png");
    ASSERT_TRUE(gv::test::waitFor([&] { return panel.frameOf(1) == 0; }, 5000));

    // The acknowledgement: the plan is drawn again, nothing blinks.
    alarms.clear();
    // With the set cleared, redraw stops the blinking and leaves frame 0.
    panel.redraw();
    EXPECT_FALSE(panel.blinking());
    EXPECT_EQ(panel.frameOf(1), 0);

    // Offline, an alarm leaves the shown plan alone.
    page.setOnline(false);
    panel.showMap("GROUND");
    alarms.insert("BACK");
    panel.alarmAt("BACK");
    EXPECT_EQ(panel.mapList()->currentText(), "GROUND");
    EXPECT_FALSE(panel.blinking());
}

// The page joins the main window after that was translated: it translates
// its own captions, also those it sets later.
TEST_P(FloorPlanPanelTest, CaptionsFollowTheLanguageTable)
{
    lang::test::ProgramFolder folder;
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("LChinese", { { "Map ID", "Plan-Nr." }, { "No Map Installed", "Kein Plan" } });
    lang::TTSLEngine engine(folder.path(), lang::ProgramKind::Client);
    // Confirms the engine found the table before the page is built.
    ASSERT_TRUE(engine.prepareWindow()); // the main window's translation found the table

    MapStore store(db());
    PlanCache cache(store, folder.path());
    FloorPlanPage page(store, cache);
    FloorPlanPanel panel(page);
    // Setting the translator after construction translates the captions already set, including the
    // no-plan placeholder.
    panel.setTranslator(engine.translator());
    EXPECT_EQ(panel.mapIdLabel()->text(), "Plan-Nr.");
    EXPECT_EQ(panel.planLabel()->text(), "Kein Plan");

    ASSERT_EQ(store.addMap("GROUND", "Ground floor"), "");
    StampClock clock;
    ASSERT_EQ(cache.save("GROUND", plan(300, 200, qRgb(200, 200, 200)), clock), "");
    panel.refreshMaps();
    // A shown picture clears the placeholder text. Once the plan is cleared from both the store
    // and the cache, the translated placeholder returns.
    EXPECT_TRUE(panel.planLabel()->text().isEmpty());
    store.clearPlan("GROUND");
    cache.forget("GROUND");
    panel.refreshMaps();
    EXPECT_EQ(panel.planLabel()->text(), "Kein Plan");
}

GV_ON_BOTH_ENGINES(FloorPlanPanelTest);

} // namespace
} // namespace gv::client
