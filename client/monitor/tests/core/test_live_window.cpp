// The main window bound to the live monitor, fed by a server core with the
// simulator: pages, colours, the door popup, the photo window, the end of
// the program, and a picture of the window with traffic and an alarm.
#include "MonitorCoreFixture.h"

#include "client/MainMenu.h"
#include "client/ui/ClientMainWindow.h"
#include "client/ui/LiveMonitor.h"
#include "client/ui/OnlinePhotoWindow.h"
#include "common/db/Table.h"
#include "common/widgets/RowsModel.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace gv::client::test {
namespace {

// After the fixture's start, open() builds the window, the send data over link A, the door
// commands, the photo logic and the LiveMonitor in that order, since each takes references to ones
// built before it. The end-of-program callback is replaced so the test records "title|message"
// instead of the program ending.
class LiveWindow : public MonitorCoreFixture {
protected:
    void open()
    {
        start();
        window = std::make_unique<ClientMainWindow>(catalogue, clientBoxes);
        send = std::make_unique<LinkDoorSendData>(*linkA);
        doorCommands = std::make_unique<TDoorCommands>(*send, *tables);
        photo = std::make_unique<TOnlinePhoto>(*tables, dir.path());
        live = std::make_unique<LiveMonitor>(*window, *monitor, *tables, *doorCommands, *photo, catalogue, context,
                                             dir.path());
        live->setEndProgram([this](const QString& title, const QString& message) { ended << title + u'|' + message; });
        window->setLoggedIn(true);
        live->start();
        window->show();
    }

    // Drains through LiveMonitor rather than the bare monitor, so the window's pages update along
    // with the lists.
    bool drainUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return waitFor([&] {
            live->drainTick();
            return condition();
        }, timeoutMs);
    }

    // The Doors page holds bus, unit and door number in columns 3, 4 and 5; returns -1 when no row
    // matches.
    int doorRowOf(const QString& bus, const QString& unit, const QString& door)
    {
        ui::RowsModel* m = window->model(MonitorPage::Doors);
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->cell(r, 3) == bus && m->cell(r, 4) == unit && m->cell(r, 5) == door)
                return r;
        return -1;
    }

    // The text colour of the row's first cell, as the page's model reports it.
    QColor foreground(MonitorPage page, int row)
    {
        ui::RowsModel* m = window->model(page);
        return m->data(m->index(row, 0), Qt::ForegroundRole).value<QColor>();
    }

    TWindowCatalogue catalogue;
    gv::test::ScriptedDialogs dialogs;
    ui::WindowContext context{clientBoxes, QStringLiteral("Gardova Client"), dialogs};
    std::unique_ptr<ClientMainWindow> window;
    std::unique_ptr<LinkDoorSendData> send;
    std::unique_ptr<TDoorCommands> doorCommands;
    std::unique_ptr<TOnlinePhoto> photo;
    // Declared after everything it refers to, so it is destroyed first.
    std::unique_ptr<LiveMonitor> live;
    QStringList ended;
};

TEST_F(LiveWindow, TrafficAndAnAlarmInThePages)
{
    open();
    // The photo window: enabled by its button, then shown by each card and
    // hidden ten seconds later.
    window->onlinePhotoButton()->click();
    // With auto hide and auto show checked, each real card pops the window up and a 10-second
    // countdown closes it.
    ASSERT_TRUE(live->photoWindow()->isVisible());
    live->photoWindow()->autoHideBox()->setChecked(true);
    live->photoWindow()->autoShowBox()->setChecked(true);
    ASSERT_TRUE(photo->autoShow());
    ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 100001")), u"ok");
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("C0"), QStringLiteral("100001")); }));
    EXPECT_EQ(live->photoWindow()->cardLabel()->text(), u"100001");
    // The window stays visible before each of the ten ticks and closes on the tenth
    // (HideAfterSeconds).
    for (int s = 0; s < TOnlinePhoto::HideAfterSeconds; ++s) {
        EXPECT_TRUE(live->photoWindow()->isVisible()) << s;
        live->secondTick();
    }
    EXPECT_FALSE(live->photoWindow()->isVisible());
    ASSERT_EQ(sim.execute(QStringLiteral("event 0 1 30 00 FFFFFF")), u"ok");
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("C0"), QStringLiteral("FFFFFF")); }));
    live->secondTick();
    EXPECT_FALSE(live->photoWindow()->isVisible()) << "\"FFFFFF\" never opens the photo window";
    // The label still shows the earlier card, so the "FFFFFF" record did not replace it.
    EXPECT_EQ(live->photoWindow()->cardLabel()->text(), u"100001");

    // Twelve swipes with cards 100101 to 100112 over readers 00 to 03, then an alarm. Waiting for
    // the last card and the pending alarm ensures that all of them have been drained.
    for (int i = 0; i < 12; ++i)
        sim.execute(QStringLiteral("swipe 0 1 0%1 %2").arg(i % 4).arg(100101 + i));
    ASSERT_EQ(sim.execute(QStringLiteral("event 1 3 36 09")), u"ok");  // "C6" reader 9: door 5
    ASSERT_TRUE(drainUntil([&] { return monitor->alarmPending() && keeping->seen(QStringLiteral("C0"), QStringLiteral("100112")); }));
    EXPECT_TRUE(live->photoWindow()->isVisible()) << "a real card shows it again";

    const int door5 = doorRowOf(QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_GE(door5, 0);
    // While the alarm is pending, door 5's column 6 reads "Yes", its row is red and the Alarm
    // tab's text is red.
    EXPECT_EQ(window->model(MonitorPage::Doors)->cell(door5, 6), u"Yes");
    EXPECT_EQ(foreground(MonitorPage::Doors, door5), QColor(255, 0, 0));
    const QTabBar* tabs = window->pages()->tabBar();
    EXPECT_EQ(tabs->tabTextColor(window->pages()->indexOf(window->pageWidget(MonitorPage::Alarm))), QColor(Qt::red));
    ui::RowsModel* online = window->model(MonitorPage::Online);
    // On failure, the message lists the code and card of every record handed to the monitor.
    ASSERT_GT(online->rowCount(), 12) << [&] {
        QStringList codes;
        for (const auto& t : keeping->handed)
            codes << t.code.str() + u':' + t.cardNo.str();
        return codes.join(u' ').toStdString();
    }();
    // The Online grid's current row follows the newest row.
    EXPECT_EQ(window->grid(MonitorPage::Online)->currentIndex().row(), online->rowCount() - 1);
    EXPECT_TRUE(window->lastTransactionLabel()->text().startsWith(u"Last Trans : "));
    // The label's style holds #ff0000 when the newest online record is of the alarm class and
    // #000080 otherwise.
    const bool lastIsAlarm = model::alarmClass(monitor->onlineList().back().code.str()) == model::AlarmClass::Alarm;
    EXPECT_TRUE(window->lastTransactionLabel()->styleSheet().contains(lastIsAlarm ? u"#ff0000" : u"#000080"));
    EXPECT_GT(window->model(MonitorPage::CardsInstalled)->rowCount(), 0);
    EXPECT_TRUE(window->cardUserTotal(CardUserList::Installed)->text().startsWith(u"Total Card Installed : "));

    // The second tick sets the alarm panel red and fills the clock and free-space labels.
    live->secondTick();
    EXPECT_EQ(window->alarmPanel()->property("panelColour").toInt(), int(PanelColour::Red));
    EXPECT_FALSE(window->clockLabel()->text().isEmpty());
    EXPECT_TRUE(window->freeSpaceLabel()->text().startsWith(u"Free Space : "));
    window->pages()->setCurrentIndex(window->pages()->indexOf(window->pageWidget(MonitorPage::Online)));
    window->resize(1400, 720);
    EXPECT_TRUE(gv::test::saveWindowShot(*window, QStringLiteral("gvclient-monitor.png")));

    // F8: the "ST" that comes back stops the flashing and clears the door.
    window->toolAction(QStringLiteral("[F8] Acknowledge Alarm"))->trigger();
    ASSERT_TRUE(drainUntil([&] { return !monitor->alarmPending(); }));
    // The panel is back to normal right after the acknowledgement and is still normal after the
    // next tick, so the tick does not bring the red back.
    EXPECT_EQ(window->alarmPanel()->property("panelColour").toInt(), int(PanelColour::Normal));
    EXPECT_EQ(window->model(MonitorPage::Doors)->cell(door5, 6), u"No");
    live->secondTick();
    EXPECT_EQ(window->alarmPanel()->property("panelColour").toInt(), int(PanelColour::Normal));
}

TEST_F(LiveWindow, PulseFromTheDoorPopupAndItsLockOut)
{
    open();
    const int door2 = doorRowOf(QStringLiteral("00"), QStringLiteral("03"), QStringLiteral("02"));
    ASSERT_GE(door2, 0);
    bool lockedAfterRun = false;
    // Scripted popup step: press Pulse Door Open, note whether the button is disabled right after
    // the run, then close the popup.
    dialogs.steps.push_back([&](QDialog& popup) {
        auto* pulse = popup.findChild<QPushButton*>(QStringLiteral("Pulse Door Open"));
        EXPECT_TRUE(pulse && pulse->isEnabled());
        pulse->click();
        lockedAfterRun = !pulse->isEnabled();
        return int(QDialog::Rejected);
    });
    // The popup's title is "Door [name]", with the name taken from column 1 of the row, and
    // opening it moves the Doors grid's current row to that door.
    live->openDoorPopup(door2);
    ASSERT_EQ(dialogs.opened.size(), 1);
    EXPECT_EQ(dialogs.opened[0], QStringLiteral("Door [") + window->model(MonitorPage::Doors)->cell(door2, 1) + u']');
    EXPECT_TRUE(lockedAfterRun) << "the pulse button waits 5 s after the run";
    EXPECT_EQ(window->grid(MonitorPage::Doors)->currentIndex().row(), door2);

    std::vector<QByteArray> pulses;
    // Polls the simulated controller at bus 0, unit 3 until it has received an "O0" command;
    // exactly one, with data "3", is expected.
    ASSERT_TRUE(waitFor([&] {
        sim.withController(0, 3, [&](sim::SimController& c) {
            const auto it = c.received().find("O0");
            pulses = it == c.received().end() ? std::vector<QByteArray>{} : it->second;
        });
        return !pulses.empty();
    }));
    EXPECT_EQ(pulses, std::vector<QByteArray>{"3"});
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("F3")); }));
    QStringList feedback;
    // Characters 1 and 2 of feedback column 11 give each row's code; both D3 and F3 must appear,
    // and the D3 row is cyan.
    for (int r = 0; r < window->model(MonitorPage::Feedback)->rowCount(); ++r)
        feedback << window->model(MonitorPage::Feedback)->cell(r, 11).mid(1, 2);
    EXPECT_TRUE(feedback.contains(u"D3"));
    EXPECT_TRUE(feedback.contains(u"F3"));
    EXPECT_TRUE(keeping->seen(QStringLiteral("S7")));
    EXPECT_EQ(foreground(MonitorPage::Feedback, int(feedback.indexOf(u"D3"))), QColor(0, 255, 255));

    // Without the right, the popup's buttons stay disabled.
    window->menuAction(QStringLiteral("Download/Pulse Door Open"))->setEnabled(false);
    // With the menu right taken away the popup's buttons are disabled, and no second job runs, so
    // runs stays at 1.
    dialogs.steps.push_back([&](QDialog& popup) {
        EXPECT_FALSE(popup.findChild<QPushButton*>(QStringLiteral("Pulse Door Open"))->isEnabled());
        return int(QDialog::Rejected);
    });
    live->openDoorPopup(door2);
    EXPECT_EQ(send->runs, 1);
}

TEST_F(LiveWindow, DoorSettingFromThePopupNeedsTheDoorsRow)
{
    QStringList opened;
    // Registered as a targeted entry, so opening it records the door name passed in instead of
    // opening a window.
    catalogue.addTargeted(QStringLiteral("Data/Door Setting/Individual Door Setting"),
                          [&](const QString& door) { opened << door; });
    open();
    const int row = doorRowOf(QStringLiteral("00"), QStringLiteral("03"), QStringLiteral("01"));
    ASSERT_GE(row, 0);
    const QString name = window->model(MonitorPage::Doors)->cell(row, 1);
    const auto pressDoorSetting = [](QDialog& popup) {
        popup.findChild<QPushButton*>(QStringLiteral("Door Setting"))->click();
        return int(QDialog::Rejected);
    };
    dialogs.steps.push_back(pressDoorSetting);
    live->openDoorPopup(row);
    EXPECT_EQ(opened, QStringList{name});

    // The row is gone from the database while the list still shows it.
    db::Table doors(module->database(), module->tableName(QStringLiteral("CDOORCS")));
    doors.setIndexName(QStringLiteral("I_FNAME"));
    doors.open();
    ASSERT_TRUE(doors.findKey({name}));
    doors.remove();
    dialogs.steps.push_back(pressDoorSetting);
    live->openDoorPopup(row);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_FALSE(clientBoxes.shown().empty());
    EXPECT_EQ(clientBoxes.last().text, TDoorCommands::MissingDoorText);
}

TEST_F(LiveWindow, ReloadCardMemoryIgnoresAPressWhileItRuns)
{
    int reloads = 0;
    open();
    // Inside the hook, a second F10 press and a direct reloadCards() call both arrive while the
    // reload runs and are ignored, so the count is 1. A reloadCards() call after the run has
    // finished runs the hook again.
    live->setReloadCards([&] {
        ++reloads;
        live->hotKey(QStringLiteral("[F10] Reload Card to Memory"));  // a second press meanwhile
        live->reloadCards();
    });
    window->toolAction(QStringLiteral("[F10] Reload Card to Memory"))->trigger();
    EXPECT_EQ(reloads, 1);
    live->reloadCards();
    EXPECT_EQ(reloads, 2);
}

TEST_F(LiveWindow, ControllerDoubleClickOpensDownloadSettingsUnderItsRight)
{
    QStringList opened;
    catalogue.addTargeted(QStringLiteral("Download/Reload Settings to Controller"),
                          [&](const QString& controller) { opened << controller; });
    open();
    ui::RowsModel* controllers = window->model(MonitorPage::Controllers);
    ASSERT_GT(controllers->rowCount(), 0);
    // Opens the download-settings entry for the controller named in column 1 of row 0; once the
    // menu action is disabled, activating the row opens nothing.
    live->controllerActivated(0);
    EXPECT_EQ(opened, QStringList{controllers->cell(0, 1)});
    window->menuAction(QStringLiteral("Download/Reload Settings to Controller"))->setEnabled(false);
    live->controllerActivated(0);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(LiveWindow, LocateCardHolderShowsTheCardUserOrSaysItCannotFindOne)
{
    open();
    const sample::SampleCardUser holder = site.cardUsers.front();
    QStringList shown;
    // Builds a dialog step that picks the search kind in the "By" combo, types the text and
    // accepts.
    const auto search = [&](const QString& by, const QString& text) {
        return [=](QDialog& d) {
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("By"));
            combo->setCurrentIndex(combo->findText(by));
            d.findChild<QLineEdit*>(QStringLiteral("Text"))->setText(text);
            return int(QDialog::Accepted);
        };
    };
    // The steps are used in order: the search by name, then the card user dialog, whose Card
    // Number and Name labels are read.
    dialogs.steps.push_back(search(QStringLiteral("By Name"), holder.name));
    dialogs.steps.push_back([&](QDialog& d) {
        for (const char* field : {"Card Number", "Name"})
            shown << d.findChild<QLabel*>(QLatin1String(field))->text();
        return int(QDialog::Rejected);
    });
    TCardLocator locator(module->database());
    live->locateCardHolder(locator);
    EXPECT_EQ(dialogs.opened, (QStringList{"Locate Card Holder", "Locate Card User"}));
    EXPECT_EQ(shown, (QStringList{holder.card, holder.name}));

    // A search that finds no card opens no card user dialog and shows NotFoundText.
    dialogs.steps.push_back(search(QStringLiteral("By Card Number"), QStringLiteral("999998")));
    live->locateCardHolder(locator);
    ASSERT_FALSE(clientBoxes.shown().empty());
    EXPECT_EQ(clientBoxes.last().text, TCardLocator::NotFoundText);
}

TEST_F(LiveWindow, TheServerDroppingTheClientEndsTheProgramWithItsMessage)
{
    open();
    live->secondTick();
    EXPECT_TRUE(ended.isEmpty());
    // After every client is disconnected, each second tick checks the link until the end callback
    // fires with DroppedText as its message.
    core->clients().disconnectAllClients();
    ASSERT_TRUE(waitFor([&] {
        live->secondTick();
        return !ended.isEmpty();
    }));
    EXPECT_EQ(ended, QStringList{QStringLiteral("Gardova CS|") + TClientMonitor::DroppedText});
}

}  // namespace
}  // namespace gv::client::test
