// "Configure Floor Plan": a map record, a picture taken through the frame of
// "Get Floor Plan File", a door point chosen in "Select Door", dragged and
// stored, and the save.
#include "client/floorplan/FloorPlanEditor.h"
#include "client/ui/FloorPlanEditorWindow.h"

#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempDir.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

namespace gv::client {
namespace {

using namespace floorplan;

struct StampClock final : IServerClock {
    std::optional<QString> serverTime() override { return QStringLiteral("20040309101500"); }
};

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class FloorPlanEditorTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        db::Table doors(db(), QStringLiteral("CDOORCS"));
        doors.open();
        for (const char* name : { "FRONT", "BACK" }) {
            doors.insert();
            doors.setFieldText("T_NAME", QLatin1String(name));
            doors.setFieldText("T_DESC", QStringLiteral("Door ") + QLatin1String(name));
            doors.setFieldText("T_BUS", "00");
            doors.setFieldText("T_ADDR", "01");
            doors.setFieldText("T_DOORNO", "01");
            doors.post();
        }
    }
};

TEST_P(FloorPlanEditorTest, AMapItsPictureAndADraggedDoorPoint)
{
    gv::test::TempDir folder;
    QImage big(1000, 600, QImage::Format_RGB32);
    big.fill(qRgb(220, 220, 200));
    const QString bmp = folder.file("building.bmp");
    ASSERT_TRUE(big.save(bmp, "BMP"));

    MapStore store(db());
    PlanCache cache(store, folder.path());
    gv::test::RecordingMessageBoxes boxes;
    gv::test::ScriptedDialogs dialogs;
    const ui::WindowContext context(boxes, QStringLiteral("Gardova Client"), dialogs);
    FloorPlanEditor editor(store, cache, boxes, context.title());
    StampClock clock;
    FloorPlanEditorWindow w(editor, store, clock, context);
    w.show();

    // A blank id gets the message and the dialog again.
    dialogs.steps.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>("TagName")->setText("  ");
        return int(QDialog::Accepted);
    });
    dialogs.steps.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>("TagName")->setText("LEVEL2");
        d.findChild<QLineEdit*>("Description")->setText("Second floor");
        return int(QDialog::Accepted);
    });
    w.button("Add New &Floor Plan Record")->click();
    EXPECT_EQ(boxes.shown().at(0).text, "Can not leave blank in the TagName field !!");
    ASSERT_EQ(w.maps()->rowCount(), 1);
    EXPECT_EQ(w.maps()->item(0, 0)->text(), "LEVEL2");

    dialogs.steps.push_back([&](QDialog& d) {
        auto& get = dynamic_cast<GetPlanFileDialog&>(d);
        EXPECT_TRUE(get.loadFile(bmp));
        EXPECT_EQ(get.sizeLabel()->text(), "W[1000]:H[600]");
        get.moveFrame(QPoint(900, 20)); // held on the picture
        EXPECT_EQ(get.frame(), QRect(218, 20, 782, 424));
        return int(QDialog::Accepted);
    });
    w.button("&Get Floor Plan File")->click();
    ASSERT_EQ(editor.picture().size(), QSize(782, 424));

    dialogs.steps.push_back([](QDialog& d) {
        auto& select = dynamic_cast<SelectDoorDialog&>(d);
        select.grid()->setCurrentCell(1, 0);
        return int(QDialog::Accepted);
    });
    w.button("Add Door Point To This Floor Plan")->click();
    ASSERT_TRUE(w.pointIcon(0)->isVisible());
    const QString chosen = store.read("LEVEL2")->points.points[0].name;
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_EQ(w.pointIcon(0)->pos(), QPoint(50, 20));

    // Dragged by the icon: past the right edge the point stays where it was.
    mouse(w.pointIcon(0), QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton);
    mouse(w.pointIcon(0), QEvent::MouseMove, QPoint(104, 54), Qt::LeftButton);
    EXPECT_EQ(w.pointIcon(0)->pos(), QPoint(150, 70));
    mouse(w.planLabel(), QEvent::MouseMove, QPoint(2000, 70), Qt::LeftButton);
    EXPECT_EQ(w.pointIcon(0)->pos(), QPoint(150, 70));
    mouse(w.pointIcon(0), QEvent::MouseButtonRelease, QPoint(4, 4), Qt::NoButton);
    EXPECT_EQ(store.read("LEVEL2")->points.points[0].x, 150);
    EXPECT_EQ(store.read("LEVEL2")->points.points[0].y, 70);

    boxes.answerNext(true);
    w.button("&Save This Floor Plan")->click();
    EXPECT_EQ(store.read("LEVEL2")->ldate, "20040309101500");
    EXPECT_FALSE(store.read("LEVEL2")->plan.isEmpty());
    gv::test::saveWindowShot(w, "configure_floor_plan.png");
}

GV_ON_BOTH_ENGINES(FloorPlanEditorTest);

} // namespace
} // namespace gv::client
