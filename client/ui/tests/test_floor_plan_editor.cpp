// "Configure Floor Plan": a map record, a picture browsed for and taken
// through the frame of "Get Floor Plan File", a door point chosen in "Select
// Door", dragged and stored, the save and the load through the
// "Compress/Expand" window, and the captions in another language.
#include "archive/widgets/CompressFormRunner.h"
#include "archive/widgets/TCompressForm.h"
#include "client/floorplan/FloorPlanEditor.h"
#include "client/ui/FloorPlanEditorWindow.h"
#include "client/ui/SavingNoteWindow.h"
#include "language/TTSLEngine.h"
#include "language/tests/LanguageFixture.h"
#include "language/widgets/WindowTranslator.h"

#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempDir.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

namespace gv::client {
namespace {

using namespace floorplan;

// A fixed server time, so the stored ldate and the cache stamp can be compared with this exact
// string.
struct StampClock final : IServerClock {
    std::optional<QString> serverTime() override { return QStringLiteral("20040309101500"); }
};

// A step of the dialog runner: "Browse .." picks the file.
gv::test::ScriptedDialogs::Step pickFile(const QString& path)
{
    // Checks that the file dialog offers only the BMP filter, then selects the path and accepts.
    return [path](QDialog& d) {
        auto& files = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(files.nameFilters(), QStringList { "BMP Files (*.BMP *.bmp)" });
        files.selectFile(path);
        return int(QDialog::Accepted);
    };
}

// A step that runs the "Compress/Expand" window as the program does.
int runCompressWindow(QDialog& d)
{
    // Checks the dialog's type, then runs it modally with exec so its compress or expand work
    // really happens; its result becomes the step's result.
    EXPECT_NE(dynamic_cast<archive::TCompressForm*>(&d), nullptr);
    return d.exec();
}

// Builds a mouse event at a local point with the mapped global position. Qt::LeftButton is the
// causing button and buttons is the held state. sendEvent delivers it at once, so positions can be
// checked right after.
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
        // Creates the tables, then two doors, FRONT and BACK, with the same bus, address and door
        // number, giving Select Door two rows.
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
    // The picture is larger than the frame, so moving the frame toward the right edge is clamped.
    QImage big(1000, 600, QImage::Format_RGB32);
    big.fill(qRgb(220, 220, 200));
    const QString bmp = folder.file("building.bmp");
    ASSERT_TRUE(big.save(bmp, "BMP"));

    // Has a .bmp name but text content, so the first Browse fails to load it.
    const QString notBitmap = folder.file("notes.bmp");
    folder.write("notes.bmp", "not a picture");

    MapStore store(db());
    gv::test::RecordingMessageBoxes boxes;
    gv::test::ScriptedDialogs dialogs;
    const ui::WindowContext context(boxes, QStringLiteral("Gardova Client"), dialogs);
    archive::CompressFormRunner compress(dialogs);
    // The cache works in the temp folder and reaches the Compress/Expand window through the same
    // dialog runner.
    PlanCache cache(store, folder.path(), compress);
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

    // "Browse ..": a file that is no picture, then the bitmap.
    dialogs.steps.push_back([&](QDialog& d) {
        auto& get = dynamic_cast<GetPlanFileDialog&>(d);
        auto* browse = get.findChild<QPushButton*>("Browse");
        browse->click();
        EXPECT_EQ(boxes.last().text, "Unable to open file (" + QDir::toNativeSeparators(notBitmap) + ")");
        // A failed load leaves the size at zero.
        EXPECT_EQ(get.sizeLabel()->text(), "W[000]:H[000]");
        browse->click();
        EXPECT_EQ(get.sizeLabel()->text(), "W[1000]:H[600]");
        get.moveFrame(QPoint(900, 20)); // held on the picture
        // The frame is held on the picture: its width of 782 can reach only to x = 1000 - 782 =
        // 218, while y = 20 is kept.
        EXPECT_EQ(get.frame(), QRect(218, 20, 782, 424));
        return int(QDialog::Accepted);
    });
    dialogs.steps.push_back(pickFile(notBitmap));
    dialogs.steps.push_back(pickFile(bmp));
    w.button("&Get Floor Plan File")->click();
    // The picture taken is the frame's 782 by 424 area.
    ASSERT_EQ(editor.picture().size(), QSize(782, 424));

    dialogs.steps.push_back([](QDialog& d) {
        auto& select = dynamic_cast<SelectDoorDialog&>(d);
        // Row 1 is selected. The door it names depends on the grid's order, so only a non-empty
        // name is checked.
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
    // x = 2000 lies past the picture's 782-pixel width, so the move is refused.
    mouse(w.planLabel(), QEvent::MouseMove, QPoint(2000, 70), Qt::LeftButton);
    EXPECT_EQ(w.pointIcon(0)->pos(), QPoint(150, 70));
    // The release stores the icon's position in the map's points.
    mouse(w.pointIcon(0), QEvent::MouseButtonRelease, QPoint(4, 4), Qt::NoButton);
    EXPECT_EQ(store.read("LEVEL2")->points.points[0].x, 150);
    EXPECT_EQ(store.read("LEVEL2")->points.points[0].y, 70);

    // The save compresses in the "Compress/Expand" window.
    boxes.answerNext(true);
    dialogs.steps.push_back(runCompressWindow);
    w.button("&Save This Floor Plan")->click();
    EXPECT_EQ(dialogs.opened.last(), "Compress/Expand");
    // ldate is the StampClock time; plan holds the compressed bytes.
    EXPECT_EQ(store.read("LEVEL2")->ldate, "20040309101500");
    EXPECT_FALSE(store.read("LEVEL2")->plan.isEmpty());
    gv::test::saveWindowShot(w, "configure_floor_plan.png");

    // Another client expands it in the window when the map is selected; a
    // window that does not complete shows no plan and keeps the stored one.
    gv::test::TempDir other;
    // A separate empty folder holds no cached file, so opening a window there must expand the plan
    // from the store.
    PlanCache otherCache(store, other.path(), compress);
    FloorPlanEditor otherEditor(store, otherCache, boxes, context.title());
    const QByteArray stored = store.read("LEVEL2")->plan;
    // No step is queued for this construction, so the window does not complete.
    FloorPlanEditorWindow cancelled(otherEditor, store, clock, context);
    EXPECT_EQ(dialogs.opened.last(), "Compress/Expand");
    EXPECT_TRUE(otherEditor.picture().isNull());
    EXPECT_EQ(store.read("LEVEL2")->plan, stored);
    dialogs.steps.push_back(runCompressWindow);
    // With the step queued, the expanded picture and point match those saved, and the cache
    // records the map's ldate as its stamp.
    FloorPlanEditorWindow expanded(otherEditor, store, clock, context);
    EXPECT_EQ(otherEditor.picture().size(), QSize(782, 424));
    EXPECT_EQ(expanded.pointIcon(0)->pos(), QPoint(150, 70));
    EXPECT_EQ(otherCache.stampOf("LEVEL2"), "20040309101500");
}

TEST_P(FloorPlanEditorTest, CaptionsFollowTheLanguageTable)
{
    lang::test::ProgramFolder folder;
    // Turns multi-language on. The table named LChinese supplies the translated captions checked
    // below.
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("LChinese",
        { { "Configure Floor Plan", "Grundrisse" }, { "&Save This Floor Plan", "Plan &speichern" },
            { "Browse ..", "Suchen .." }, { "Saving", "Speichern" }, { "Compress/Expand", "Packen" },
            { "Expanding", "Entpacke" } });
    lang::TTSLEngine engine(folder.path(), lang::ProgramKind::Client);
    lang::WindowTranslationFilter translation(engine);
    // The filter translates windows when they are shown; it is removed at the end so other tests
    // see the plain captions.
    qApp->installEventFilter(&translation);

    MapStore store(db());
    ASSERT_EQ(store.addMap("M1", "Plan"), "");
    QImage plan(500, 300, QImage::Format_RGB32);
    plan.fill(qRgb(200, 200, 200));
    StampClock clock;
    gv::test::TempDir saver;
    // Saved through a cache in another folder, so the editor's cache must expand the plan when the
    // window opens.
    ASSERT_EQ(PlanCache(store, saver.path()).save("M1", plan, clock), "");

    gv::test::RecordingMessageBoxes boxes;
    gv::test::ScriptedDialogs dialogs;
    const ui::WindowContext context(boxes, QStringLiteral("Gardova Client"), dialogs);
    archive::CompressFormRunner compress(dialogs, engine.translator());
    PlanCache cache(store, folder.path(), compress);
    FloorPlanEditor editor(store, cache, boxes, context.title());
    QString compressTitle, compressTop;
    // Runs the Compress/Expand window, then captures its translated title and top message after it
    // has finished.
    dialogs.steps.push_back([&](QDialog& d) {
        const int result = d.exec();
        compressTitle = d.windowTitle();
        compressTop = dynamic_cast<archive::TCompressForm&>(d).topMsg()->text();
        return result;
    });
    FloorPlanEditorWindow w(editor, store, clock, context);
    SavingNoteWindow note(&w);
    editor.setTranslator(engine.translator());
    editor.setSavingNote(&note);
    w.show();
    EXPECT_EQ(compressTitle, "Packen");
    // The top message begins with the translated "Expanding" and names both files.
    EXPECT_EQ(compressTop, "Entpacke FLRPLAN.BMP From _FLRPLAN.zlb to ");
    EXPECT_EQ(w.windowTitle(), "Grundrisse");
    EXPECT_EQ(w.button("&Save This Floor Plan")->text(), "Plan &speichern");

    QString browseText;
    dialogs.steps.push_back([&](QDialog& d) {
        // Showing the dialog triggers the filter; Rejected leaves the plan unchanged.
        d.show(); // translated when shown
        browseText = d.findChild<QPushButton*>("Browse")->text();
        d.hide();
        return int(QDialog::Rejected);
    });
    w.button("&Get Floor Plan File")->click();
    EXPECT_EQ(browseText, "Suchen ..");

    dialogs.steps.push_back([](QDialog& d) {
        dynamic_cast<SelectDoorDialog&>(d).grid()->setCurrentCell(0, 0);
        return int(QDialog::Accepted);
    });
    w.button("Add Door Point To This Floor Plan")->click();
    // Adding the point saves through the translated note. Afterwards the note is hidden and the
    // cache is no longer busy.
    EXPECT_EQ(note.textLabel()->text(), "Speichern 1");
    EXPECT_FALSE(note.isVisible());
    EXPECT_FALSE(cache.busy());
    gv::test::saveWindowShot(w, "configure_floor_plan_translated.png");
    qApp->removeEventFilter(&translation);
}

GV_ON_BOTH_ENGINES(FloorPlanEditorTest);

} // namespace
} // namespace gv::client
