/*
 * Exercises the attendance editing windows over the import fixture's module, with every dialog
 * answered by ScriptedDialogs steps in the order the dialogs open. The tests cover the shift list
 * in edit and pick modes, the leave list and its refusal of a duplicate, the auto-import window's
 * schedule, timers and imports, and the leave report's selection and empty-result notice. A step
 * may queue further steps while its dialog is running, so a dialog opened from inside another,
 * such as the time picker or the card picker, finds its answer waiting.
 */
#include "client/import/tests/ImportFixture.h"
#include "client/ui/AutoImportWindow.h"
#include "client/ui/LeaveWindows.h"
#include "client/ui/ShiftWindows.h"
#include "common/IniFile.h"
#include "common/db/Query.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/PickDialog.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace gv::client {
namespace {

using gv::attendance::DayKind;

class AttendanceEditorWindows : public import::test::ImportTest {
protected:
    // The caption passed here is the title of the plain prompts, which is why "Gardova Client"
    // shows up first among the opened titles.
    ui::WindowContext context() { return ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs); }
    gv::test::ScriptedDialogs dialogs;
};

TEST_P(AttendanceEditorWindows, ShiftListAddsAShiftThroughItsEditorAndItsPanelFollowsTheRow)
{
    module->openTable(ClientTable::Shift);
    ShiftListWindow list(*module, context(), ShiftListWindow::Mode::Edit);
    ui::ListEditorWindow& w = list.window();
    EXPECT_EQ(w.windowTitle(), "Working Shift Hours");
    // Before the add, the panel shows the existing shift's Monday times and its grace for the
    // current row.
    EXPECT_EQ(list.panelTexts(DayKind::Mon), (QStringList{"08:30", "17:00", "08:30"}));
    EXPECT_EQ(list.panelGrace(), "15");

    // The first step names the new shift, and the second fills its editor. The time-dialog step is
    // pushed before the Monday button is clicked, so that dialog finds its answer.
    dialogs.steps = {
        [](QDialog& d) {
            dynamic_cast<QInputDialog&>(d).setTextValue("NIGHT");
            return int(QDialog::Accepted);
        },
        [this](QDialog& d) {
            auto& e = dynamic_cast<ShiftEditorDialog&>(d);
            EXPECT_EQ(e.dayButton(DayKind::Mon)->text(), "08:30 to 18:00");
            dialogs.steps.push_back([](QDialog& t) {
                auto& time = dynamic_cast<TimeDialog&>(t);
                time.startEdit()->setTime(QTime(22, 0));
                time.endEdit()->setTime(QTime(23, 45));
                return int(QDialog::Accepted);
            });
            e.dayButton(DayKind::Mon)->click();
            EXPECT_EQ(e.dayButton(DayKind::Mon)->text(), "22:00 to 23:45");
            e.description()->setText("Night shift");
            e.grace()->setValue(5);
            return int(QDialog::Accepted);
        },
    };
    w.addRow();
    // Titles are recorded in opening order, and the time dialog opens from inside the editor.
    EXPECT_EQ(dialogs.opened, (QStringList{"Gardova Client", "Edit Working Shift Hours", "Time Interval"}));
    EXPECT_EQ(list.panelTexts(DayKind::Mon), (QStringList{"22:00", "23:45", "00:00"}));
    // After the add, the panel follows the new current row, and its grace shows two digits ("05").
    EXPECT_EQ(list.panelGrace(), "05");
    EXPECT_EQ(w.model().text(w.currentRow(), "T_NAME"), "NIGHT");
    EXPECT_TRUE(gv::test::saveWindowShot(w, "gvclient-working-shift-hours.png"));

    // As a picker: no editing buttons; a double-click chooses the row.
    ShiftListWindow pick(*module, context(), ShiftListWindow::Mode::Pick);
    // Pick mode has no Add button. modifyRow there chooses the positioned row instead of opening
    // an editor.
    EXPECT_FALSE(pick.window().button("&Add"));
    pick.positionOn("NIGHT");
    pick.window().modifyRow();
    EXPECT_EQ(pick.chosen(), "NIGHT");
}

TEST_P(AttendanceEditorWindows, LeaveListAddsARecordWithThePickersAndRefusesItTwice)
{
    addCard("100100", "S100");
    module->openTable(ClientTable::LeaveType);
    addRow(ClientTable::LeaveType, {{"T_NAME", "AL"}, {"T_DESC", "Annual"}});
    LeaveListWindow list(*module, context(), clock);
    // fill is reused for both attempts. It pushes the card-picker step to the front of the queue,
    // so that step answers the picker the button opens next.
    const auto fill = [this](QDialog& d) {
        auto& e = dynamic_cast<LeaveEditorDialog&>(d);
        // The date starts at the clock's day, and the latest allowed date is 31/12/2099.
        EXPECT_EQ(e.dateEdit()->date(), QDate(2004, 3, 9));
        EXPECT_EQ(e.dateEdit()->maximumDate(), QDate(2099, 12, 31));
        dialogs.steps.push_front([](QDialog& p) {
            auto& picker = dynamic_cast<ui::PickDialog&>(p);
            picker.positionOn({"100100"});
            return int(QDialog::Accepted);
        });
        e.cardButton()->click();
        e.full()->setCurrentText("Half Day");
        return int(QDialog::Accepted);
    };
    dialogs.steps = {fill};
    list.window().addRow();
    EXPECT_EQ(dialogs.opened, (QStringList{"Add Leave Record To List", "Select Card"}));
    // The record is read back by card and day. Its name is taken from the card user that addCard
    // added for that card.
    const auto stored = list.rules().read("100100", QDate(2004, 3, 9));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Name S100");
    EXPECT_EQ(stored->type, "AL");
    EXPECT_EQ(stored->full, "Half Day");
    EXPECT_EQ(list.window().model().rowCount(), 1);

    // The same card and day again: refused, and the editor opens again.
    dialogs.opened.clear();
    // The same card and day are refused with a notice, and the editor opens again, which is the
    // third opened title.
    dialogs.steps = {fill};
    list.window().addRow();
    EXPECT_EQ(dialogs.opened, (QStringList{"Add Leave Record To List", "Select Card", "Add Leave Record To List"}));
    EXPECT_EQ(boxes.last().text, "This record already exist in the list!");
    EXPECT_TRUE(gv::test::saveWindowShot(list.window(), "gvclient-view-leave-list.png"));
}

TEST_P(AttendanceEditorWindows, AutoImportWindowSetsTheScheduleAndKeepsItsTimersWhenClosed)
{
    AutoImportWindow w(*module, context(), clock);
    EXPECT_EQ(w.windowTitle(), "Auto Import Data");
    // Both import groups start their timers on construction, with a one-minute (60000 ms)
    // interval.
    for (auto kind : {import::ImportKind::CardUser, import::ImportKind::Leave}) {
        EXPECT_TRUE(w.timer(kind).isActive());
        EXPECT_EQ(w.timer(kind).interval(), 60000);
    }
    const auto& users = w.widgets(import::ImportKind::CardUser);
    users.hour->setValue(8);
    users.minute->setValue(15);
    users.path->setText(files.path());
    // Set stores the hour and minute as "0815" under IUserTime in Import.ini and confirms with a
    // notice.
    users.set->click();
    EXPECT_EQ(boxes.last().text, "Auto Import User Table is scheduled to run.");
    EXPECT_EQ(TIniFile(programFolder.file("Import.ini")).readString("IUserTime", "AutoImportTime", ""), "0815");

    // The 08:15 tick imports today's file; its lines show in the group.
    file("E20040309.txt", {import::test::userLine("S200", "Bo Tan", "07/11/1980", "A")});
    // The clock is set inside the scheduled minute (08:15:30) so that tick() runs the import,
    // which reads that day's E20040309.txt.
    clock.set(QDateTime(QDate(2004, 3, 9), QTime(8, 15, 30)));
    w.show();
    EXPECT_TRUE(gv::test::saveWindowShot(w, "gvclient-auto-import-data.png"));
    EXPECT_TRUE(w.group(import::ImportKind::CardUser).tick());
    EXPECT_EQ(users.lines->toPlainText(), "Executing Auto-Import Card User Table 09/03/2004 08:15\n"
                                          "Auto-Import Card User Table Completed 09/03/2004 08:15");
    // "Manual Import" of the leave group with a chosen file.
    const auto& leave = w.widgets(import::ImportKind::Leave);
    // The chooser is replaced so no file dialog opens. A .csv name is refused by its extension
    // alone.
    w.setFileChooser([this](QWidget*, const QString&) { return files.write("leave.csv", "x"); });
    leave.manual->click();
    EXPECT_EQ(boxes.last().text, "Wrong file type ! Please choose a text file.");
    w.setFileChooser([this](QWidget*, const QString&) { return file("leave.txt", {"too short"}); });
    leave.manual->click();
    // The 9-character line is rejected against the 106 characters the message asks for, and the
    // group reports the failed manual import.
    EXPECT_EQ(leave.lines->toPlainText(), "Line 1 rejected: line too short (9 of 106 characters)\n"
                                          "Manual Import Leave Table Failed ");
    w.close();
    EXPECT_FALSE(w.isVisible());
    // Closing hides the window, but the card-user timer keeps running.
    EXPECT_TRUE(w.timer(import::ImportKind::CardUser).isActive());
}

class RecordingViewer final : public gv::reports::IReportViewer {
public:
    // Collects each previewed report instead of showing it.
    void preview(gv::reports::Report report) override { reports.push_back(std::move(report)); }
    std::vector<gv::reports::Report> reports;
};

TEST_P(AttendanceEditorWindows, LeaveReportSelectsByTheGroupsNotLeftToDontCare)
{
    addCard("100100", "S100");
    // Two leave records for the clock's day, one of them for a card that was not added with
    // addCard; both count in the report.
    attendance_edit::TLeaveRecords records(*module, boxes, clock);
    for (const char* card : {"100100", "100200"}) {
        attendance_edit::LeaveInput in = records.newRecord();
        in.cardNo = card;
        in.type = "AL";
        ASSERT_TRUE(records.add(in));
    }
    RecordingViewer viewer;
    LeaveReportWindow w(*module, viewer, context(), clock);
    EXPECT_EQ(w.windowTitle(), "Leave Report");
    EXPECT_EQ(w.fromDate()->date(), QDate(2004, 3, 9));
    attendance_edit::LeaveReportSelection s = w.selection();
    // A new window starts with every group left at Don't Care, so no selection field is set.
    EXPECT_FALSE(s.cards || s.names || s.department || s.types);
    w.run();
    ASSERT_EQ(viewer.reports.size(), 1u);
    int lines = 0;
    // The report's lines are counted by draining its line source.
    while (viewer.reports[0].lines->next())
        ++lines;
    EXPECT_EQ(lines, 2);

    // A day without leave: the notice, no preview.
    w.fromDate()->setDate(QDate(2004, 3, 10));
    w.toDate()->setDate(QDate(2004, 3, 10));
    w.run();
    EXPECT_EQ(viewer.reports.size(), 1u);
    EXPECT_EQ(boxes.last().text, "Record Not Found !!!");
    EXPECT_TRUE(gv::test::saveWindowShot(w, "gvclient-leave-report.png"));
}

GV_ON_BOTH_ENGINES(AttendanceEditorWindows);

}  // namespace
}  // namespace gv::client
