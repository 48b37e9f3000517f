// Door access levels: the list window, its dialogs and the door grid over the
// rules of config/.
#include "client/ui/AccessLevelWindow.h"
#include "client/ui/TimeZoneWindow.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "config/TimeSetCache.h"
#include "config/tests/LevelFixture.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QDateEdit>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

namespace gv::client {
namespace {

// Adds a time-set cache built on the fixture's module after the base setup. When the base setup
// skips, the cache stays null.
class AccessLevelWindowTest : public config::test::LevelTest {
protected:
    void SetUp() override
    {
        config::test::LevelTest::SetUp();
        if (IsSkipped())
            return;
        cache = std::make_unique<config::TTimeSetCache>(*module);
    }

    // Message boxes and dialogs go to the fixture's recorders, so each dialog the window opens is
    // answered by the next queued step.
    ui::WindowContext context() { return ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs); }

    // Finds the door row whose column 1 text equals name. With no match it returns "(none)", so a
    // missing door fails the comparison instead of reading a null item.
    QString doorCell(AccessLevelWindow& w, const QString& name, int column)
    {
        QTableWidget* g = w.doorGrid();
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 1)->text() == name)
                return g->item(r, column)->text();
        return QStringLiteral("(none)");
    }

    // Returns -1 when no row has that name in column 1.
    int doorRow(AccessLevelWindow& w, const QString& name)
    {
        for (int r = 0; r < w.doorGrid()->rowCount(); ++r)
            if (w.doorGrid()->item(r, 1)->text() == name)
                return r;
        return -1;
    }

    gv::test::ScriptedDialogs dialogs;
    std::unique_ptr<config::TTimeSetCache> cache;
};

// Steps run in opening order: the Access Level dialog first, then the Date Range dialog.
TEST_P(AccessLevelWindowTest, LevelAddedThroughTheDialogsGetsDoorZones)
{
    AccessLevelWindow w(*module, context(), sendData, *cache, nullptr, clock);
    dialogs.steps.push_back([](QDialog& d) {
        auto& a = dynamic_cast<AccessLevelDialog&>(d);
        // With the fixture's levels, the dialog proposes 2 as the level number.
        EXPECT_EQ(a.numberBox()->value(), 2);
        a.numberBox()->setValue(5);
        a.descriptionEdit()->setText(QStringLiteral("Office"));
        return int(QDialog::Accepted);
    });
    dialogs.steps.push_back([](QDialog& d) {
        auto& r = dynamic_cast<DateRangeDialog&>(d);
        EXPECT_EQ(r.fromEdit()->date(), QDate(2019, 6, 1));  // the clock's day
        r.toEdit()->setDate(QDate(2019, 1, 1));
        // A later start pulls the end along; a far end is limited.
        r.fromEdit()->setDate(QDate(2019, 3, 1));
        EXPECT_EQ(r.toEdit()->date(), QDate(2019, 3, 1));
        r.toEdit()->setDate(QDate(2150, 1, 1));
        EXPECT_EQ(r.range().to, QDate(2099, 12, 31));
        r.toEdit()->setDate(QDate(2021, 6, 15));
        EXPECT_TRUE(gv::test::saveWindowShot(r, QStringLiteral("gvclient-date-range.png")));
        return int(QDialog::Accepted);
    });
    // A single addRow opens both dialogs. The level is stored under its number padded to two
    // digits (5 becomes "05"), with the end date as dd/MM/yyyy.
    w.window().addRow();
    EXPECT_EQ(dialogs.opened, (QStringList{"Access Level", "Date Range"}));
    ui::TableModel& m = w.window().model();
    ASSERT_GE(w.window().currentRow(), 0);
    EXPECT_EQ(m.text(w.window().currentRow(), "T_NAME").trimmed(), "05");
    EXPECT_EQ(m.text(w.window().currentRow(), "T_EDATE").trimmed(), "15/06/2021");
    // The new level has six door rows, each starting with zone 0.
    EXPECT_EQ(w.doorGrid()->rowCount(), 6);
    EXPECT_EQ(doorCell(w, "LIFT-3", 5), "0");

    // Door 3 of bus 1 address 2 gets time zone 7 through the picker.
    addRow(ClientTable::TimeZone, {{"T_NAME", "07"}, {"T_DESC", "Night"}});
    dialogs.opened.clear();
    dialogs.steps.push_back([](QDialog& d) {
        auto& p = dynamic_cast<SelectTimeZoneWindow&>(d);
        EXPECT_EQ(p.selectedCode(), "00");
        for (int r = 0; r < p.grid()->model()->rowCount(); ++r)
            if (p.grid()->model()->index(r, 0).data().toString().trimmed() == u"07")
                p.grid()->selectRow(r);
        p.accept();
        return int(QDialog::Accepted);
    });
    // Answers yes to the message box that the door change raises; the second test shows that
    // nothing is sent without that answer.
    boxes.answerNext(true);
    // changeDoor opens only the time-zone picker. That picker starts on "00" until row "07" is
    // selected.
    w.changeDoor(doorRow(w, "LIFT-3"));
    EXPECT_EQ(dialogs.opened, QStringList{"Select Time Zone"});
    EXPECT_EQ(doorCell(w, "LIFT-3", 5), "7");
    db::Table& t = module->table(ClientTable::Access);
    ASSERT_TRUE(t.findKey({"05"}));
    // The change is written both to the stored door field and to the line of the second send job.
    EXPECT_EQ(t.fieldText("C0102").mid(6, 2), "07");
    ASSERT_EQ(sendData.jobs.size(), 2u);
    EXPECT_EQ(sendData.jobs[1].lines.value(0).mid(18 + 6, 2), "07");
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-door-accessibility.png")));
}

TEST_P(AccessLevelWindowTest, FixedLevelsOpenNoDialogAndModifyKeepsTheDates)
{
    addRow(ClientTable::Access, {{"T_NAME", "05"}, {"T_DESC", "Office"}, {"T_SDATE", "01/03/2019"},
                                 {"T_EDATE", "31/12/2019"}, {"C0102", QString(64, u'0')}});
    AccessLevelWindow w(*module, context(), sendData, *cache);
    // Row 1 is one of the fixed levels. Its doors show zone 1, and both changing a door and
    // modifying only raise their fixed-level notices.
    w.window().setCurrentRow(1);
    EXPECT_EQ(doorCell(w, "FRONT-0", 5), "1");  // the free level
    w.changeDoor(0);
    EXPECT_EQ(boxes.last().text, config::TAccessLevels::FixedChangeText);
    w.window().modifyRow();
    EXPECT_EQ(boxes.last().text, config::TAccessLevels::FixedEditText);
    EXPECT_TRUE(dialogs.opened.isEmpty());

    // Row 2 is the added level "05". Modifying it first asks for the description in a text input,
    // then shows the date range filled from the stored dates.
    w.window().setCurrentRow(2);
    dialogs.steps.push_back([](QDialog& d) {
        auto& text = dynamic_cast<QInputDialog&>(d);
        EXPECT_EQ(text.textValue(), "Office");
        text.setTextValue("Night shift");
        return int(QDialog::Accepted);
    });
    dialogs.steps.push_back([](QDialog& d) {
        auto& r = dynamic_cast<DateRangeDialog&>(d);
        EXPECT_EQ(r.fromEdit()->date(), QDate(2019, 3, 1));
        EXPECT_EQ(r.toEdit()->date(), QDate(2019, 12, 31));
        return int(QDialog::Accepted);
    });
    w.window().modifyRow();
    db::Table& t = module->table(ClientTable::Access);
    ASSERT_TRUE(t.findKey({"05"}));
    EXPECT_EQ(t.fieldText("T_DESC").trimmed(), "Night shift");
    // The accepted date range leaves the stored end date as it was.
    EXPECT_EQ(t.fieldText("T_EDATE").trimmed(), "31/12/2019");
    EXPECT_TRUE(sendData.jobs.empty());  // not asked to send
}

GV_ON_BOTH_ENGINES(AccessLevelWindowTest);

}  // namespace
}  // namespace gv::client
