// Floor zones, floor access levels and the level pickers over the rules of
// config/.
#include "client/ui/AccessLevelWindow.h"
#include "client/ui/FloorAccessWindow.h"
#include "client/ui/FloorZoneWindow.h"
#include "client/ui/TimeZoneWindow.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "config/TimeSetCache.h"
#include "config/tests/LevelFixture.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

namespace gv::client {
namespace {

class FloorWindowTest : public config::test::LevelTest {
protected:
    // Builds the context every window under test gets: the fixture's recording message boxes, the
    // caption used on those boxes, and the scripted dialogs. Each modal dialog a window opens is
    // then handled by the next queued step instead of waiting for a user.
    ui::WindowContext context() { return ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs); }

    // Scans column 0 from the top and returns the first row whose trimmed text equals code, or -1
    // if no row matches. The text is trimmed because stored codes can carry trailing padding, as
    // in the "[05 ] already exist" message the schedule tests expect.
    static int rowOf(QAbstractItemModel* m, const QString& code)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString().trimmed() == code)
                return r;
        return -1;
    }

    // Each entry in steps receives the dialog that was opened and returns its result code. The
    // titles of the opened dialogs collect in opened, which the tests clear before each phase they
    // check.
    gv::test::ScriptedDialogs dialogs;
};

TEST_P(FloorWindowTest, FloorZoneDialogRefusesABackwardRangeAndComesBack)
{
    FloorZoneWindow w(*module, context(), sendData);
    // First pass of the add dialog. It checks the defaults (number 2 and a from list of 100
    // entries), then enters the backward range 05 to 03 and accepts. The window must refuse this
    // range and open the dialog a second time.
    dialogs.steps.push_back([](QDialog& d) {
        auto& z = dynamic_cast<FloorZoneDialog&>(d);
        EXPECT_EQ(z.numberBox()->value(), 2);
        EXPECT_EQ(z.fromBox(0)->count(), 100);
        z.numberBox()->setValue(5);
        z.descriptionEdit()->setText("Lobby");
        z.fromBox(0)->setCurrentText("05");
        z.toBox(0)->setCurrentText("03");
        return int(QDialog::Accepted);
    });
    // The second opening still shows the refused "03", so what was typed is not reset. Raising the
    // end to 05 makes the range valid, and the screenshot records the dialog in that state.
    dialogs.steps.push_back([](QDialog& d) {
        auto& z = dynamic_cast<FloorZoneDialog&>(d);
        EXPECT_EQ(z.toBox(0)->currentText(), "03");  // as typed
        z.toBox(0)->setCurrentText("05");
        EXPECT_TRUE(gv::test::saveWindowShot(z, QStringLiteral("gvclient-floor-zone-dialog.png")));
        return int(QDialog::Accepted);
    });
    // Queues a Yes for the send question that follows a successful add. The range refusal is only
    // a notice, so it does not use up this answer.
    boxes.answerNext(true);
    w.window().addRow();
    EXPECT_EQ(dialogs.opened, QStringList(2, "Add Floor Zone List"));
    // The boxes must appear in this order: the range refusal from the first pass, then the
    // add-and-send question.
    EXPECT_EQ(boxTexts(), (QStringList{config::TFloorZones::RangeText, config::TFloorZones::AddSendText}));
    ui::TableModel& m = w.window().model();
    ASSERT_GE(w.window().currentRow(), 0);
    EXPECT_EQ(m.text(w.window().currentRow(), "T_NAME").trimmed(), "05");
    EXPECT_EQ(m.text(w.window().currentRow(), "Range1"), "05 to 05");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // Takes the six characters starting at offset 16 of the first sent line. With zone 05 and
    // range 05 to 05, every two-digit field there reads 05, which gives "050505".
    EXPECT_EQ(sendData.jobs[0].lines.value(0).mid(16, 6), "050505");

    // Modify: the number is fixed and the lists stand at the stored floors.
    dialogs.opened.clear();
    // Modify opens the same dialog with the number locked and the lists already set to the stored
    // floors. Only the second range's end is changed here.
    dialogs.steps.push_back([](QDialog& d) {
        auto& z = dynamic_cast<FloorZoneDialog&>(d);
        EXPECT_FALSE(z.numberBox()->isEnabled());
        EXPECT_EQ(z.fromBox(0)->currentText(), "05");
        z.toBox(1)->setCurrentText("20");
        return int(QDialog::Accepted);
    });
    w.window().modifyRow();
    EXPECT_EQ(dialogs.opened, QStringList{"Modify Floor Zone List"});
    // The second range's start was never touched, so it keeps 00. The row therefore shows "00 to
    // 20".
    EXPECT_EQ(m.text(w.window().currentRow(), "Range2"), "00 to 20");
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-floor-zones.png")));

    // The seeded rows open no dialog.
    dialogs.opened.clear();
    // The row "01" comes from the fixture's seeding. Modifying it only shows FixedChangeText and
    // opens no dialog.
    w.window().setCurrentRow(rowOf(&m, "01"));
    w.window().modifyRow();
    EXPECT_EQ(boxes.last().text, config::TFloorZones::FixedChangeText);
    EXPECT_TRUE(dialogs.opened.isEmpty());
}

TEST_P(FloorWindowTest, FloorAccessPanelTakesTheZonePicked)
{
    // Adds zone 07 with one range, so that the zone picker has a code other than 00 to choose.
    addRow(ClientTable::FloorZone, {{"T_NAME", "07"}, {"T_DESC", "Upper"}, {"START01", "10"}, {"END01", "20"}});
    FloorAccessWindow w(*module, context(), sendData);
    dialogs.steps.push_back([](QDialog& d) {
        auto& a = dynamic_cast<AccessLevelDialog&>(d);
        a.numberBox()->setValue(3);
        a.descriptionEdit()->setText("Upper floors");
        return int(QDialog::Accepted);
    });
    w.window().addRow();
    EXPECT_EQ(w.window().model().text(w.window().currentRow(), "T_NAME").trimmed(), "03");
    // The new level's panel grid lists two lift panels, and row 1 is LIFT-4. Column 5 of that row
    // is the one the picker updates.
    ASSERT_EQ(w.panelGrid()->rowCount(), 2);
    EXPECT_EQ(w.panelGrid()->item(1, 1)->text(), "LIFT-4");

    // The zone picker opens on the row's current zone 00. The step selects the row for 07 and
    // accepts.
    dialogs.steps.push_back([](QDialog& d) {
        auto& p = dynamic_cast<SelectFloorZoneWindow&>(d);
        EXPECT_EQ(p.selectedCode(), "00");
        p.grid()->selectRow(rowOf(p.grid()->model(), "07"));
        p.accept();
        return int(QDialog::Accepted);
    });
    boxes.answerNext(true);
    w.changePanel(1);
    // The grid shows the zone without its leading zero: 07 appears as "7".
    EXPECT_EQ(w.panelGrid()->item(1, 5)->text(), "7");
    db::Table& t = module->table(ClientTable::FloorAccess);
    ASSERT_TRUE(t.findKey({"03"}));
    EXPECT_EQ(t.fieldText("C0102"), "00070000");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // The sent line is the panel name padded to 12 characters, then "0102", the level code "03",
    // and the same eight characters now stored in C0102.
    EXPECT_EQ(sendData.jobs[0].lines, QStringList{"LIFT        0102" "03" "00070000"});
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-floor-access.png")));

    // Only the description changes, and nothing is sent.
    dialogs.steps.push_back([](QDialog& d) {
        // Modifying a floor access level opens only a text input for the description. The row's
        // zones are left untouched and no send job is added.
        dynamic_cast<QInputDialog&>(d).setTextValue("Roof");
        return int(QDialog::Accepted);
    });
    w.window().modifyRow();
    ASSERT_TRUE(t.findKey({"03"}));
    EXPECT_EQ(t.fieldText("T_DESC").trimmed(), "Roof");
    EXPECT_EQ(sendData.jobs.size(), 1u);
}

TEST_P(FloorWindowTest, PickersOpenOnTheCodeAndChangeNothing)
{
    // Access level 05 stores "00000007" in C0102. The door grid shows that 07 as the time zone of
    // one door.
    addRow(ClientTable::Access, {{"T_NAME", "05"}, {"T_DESC", "Office"}, {"C0102", "000000" "07"}});
    addRow(ClientTable::TimeZone, {{"T_NAME", "07"}, {"T_DESC", "Night"}});
    config::TTimeSetCache cache(*module);
    // Opens the accessibility picker positioned on code 05. The door grid below it describes
    // whichever level is currently selected.
    auto access = makeSelectAccessibilityWindow(*module, context(), cache, "05");
    EXPECT_EQ(access->windowTitle(), "Select Accessibility");
    EXPECT_EQ(access->selectedCode(), "05");
    ASSERT_EQ(access->doorGrid()->rowCount(), 6);
    // Step for the time-zone picker that showDoor opens. It only checks that the picker opens on
    // the door's zone 07, then closes it.
    dialogs.steps.push_back([](QDialog& d) {
        auto& z = dynamic_cast<SelectTimeZoneWindow&>(d);
        EXPECT_EQ(z.selectedCode(), "07");
        return int(QDialog::Accepted);
    });
    // Finds the grid row of LIFT-3 by its name in column 1. If that name is missing, lift3 stays
    // -1.
    int lift3 = -1;
    for (int r = 0; r < access->doorGrid()->rowCount(); ++r)
        if (access->doorGrid()->item(r, 1)->text() == u"LIFT-3")
            lift3 = r;
    EXPECT_EQ(access->doorGrid()->item(lift3, 5)->text(), "7");
    access->showDoor(lift3);
    EXPECT_EQ(dialogs.opened, QStringList{"Select Time Zone"});
    // Selecting level 01 refreshes the door grid to that level's zones, so row 0 then shows "1".
    access->grid()->selectRow(rowOf(access->grid()->model(), "01"));
    EXPECT_EQ(access->doorGrid()->item(0, 5)->text(), "1");
    access->accept();
    // Accepting leaves the access table's current record on the chosen code 01. This is what
    // callers read back.
    EXPECT_EQ(module->table(ClientTable::Access).fieldText("T_NAME").trimmed(), "01");
    EXPECT_TRUE(gv::test::saveWindowShot(*access, QStringLiteral("gvclient-select-accessibility.png")));

    // The floor-access picker works the same way: two door rows, and showDoor opens the floor-zone
    // picker rather than the time-zone picker.
    auto floor = makeFloorAccessPicker(*module, context(), "01");
    EXPECT_EQ(floor->windowTitle(), "Floor Access");
    EXPECT_EQ(floor->selectedCode(), "01");
    ASSERT_EQ(floor->doorGrid()->rowCount(), 2);
    EXPECT_EQ(floor->doorGrid()->item(0, 5)->text(), "1");
    dialogs.opened.clear();
    floor->showDoor(0);
    EXPECT_EQ(dialogs.opened, QStringList{"Select Floor Zone"});
    ASSERT_TRUE(module->table(ClientTable::FloorAccess).findKey({"01"}));
    // Browsing never writes anything: C0102 of level 01 keeps its stored value, and no send job
    // was created.
    EXPECT_EQ(module->table(ClientTable::FloorAccess).fieldText("C0102"), "01010101");
    EXPECT_TRUE(sendData.jobs.empty());
}

// Instantiates every TEST_P of this fixture once for each database engine.
GV_ON_BOTH_ENGINES(FloorWindowTest);

}  // namespace
}  // namespace gv::client
