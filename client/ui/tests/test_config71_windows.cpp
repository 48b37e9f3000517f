// The site, controller, door, door-setting and interlocking windows over
// their rules, filled in through scripted dialogs.
#include "client/ui/AntiPassbackWindow.h"
#include "client/ui/ControllerListWindow.h"
#include "client/ui/DoorListWindow.h"
#include "client/ui/DoorSettingWindow.h"
#include "client/ui/GlobalDoorSettingWindow.h"
#include "client/ui/InterlockWindow.h"
#include "client/ui/SiteListWindow.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "config/tests/ConfigFixture71.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace gv::client {
namespace {

using config::test::ConfigTest;

// Adds a WindowContext over the inherited boxes and the scripted dialogs. stored() trims padded
// field text; "<missing>", which marks an absent row, passes through trimming unchanged.
class Config71Windows : public ConfigTest {
protected:
    ui::WindowContext context() { return ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs); }
    QString stored(ClientTable id, const QString& key, const QString& column)
    {
        return ConfigTest::stored(id, key, column).trimmed();
    }
    gv::test::ScriptedDialogs dialogs;
};

// Controller "Lobby" occupies bus 00 and address 03. A second controller on the same bus and
// address is refused, one on bus 1 at address 15 is stored, and a later modify may only change
// other fields. The server is told only when the window closes.
TEST_P(Config71Windows, ControllerListAddsThroughItsEditorAndTellsTheServerWhenClosed)
{
    addController("Lobby", "00", "03", "2");
    ControllerListWindow w(*module, context(), notices);
    // The picker returns "Depot" without opening a dialog, so clicking the site button uses no
    // scripted step.
    w.setSitePicker([](QWidget*) { return std::optional<QString>(QStringLiteral("Depot")); });
    // Bus 0 address 3 again, under another name: refused.
    dialogs.steps.push_back([](QDialog& d) {
        auto& c = dynamic_cast<ControllerDialog&>(d);
        c.nameEdit()->setText(QStringLiteral("Annex"));
        // The bus stays at its default 0, so bus 0 with address 3 collides with Lobby's 00/03 even
        // though the name is new.
        c.addressEdit()->setValue(3);
        return int(QDialog::Accepted);
    });
    w.window().addRow();
    EXPECT_EQ(lastError(), "Bus No & Unit No [00 - 03] already exist in the list!");
    // A refused add leaves no row behind, so the lookup gives "<missing>".
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_ADDR"), "<missing>");

    dialogs.steps.push_back([](QDialog& d) {
        auto& c = dynamic_cast<ControllerDialog&>(d);
        EXPECT_EQ(c.siteButton()->text(), "Local");
        c.nameEdit()->setText(QStringLiteral("Annex"));
        c.addressEdit()->setValue(15);
        // The editor limits the address to 0..15 and the bus to 0..1.
        EXPECT_EQ(c.addressEdit()->maximum(), 15);
        EXPECT_EQ(c.busEdit()->maximum(), 1);
        c.busEdit()->setValue(1);
        c.typeBox()->setCurrentIndex(8);
        c.siteButton()->click();
        return int(QDialog::Accepted);
    });
    w.window().addRow();
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_ADDR"), "15");
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_TYPE"), "8");
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_SITE"), "Depot");
    // Type index 8 is expected to show under the list's Model column as the text given here.
    EXPECT_EQ(w.window().model().text(w.window().currentRow(), "Model"), "Korvex-16");

    // Modify: name, bus and address are fixed in the editor.
    dialogs.steps.push_back([](QDialog& d) {
        auto& c = dynamic_cast<ControllerDialog&>(d);
        EXPECT_TRUE(c.nameEdit()->isReadOnly());
        EXPECT_FALSE(c.addressEdit()->isEnabled());
        EXPECT_EQ(c.typeBox()->currentIndex(), 8);
        c.descriptionEdit()->setText(QStringLiteral("Loading bay"));
        return int(QDialog::Accepted);
    });
    w.window().modifyRow();
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_DESC"), "Loading bay");

    w.window().show();
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-controller-list.png")));
    // Adding and modifying leave the counter at 0; only closing the window through exec() raises
    // it.
    EXPECT_EQ(notices.controllers, 0);
    w.exec();  // the runner closes it at once
    EXPECT_EQ(notices.controllers, 1);
}

// A new site starts as Local with modem settings disabled. Switching the type enables the matching
// group, clears the phone number and fills the network defaults. The built-in local site cannot be
// modified.
TEST_P(Config71Windows, SiteEditorFollowsTheTypeAndTheLocalSiteStays)
{
    SiteListWindow w(*module, context());
    dialogs.steps.push_back([](QDialog& d) {
        auto& s = dynamic_cast<SiteDialog&>(d);
        EXPECT_EQ(s.typeBox()->currentText(), "Local");
        EXPECT_FALSE(s.modemGroup()->isEnabled());
        // Index 1 is the modem type and index 2 the network type, as the group titles checked next
        // show.
        s.typeBox()->setCurrentIndex(1);
        EXPECT_EQ(s.modemGroup()->title(), "Modem Setting - Enabled");
        s.phoneEdit()->setText(QStringLiteral("5551234"));
        s.typeBox()->setCurrentIndex(2);
        EXPECT_TRUE(s.phoneEdit()->text().isEmpty()) << "a change of type clears the phone";
        EXPECT_EQ(s.networkGroup()->title(), "Network Setting - Enabled");
        EXPECT_EQ(s.addressEdit()->text(), "127.0.0.1");
        EXPECT_EQ(s.collectorBox()->currentText(), "NX-20");
        s.nameEdit()->setText(QStringLiteral("Depot"));
        return int(QDialog::Accepted);
    });
    w.window().addRow();
    // A network site is stored with type code "N".
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_TYPE"), "N");
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_IPADDR"), "127.0.0.1");
    const int row = w.window().currentRow();
    EXPECT_EQ(w.window().model().text(row, "SiteType"), "Network");
    EXPECT_EQ(w.window().model().text(row, "AutoDial"), "No");
    EXPECT_EQ(w.window().model().text(row, "ConnType"), "NX-20");

    // Modifying the local site is refused before any editor opens, so the count of opened dialogs
    // must stay the same.
    w.window().setCurrentRow(w.window().logic().find({QStringLiteral("Local")}));
    const int opened = int(dialogs.opened.size());
    w.window().modifyRow();
    EXPECT_EQ(lastError(), config::TSiteList::NoModifyLocalText);
    EXPECT_EQ(int(dialogs.opened.size()), opened) << "no editor opens for the local site";

    // A modem site beside them: the list shows one row of each type.
    dialogs.steps.push_back([](QDialog& d) {
        auto& s = dynamic_cast<SiteDialog&>(d);
        s.typeBox()->setCurrentIndex(1);
        s.nameEdit()->setText(QStringLiteral("Harbour"));
        s.phoneEdit()->setText(QStringLiteral("5551234"));
        return int(QDialog::Accepted);
    });
    w.window().addRow();
    EXPECT_EQ(stored(ClientTable::Site, "Harbour", "T_PHONE"), "5551234");
    // Sorted so the check does not depend on the grid's row order.
    QStringList types;
    for (int r = 0; r < w.window().model().rowCount(); ++r)
        types << w.window().model().text(r, "SiteType");
    types.sort();
    EXPECT_EQ(types, (QStringList{"Local", "Modem", "Network"}));
    w.window().show();
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-site-list.png")));
}

// The door editor's door number limit follows the controller picked in it. Answering yes downloads
// one job to the controller, and the door notice fires once on add and again on close.
TEST_P(Config71Windows, DoorEditorLimitsTheDoorNumberByTheChosenController)
{
    addController("A4", "00", "02", "2");
    DoorListWindow w(*module, context(), sendData, notices);
    // Queued first but run second: this step answers "Select Controller", which the door editor
    // opens from inside its own step.
    dialogs.steps.push_back([](QDialog& d) {  // "Select Controller"
        auto* list = d.findChild<QListWidget*>();
        const auto found = list->findItems(QStringLiteral("A4"), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty())
            list->setCurrentItem(found.front());
        return int(QDialog::Accepted);
    });
    // Pushed to the front so that the door editor, the first dialog addRow opens, takes this step
    // ahead of the controller picker's step.
    dialogs.steps.push_front([this](QDialog& d) {
        auto& e = dynamic_cast<DoorDialog&>(d);
        // These are the defaults a new door is expected to start with.
        EXPECT_EQ(e.lockEdit()->value(), 10);
        EXPECT_EQ(e.openEdit()->value(), 15);
        EXPECT_EQ(e.masterEdit()->text(), "807219");
        e.nameEdit()->setText(QStringLiteral("Gate"));
        e.controllerButton()->click();  // runs the next scripted step
        EXPECT_EQ(e.controllerButton()->text(), "A4");
        // For controller A4, added with type "2", the test expects a limit of 3. QSpinBox clamps
        // the 9 set next down to 3.
        EXPECT_EQ(e.doorNoEdit()->maximum(), 3);
        e.doorNoEdit()->setValue(9);
        EXPECT_EQ(e.doorNoEdit()->value(), 3);
        (void)this;
        return int(QDialog::Accepted);
    });
    // Answers the next yes/no box; yes here means the door is sent, so one job is expected.
    boxes.answerNext(true);  // "Download to Controller now?"
    w.window().addRow();
    // The door number is stored as two digits.
    EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_DOORNO"), "03");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_TRUE(sendData.jobs[0].lines[0].startsWith(u'4'));
    EXPECT_EQ(notices.doors, 1);
    EXPECT_TRUE(w.panel()->text().contains(QStringLiteral("Door Open Time: 15")));
    w.exec();
    // The notice count was 1 after the add; closing raises it to 2.
    EXPECT_EQ(notices.doors, 2);
}

// Security toggles On and Off, and Emergency Mode cycles through its modes on each click. A time
// zone the controller cannot take is refused. editDoor() reuses the same editor for a single door.
TEST_P(Config71Windows, DoorSettingEditorTogglesCyclesAndRefusesAWideTimeZone)
{
    addController("A4", "00", "02", "2");
    addDoor("Gate", "00", "02", "03");
    DoorSettingWindow w(*module, context(), sendData);
    QStringList offered;  // the codes the picker opened on
    // Records the code each time the picker opens, then always offers 120.
    w.setTimeZonePicker([&offered](QWidget*, const QString& current) {
        offered << current;
        return std::optional<int>(120);
    });
    EXPECT_EQ(w.panel()->valueText("Security"), "On");
    EXPECT_EQ(w.panel()->valueText("Emergency Mode"), "Auto Pin");
    // The setting list only modifies rows: its Add button is either absent or hidden.
    EXPECT_TRUE(w.window().button(QStringLiteral("&Add")) == nullptr || !w.window().button(QStringLiteral("&Add"))->isVisible());

    dialogs.steps.push_back([this, &w, &offered](QDialog& d) {
        auto& e = dynamic_cast<DoorSettingsDialog&>(d);
        // Each click moves the button text on to the next value: Security goes On to Off, and
        // Emergency Mode goes Auto Pin, then Lock Release, then Facility Code.
        e.button("Security")->click();
        EXPECT_EQ(e.button("Security")->text(), "Off");
        e.button("Emergency Mode")->click();
        EXPECT_EQ(e.button("Emergency Mode")->text(), "Lock Release");
        e.button("Emergency Mode")->click();
        EXPECT_EQ(e.button("Emergency Mode")->text(), "Facility Code");
        e.button("Exit Button TZ")->click();  // 120 on a "Tavrin A4"
        EXPECT_EQ(lastError(), config::TDoorSettings::InvalidTimeZoneText);
        // After the refusal the button keeps its old code.
        EXPECT_EQ(e.button("Exit Button TZ")->text(), "01");
        EXPECT_EQ(offered, QStringList{"01"});  // the button's code
        // Replacing the picker here does not touch the refused zone, since the button is not
        // clicked again before OK.
        w.setTimeZonePicker([](QWidget*, const QString&) { return std::optional<int>(7); });
        e.pinEdit("Local Pin #1")->setText(QStringLiteral("2580"));
        e.show();
        EXPECT_TRUE(gv::test::saveWindowShot(e, QStringLiteral("gvclient-door-setting-editor.png")));
        return int(QDialog::Accepted);
    });
    boxes.answerNext(true);  // "Update to Controller now?"
    w.window().modifyRow();
    // Security Off is stored as "N" and the third emergency mode as "2".
    EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_SEC"), "N");
    EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_EMER"), "2");
    EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_PIN1"), "2580");
    EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_EBTZ"), "01");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].lines[0].left(1), "4");
    EXPECT_EQ(w.panel()->valueText("Security"), "Off");
    EXPECT_EQ(w.panel()->valueText("Emergency Mode"), "Facility Code");
    w.window().show();
    EXPECT_TRUE(gv::test::saveWindowShot(w.window(), QStringLiteral("gvclient-door-setting-list.png")));

    // The same editor for one door, as the main window's door list opens it.
    dialogs.steps.push_back([](QDialog& d) {
        dynamic_cast<DoorSettingsDialog&>(d).button("Use Common Pin")->click();
        return int(QDialog::Accepted);
    });
    // Declines the update, so the edit is stored but no second job is queued.
    boxes.answerNext(false);
    // editDoor() returns the names of the doors it changed, here just "Gate".
    EXPECT_EQ(w.editDoor(QStringLiteral("Gate")), std::optional<QStringList>(QStringList{"Gate"}));
    EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_COMM"), "N");
    EXPECT_EQ(sendData.jobs.size(), 1u) << "declined: nothing more sent";
}

TEST_P(Config71Windows, InterlockingZonesAndGlobalSettingThroughTheirDialogs)
{
    addController("A4", "00", "02", "2");
    addController("N2", "01", "05", "9");
    addDoor("Gate", "00", "02", "01");
    {
        // Interlocking is refused for A4 with OnlyN2Text before any dialog opens. For N2, choice
        // index 0 is stored as "Y" and sent as one job with extra "1".
        InterlockWindow w(*module, context(), sendData);
        w.window().setCurrentRow(w.window().logic().find({QStringLiteral("A4")}));
        const int opened = int(dialogs.opened.size());
        w.window().modifyRow();
        EXPECT_EQ(lastError(), config::TInterlockSetting::OnlyN2Text);
        EXPECT_EQ(int(dialogs.opened.size()), opened);

        w.window().setCurrentRow(w.window().logic().find({QStringLiteral("N2")}));
        dialogs.steps.push_back([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Door Interlocking");
            dynamic_cast<OnOffDialog&>(d).choice()->setCurrentIndex(0);
            return int(QDialog::Accepted);
        });
        boxes.answerNext(true);
        w.window().modifyRow();
        EXPECT_EQ(stored(ClientTable::Controller, "N2", "T_INTER"), "Y");
        EXPECT_EQ(w.window().model().text(w.window().currentRow(), "Interlocking"), "Yes");
        ASSERT_EQ(sendData.jobs.size(), 1u);
        EXPECT_EQ(sendData.jobs[0].extra, "1");
    }
    {
        // The location zone dialog edits the current door, Gate, which is the only door in the
        // table.
        AntiPassbackWindow w(*module, context(), sendData);
        dialogs.steps.push_back([](QDialog& d) {
            auto& z = dynamic_cast<LocationZoneDialog&>(d);
            z.inEdit()->setValue(4);
            z.outEdit()->setValue(150);  // held to 99
            return int(QDialog::Accepted);
        });
        // Declining the send still stores the zones, padded to two digits.
        boxes.answerNext(false);
        w.window().modifyRow();
        EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_INZONE"), "04");
        EXPECT_EQ(stored(ClientTable::Door, "Gate", "T_OUTZONE"), "99");
    }
    {
        GlobalDoorSettingWindow w(*module, context(), sendData);
        // Every zone button click gets zone 6 from this picker, shown as "06".
        w.setTimeZonePicker([](QWidget*, const QString&) { return std::optional<int>(6); });
        dialogs.steps.push_back([](QDialog& d) {
            auto& g = dynamic_cast<GlobalSettingDialog&>(d);
            g.antiPassbackButton()->click();
            g.facilityEdit()->setText(QStringLiteral("0042"));
            g.pinEdit(1)->setText(QStringLiteral("7777"));
            g.zoneButton(1)->click();
            EXPECT_EQ(g.zoneButton(1)->text(), "06");
            return int(QDialog::Accepted);
        });
        // sendData is shared with the interlocking block above, so it is emptied before counting
        // this block's job.
        sendData.jobs.clear();
        boxes.answerNext(true);
        w.modify();
        // The parameter table holds a single row; first() positions on it before its fields are
        // read.
        db::Table& p = module->table(ClientTable::Param);
        p.first();
        EXPECT_EQ(p.fieldText("T_CUST"), "0042");
        EXPECT_EQ(p.fieldText("T_PIN2"), "7777");
        EXPECT_EQ(p.fieldText("T_PIN2TZ"), "06");
        ASSERT_EQ(sendData.jobs.size(), 1u);
        // The global setting goes out as one job carrying two lines.
        EXPECT_EQ(sendData.jobs[0].lines.size(), 2);
        EXPECT_TRUE(w.panel()->text().contains(QStringLiteral("Facility Code: 0042")));
    }
}

GV_ON_BOTH_ENGINES(Config71Windows);

}  // namespace
}  // namespace gv::client
