// The "Floor Plan" page bound to the live monitor over a server core with the
// simulator: a door alarm shows the door's plan and blinks its point until
// the acknowledgement.
#include "MonitorCoreFixture.h"

#include "client/MainMenu.h"
#include "client/floorplan/FloorPlanPage.h"
#include "client/ui/ClientMainWindow.h"
#include "client/ui/FloorPlanPanel.h"
#include "client/ui/LiveMonitor.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>

namespace gv::client::test {
namespace {

using namespace floorplan;

// A plain picture of one colour, enough to stand as a plan image.
QImage plan(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The window context sends message boxes to clientBoxes and dialogs to the scripted steps, so the
// popup opened by a double click is recorded rather than shown.
class FloorPlanLive : public MonitorCoreFixture {
protected:
    TWindowCatalogue catalogue;
    gv::test::ScriptedDialogs dialogs;
    ui::WindowContext context { clientBoxes, QStringLiteral("Gardova Client"), dialogs };
};

TEST_F(FloorPlanLive, ADoorAlarmShowsItsPlanAndBlinksUntilAcknowledged)
{
    start();
    ClientMainWindow window(catalogue, clientBoxes);
    LinkDoorSendData send(*linkA);
    TDoorCommands doorCommands(send, *tables);
    TOnlinePhoto photo(*tables, dir.path());
    LiveMonitor live(window, *monitor, *tables, doorCommands, photo, catalogue, context, dir.path());
    window.setLoggedIn(true);
    live.start();

    // "C6" at reader 9 of bus 1 unit 3 is an alarm at door 5.
    QString doorName;
    // Looks up the trimmed name of door 05 on bus 01, unit 03, so a plan point can be bound to it.
    for (const DoorListEntry& d : tables->doorList())
        if (d.bus == u"01" && d.addr == u"03" && d.doorNo == u"05")
            doorName = d.name.trimmed();
    ASSERT_FALSE(doorName.isEmpty());

    MapStore store(module->database());
    PlanCache cache(store, dir.path());
    LinkServerClock clock(*linkA); // "SQ1" to the core
    // An empty string from addMap and save means success.
    ASSERT_EQ(store.addMap("LOBBY", "Lobby"), "");
    ASSERT_EQ(store.addMap("TOWER", "Tower floor 3"), "");
    ASSERT_EQ(cache.save("LOBBY", plan(700, 400, qRgb(210, 210, 210)), clock), "");
    ASSERT_EQ(cache.save("TOWER", plan(700, 400, qRgb(200, 220, 240)), clock), "");
    // Saving a picture stamps the map's date from the server clock; only its length, 14
    // characters, is checked.
    EXPECT_EQ(store.read("TOWER")->ldate.size(), 14);
    MapRow tower = *store.read("TOWER");
    QString error;
    // addDoor returns the new point's index, 0 for the first point on the map.
    ASSERT_EQ(tower.points.addDoor(doorName, &error), 0) << error.toStdString();
    ASSERT_TRUE(store.storePoints("TOWER", tower.description, tower.points));

    FloorPlanPage page(store, cache);
    FloorPlanPanel panel(page);
    window.pages()->addTab(&panel, QStringLiteral("Floor Plan"));
    live.setFloorPlan(&panel);
    panel.refreshMaps();
    window.pages()->setCurrentWidget(&panel);
    window.resize(1200, 700);
    window.show();
    // Before the alarm the panel shows LOBBY, not the map that holds the door.
    EXPECT_EQ(panel.mapList()->currentText(), "LOBBY");

    // After the event, the drain loop waits until the alarm is pending and the panel has switched
    // by itself to TOWER, the map holding the door's point.
    ASSERT_EQ(sim.execute(QStringLiteral("event 1 3 36 09")), u"ok");
    ASSERT_TRUE(gv::test::waitFor([&] {
        live.drainTick();
        return monitor->alarmPending() && panel.mapList()->currentText() == u"TOWER";
    }));
    EXPECT_TRUE(panel.pointIcon(0)->isVisible());
    EXPECT_TRUE(panel.blinking());
    // Waits up to 5 s for the blinking point to reach frame 1.
    ASSERT_TRUE(gv::test::waitFor([&] { return panel.frameOf(0) == 1; }, 5000));
    EXPECT_TRUE(gv::test::saveWindowShot(window, QStringLiteral("gvclient-floor-plan-alarm.png")));

    // After the acknowledgement has been drained, blinking stops and the point returns to frame 0,
    // but the panel stays on TOWER.
    window.toolAction(QStringLiteral("[F8] Acknowledge Alarm"))->trigger();
    ASSERT_TRUE(gv::test::waitFor([&] {
        live.drainTick();
        return !monitor->alarmPending();
    }));
    EXPECT_FALSE(panel.blinking());
    EXPECT_EQ(panel.frameOf(0), 0);
    EXPECT_EQ(panel.mapList()->currentText(), "TOWER");

    // A double click on the point opens its door's pop-up; a point whose
    // door is gone says so.
    const auto doubleClick = [&](int point) {
        // A double click at (4, 4) inside the point's icon, sent straight to the icon widget.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(4, 4), panel.pointIcon(point)->mapToGlobal(QPointF(4, 4)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel.pointIcon(point), &e);
    };
    doubleClick(0);
    ASSERT_EQ(dialogs.opened.size(), 1);
    EXPECT_TRUE(dialogs.opened.front().contains(doorName)) << dialogs.opened.front().toStdString();
    // A second point, index 1, is bound to a name that no door has.
    ASSERT_EQ(tower.points.addDoor("GONE", &error), 1);
    ASSERT_TRUE(store.storePoints("TOWER", tower.description, tower.points, 1));
    panel.showMap("TOWER");
    doubleClick(1);
    // The count stays at 1: the missing door gets a message box and no popup.
    EXPECT_EQ(dialogs.opened.size(), 1);
    EXPECT_EQ(clientBoxes.last().text, "Door Not Found!!");
}

} // namespace
} // namespace gv::client::test
