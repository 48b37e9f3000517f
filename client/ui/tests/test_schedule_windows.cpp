// Time sets, time zones and holidays: the list windows, their dialogs and the
// time-zone picker over the rules of config/.
#include "client/ui/HolidayWindow.h"
#include "client/ui/TimeSetWindow.h"
#include "client/ui/TimeZoneWindow.h"

#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "config/TimeSetCache.h"
#include "config/tests/ScheduleFixture.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace gv::client {
namespace {

class ScheduleWindowTest : public config::test::ScheduleTest {
protected:
    void SetUp() override
    {
        // The base SetUp can skip the test, for example when an engine is unavailable. In that
        // case the cache must not be built over the module.
        config::test::ScheduleTest::SetUp();
        if (IsSkipped())
            return;
        cache = std::make_unique<config::TTimeSetCache>(*module);
    }

    ui::WindowContext context() { return ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs); }

    // Every row of a model's column.
    static QStringList column(ui::TableModel& m, const QString& name)
    {
        // The model loads rows in batches. Fetching until canFetchMore is false makes rowCount
        // cover every stored row and not just the first batch.
        while (m.canFetchMore({}))
            m.fetchMore({});
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, name).trimmed();
        return out;
    }

    gv::test::ScriptedDialogs dialogs;
    std::unique_ptr<config::TTimeSetCache> cache;
};

// Fills the interval dialog a group's "Modify" opens.
gv::test::ScriptedDialogs::Step interval(int fromH, int toH)
{
    // Sets only the hours of the end and then the start. The minutes keep their current values,
    // and the step accepts the dialog.
    return [fromH, toH](QDialog& d) {
        auto& i = dynamic_cast<TimeSetIntervalDialog&>(d);
        i.toHoursBox()->setValue(toH);
        i.fromHoursBox()->setValue(fromH);
        return int(QDialog::Accepted);
    };
}

TEST_P(ScheduleWindowTest, TimeSetAddedThroughTheDialogsIsListedAndSent)
{
    TimeSetWindow w(*module, context(), sendData, *cache);
    // Inside the add dialog, each Modify button opens an interval dialog. Its step is pushed to
    // the front so that the nested dialog uses it before any step queued later.
    dialogs.steps.push_back([this](QDialog& d) {
        auto& s = dynamic_cast<TimeSetDialog&>(d);
        EXPECT_EQ(s.codeBox()->value(), 2);
        EXPECT_EQ(s.timeEdit(0)->text(), QStringLiteral("00:00"));
        s.codeBox()->setValue(5);
        s.descriptionEdit()->setText(QStringLiteral("Office"));
        dialogs.steps.push_front(interval(8, 12));
        s.modifyButton(0)->click();
        dialogs.steps.push_front(interval(13, 17));
        s.modifyButton(1)->click();
        // The time edits alternate start and end for each group. Index 0 is 08:00, index 1 is
        // 12:00, and index 2 is the second group's start, 13:00.
        EXPECT_EQ(s.timeEdit(2)->text(), QStringLiteral("13:00"));
        EXPECT_TRUE(gv::test::saveWindowShot(s, QStringLiteral("gvclient-time-set-dialog.png")));
        return int(QDialog::Accepted);
    });
    boxes.answerNext(true);
    w.window().addRow();
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // The payload is the code "05" followed by three start/end pairs as HHMM: 0800 1200, 1300
    // 1700, 0000 0000. That is 26 characters in all.
    EXPECT_EQ(payloads(sendData.jobs[0]).value(0), QStringLiteral("05080012001300170000000000"));
    ui::TableModel& m = w.window().model();
    EXPECT_EQ(m.text(w.window().currentRow(), QStringLiteral("T_NAME")).trimmed(), QStringLiteral("05"));
    EXPECT_EQ(m.text(w.window().currentRow(), QStringLiteral("Interval2")), QStringLiteral("13:00 to 17:00"));

    // The same code again: refused and the dialog comes back with what was typed.
    dialogs.opened.clear();
    // The repeated code 5 is refused, and the dialog reopens holding 5. The second step rejects
    // it, so the add ends without creating a row.
    dialogs.steps.push_back([](QDialog& d) {
        dynamic_cast<TimeSetDialog&>(d).codeBox()->setValue(5);
        return int(QDialog::Accepted);
    });
    dialogs.steps.push_back([](QDialog& d) {
        EXPECT_EQ(dynamic_cast<TimeSetDialog&>(d).codeBox()->value(), 5);
        return int(QDialog::Rejected);
    });
    w.window().addRow();
    EXPECT_EQ(dialogs.opened, QStringList(2, QStringLiteral("Add Time Set List")));
    EXPECT_EQ(boxes.last().text, QStringLiteral("[05 ] already exist in the list!"));
    // Only the fixture's two rows and the new 05 exist, which shows the refused add left nothing
    // behind.
    EXPECT_EQ(column(m, QStringLiteral("T_NAME")), (QStringList{"00", "01", "05"}));

    // The fixed rows open no dialog.
    dialogs.opened.clear();
    // Row 1 is the fixed code 01. Modifying it only shows FixedChangeText.
    w.window().setCurrentRow(1);
    w.window().modifyRow();
    EXPECT_EQ(boxes.last().text, config::TTimeSets::FixedChangeText);
    EXPECT_TRUE(dialogs.opened.isEmpty());

    // Edit: the code is fixed, the times come from the row.
    w.window().setCurrentRow(2);
    dialogs.steps.push_back([this](QDialog& d) {
        auto& s = dynamic_cast<TimeSetDialog&>(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Edit Time Set List"));
        EXPECT_TRUE(s.codeBox()->isReadOnly());
        EXPECT_EQ(s.timeEdit(1)->text(), QStringLiteral("12:00"));
        // Rewrites the third group to 18:00 to 20:00. Its step goes to the front so the interval
        // dialog opened by the click uses it at once.
        dialogs.steps.push_front(interval(18, 20));
        s.modifyButton(2)->click();
        return int(QDialog::Accepted);
    });
    w.window().modifyRow();
    EXPECT_EQ(m.text(w.window().currentRow(), QStringLiteral("Interval3")), QStringLiteral("18:00 to 20:00"));
    w.window().show();
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-time-sets.png")));
}

TEST(TimeSetIntervalWindow, KeepsTheEndAfterTheStart)
{
    TimeSetIntervalDialog d(config::TimeSetInterval::fromFields(QStringLiteral("08:00"), QStringLiteral("17:00")));
    // Raising the start above the end drags the end along with it, so the end also reads 18.
    d.fromHoursBox()->setValue(18);
    EXPECT_EQ(d.toHoursBox()->value(), 18);
    d.fromHoursBox()->setValue(8);
    // An end set below the start is held at the start: 7 becomes 8, and the end text reads 08:00.
    d.toHoursBox()->setValue(7);
    EXPECT_EQ(d.toHoursBox()->value(), 8);
    EXPECT_EQ(d.interval().endText(), QStringLiteral("08:00"));
    // An emptied box reads 0 once its text is taken.
    d.toMinutesBox()->setValue(30);
    // Clearing the minutes box's text and then calling interpretText makes it read 0. The end
    // stays 08:00 rather than keeping the 30.
    d.toMinutesBox()->findChild<QLineEdit*>()->clear();
    d.toMinutesBox()->interpretText();
    EXPECT_EQ(d.toMinutesBox()->value(), 0);
    EXPECT_EQ(d.interval().endText(), QStringLiteral("08:00"));
}

TEST_P(ScheduleWindowTest, TimeZoneWindowShowsTheDaysOfTheCurrentRow)
{
    // Time set 05 holds two working intervals and an empty third one. Day descriptions are built
    // from these intervals.
    addRow(ClientTable::TimeSet, {{"T_NAME", "05"}, {"T_DESC", "Office"}, {"START01", "0800"}, {"END01", "1200"},
                                  {"START02", "1300"}, {"END02", "1700"}, {"START03", "0000"}, {"END03", "0000"}});
    TimeZoneWindow w(*module, context(), sendData, *cache);
    dialogs.steps.push_back([](QDialog& d) {
        auto& z = dynamic_cast<TimeZoneDialog&>(d);
        EXPECT_EQ(z.windowTitle(), QStringLiteral("Add Time Zone"));
        // Day lists offer only existing time-set codes: the seeded 00 and 01 plus the new 05.
        EXPECT_EQ(z.dayBox(1)->count(), 3);  // "00", "01", "05"
        z.codeBox()->setValue(7);
        z.descriptionEdit()->setText(QStringLiteral("Office week"));
        // Days 1 to 5 get time set 05. Day 8 gets 01, and every other day keeps 00.
        for (int day = 1; day <= 5; ++day)
            z.dayBox(day)->setCurrentText(QStringLiteral("05"));
        z.dayBox(8)->setCurrentText(QStringLiteral("01"));
        EXPECT_EQ(z.dayDescription(1)->text(), QStringLiteral("08:00 to 12:00, 13:00 to 17:00, 00:00 to 00:00"));
        EXPECT_TRUE(gv::test::saveWindowShot(z, QStringLiteral("gvclient-time-zone-dialog.png")));
        return int(QDialog::Accepted);
    });
    boxes.answerNext(true);
    w.window().addRow();
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // The payload is the code "07" and then one two-digit code for each day 0 to 8: 00, five times
    // 05, 00, 00, 01. That makes 20 characters.
    EXPECT_EQ(payloads(sendData.jobs[0]).value(0), QStringLiteral("07000505050505000001"));

    const int row = w.window().currentRow();
    EXPECT_EQ(w.window().model().text(row, QStringLiteral("T_NAME")).trimmed(), QStringLiteral("07"));
    // The panel follows the current row. Day 1 shows code 05 and the intervals of time set 05.
    EXPECT_EQ(w.panel()->codeEdit(1)->text(), QStringLiteral("05"));
    EXPECT_EQ(w.panel()->descriptionEdit(1)->text(),
              QStringLiteral("08:00 to 12:00, 13:00 to 17:00, 00:00 to 00:00"));
    // Row 1 is zone 01, whose day 0 uses time set 01, covering 00:00 to 23:59.
    w.window().setCurrentRow(1);
    EXPECT_EQ(w.panel()->codeEdit(0)->text(), QStringLiteral("01"));
    EXPECT_EQ(w.panel()->descriptionEdit(0)->text(),
              QStringLiteral("00:00 to 23:59, 00:00 to 00:00, 00:00 to 00:00"));
    w.window().setCurrentRow(row);
    w.window().show();
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-time-zones.png")));

    // A stored day code whose time set is gone stays as it is when edited.
    db::Table& tz = module->table(ClientTable::TimeZone);
    ASSERT_TRUE(tz.findKey({QStringLiteral("07")}));
    // Writes day 0 (SUN) directly to "44", a code that has no time set. This bypasses the dialog's
    // list.
    tz.edit();
    tz.setFieldText(QStringLiteral("SUN"), QStringLiteral("44"));
    tz.post();
    dialogs.steps.push_back([](QDialog& d) {
        auto& z = dynamic_cast<TimeZoneDialog&>(d);
        EXPECT_TRUE(z.codeBox()->isReadOnly());
        // The unknown code is kept and shown as it is rather than replaced. It then reaches the
        // payload unchanged.
        EXPECT_EQ(z.dayBox(0)->currentText(), QStringLiteral("44"));
        EXPECT_EQ(z.dayBox(1)->currentText(), QStringLiteral("05"));
        return int(QDialog::Accepted);
    });
    boxes.answerNext(true);
    w.window().modifyRow();
    ASSERT_EQ(sendData.jobs.size(), 2u);
    EXPECT_EQ(payloads(sendData.jobs[1]).value(0), QStringLiteral("07440505050505000001"));
}

TEST_P(ScheduleWindowTest, SelectTimeZoneOpensOnTheCodeAndLeavesTheChoiceCurrent)
{
    // Adds zone 03. Its day 0 uses 01 and all other days and holiday slots use 00.
    addRow(ClientTable::TimeZone, {{"T_NAME", "03"}, {"T_DESC", "Three"}, {"SUN", "01"}, {"MON", "00"},
                                   {"TUE", "00"}, {"WED", "00"}, {"THU", "00"}, {"FRI", "00"}, {"SAT", "00"},
                                   {"HL1", "00"}, {"HL2", "00"}});
    SelectTimeZoneWindow w(*module, *cache, QStringLiteral("01"));
    EXPECT_EQ(w.selectedCode(), QStringLiteral("01"));
    EXPECT_EQ(w.panel()->codeEdit(3)->text(), QStringLiteral("01"));
    // Row 2 is zone 03, after the seeded 00 and 01. Selecting it moves selectedCode and refreshes
    // the panel.
    w.grid()->selectRow(2);
    EXPECT_EQ(w.selectedCode(), QStringLiteral("03"));
    EXPECT_EQ(w.panel()->codeEdit(1)->text(), QStringLiteral("00"));
    w.accept();
    // accept leaves the zone table's current record on the chosen code. This is what the caller
    // reads back.
    EXPECT_EQ(module->table(ClientTable::TimeZone).fieldText(QStringLiteral("T_NAME")).trimmed(),
              QStringLiteral("03"));
    w.hideCancel();
    w.show();
    EXPECT_TRUE(gv::test::saveWindowShot(w, QStringLiteral("gvclient-select-time-zone.png")));
}

TEST_P(ScheduleWindowTest, HolidayWindowAddsModifiesAndSendsOnClose)
{
    HolidayWindow w(*module, context(), sendData, ClientTable::Holiday2);
    EXPECT_EQ(w.window().windowTitle(), QStringLiteral("Holiday Type II"));
    dialogs.steps.push_back([](QDialog& d) {
        auto& h = dynamic_cast<HolidayDateDialog&>(d);
        EXPECT_EQ(h.monthBox()->value(), 1);
        h.monthBox()->setValue(12);
        h.dayBox()->setValue(25);
        h.descriptionEdit()->setText(QStringLiteral("Christmas"));
        return int(QDialog::Accepted);
    });
    // No Yes is queued, so the send question counts as declined. The row is still stored.
    w.window().addRow();  // "Confirm send this record?" left unanswered
    EXPECT_TRUE(sendData.jobs.empty());
    // DateStr shows the date as day/month.
    EXPECT_EQ(w.window().model().text(w.window().currentRow(), QStringLiteral("DateStr")), QStringLiteral("25/12"));

    // Modifying a holiday opens a dialog for the description only. The date itself is not edited
    // there.
    dialogs.steps.push_back([](QDialog& d) {
        auto& h = dynamic_cast<HolidayDescriptionDialog&>(d);
        EXPECT_EQ(h.descriptionEdit()->text(), QStringLiteral("Christmas"));
        h.descriptionEdit()->setText(QStringLiteral("Xmas"));
        return int(QDialog::Accepted);
    });
    w.window().modifyRow();
    EXPECT_EQ(w.window().model().text(w.window().currentRow(), QStringLiteral("T_DESC")).trimmed(),
              QStringLiteral("Xmas"));

    w.window().show();
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-holidays.png")));
    boxes.answerNext(true);
    // Closing the window asks CloseSendText. The queued Yes sends all holidays of this type as one
    // job.
    w.window().reject();
    EXPECT_EQ(boxes.last().text, config::THolidays::CloseSendText);
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, download::SendOp::AllHolidayTwo);
    // The payload is the one holiday as MMDD, "1225", padded with zeros to 120 characters.
    EXPECT_EQ(payloads(sendData.jobs[0]).value(0), QStringLiteral("1225") + QString(116, u'0'));
}

GV_ON_BOTH_ENGINES(ScheduleWindowTest);

}  // namespace
}  // namespace gv::client
