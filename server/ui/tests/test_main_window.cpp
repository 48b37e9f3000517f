// The server window on a running core: live transactions, an alarm from the
// simulator, the acknowledgement, logout and exit.
#include "WindowFixture.h"

#include "common/widgets/RowsModel.h"

#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

using namespace gv;
using namespace gv::ui;
using namespace gv::ui::test;

namespace {

// The Door List's alarm column ("Yes"/"No") of the named door.
QString doorAlarm(RowsModel& doors, const QString& name)
{
    // Scans for the row whose column 1 holds the name and returns column 6; a missing door gives a
    // marker text, so the failed check shows which door was absent.
    for (int r = 0; r < doors.rowCount(); ++r)
        if (doors.cell(r, 1) == name)
            return doors.cell(r, 6);
    return QStringLiteral("(no door %1)").arg(name);
}

}  // namespace

TEST_F(WindowFixture, ShowsTheSevenPagesAndTheOperator)
{
    openWindow();
    const QStringList expected{"Latest All Event List", "Latest Alarm Event List", "Door List", "Controller List",
                               "Connection List",       "Command Feedback",        "Command Exception"};
    // The page count must match the seven expected names before each tab title is compared.
    ASSERT_EQ(window->pages()->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(window->pages()->tabText(i), expected[i]);
    EXPECT_EQ(window->userPanel()->text(), u"User : [Tavrin]");
    EXPECT_EQ(window->pageModel(ServerMainWindow::AllEvents)->headerData(11, Qt::Horizontal).toString(),
              u"Transactions");
    // The simulator's controllers fill this page, so it has at least one row.
    EXPECT_GT(window->pageModel(ServerMainWindow::Controllers)->rowCount(), 0);
    EXPECT_FALSE(window->clockPanel()->text().isEmpty());
    EXPECT_TRUE(window->diskPanel()->text().contains(u"Free Space")) << window->diskPanel()->text().toStdString();
}

TEST_F(WindowFixture, AnAlarmMarksTheDoorAndBlocksLogoutAndExitUntilAcknowledged)
{
    openWindow();
    // Two ordinary swipes before the alarm; the test waits until both C0 entries are listed.
    sim.execute(QStringLiteral("swipe 0 1 05 100003"));
    sim.execute(QStringLiteral("swipe 1 2 00 100004"));
    ASSERT_TRUE(waitFor([&] { return onlineCodes().count(QStringLiteral("C0")) >= 2; }));
    RowsModel& doors = *window->pageModel(ServerMainWindow::Doors);
    EXPECT_EQ(doorAlarm(doors, QStringLiteral("Entrance D2")), u"No");

    // "Door Forced Open" at reader 05 of bus 0 unit 1: door index 1.
    sim.execute(QStringLiteral("event 0 1 47 05"));
    // The alarm state is set asynchronously once the event is processed.
    ASSERT_TRUE(waitFor([&] { return core->monitor().alarmState(); }));
    // An alarm maximizes the window; showNormal below undoes this before the resize.
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(doorAlarm(doors, QStringLiteral("Entrance D2")), u"Yes");
    EXPECT_EQ(doorAlarm(doors, QStringLiteral("Entrance D1")), u"No");
    EXPECT_EQ(window->pageModel(ServerMainWindow::AlarmEvents)->rowCount(), 1);
    // The alarm page's tab text turns red; after the acknowledgement it goes back to an invalid
    // QColor, the default.
    EXPECT_EQ(window->pages()->tabBar()->tabTextColor(ServerMainWindow::AlarmEvents), QColor(Qt::red));
    EXPECT_TRUE(window->lastTransPanel()->text().contains(u"Door Forced Open"));
    EXPECT_EQ(window->pageModel(ServerMainWindow::AllEvents)->cell(0, 11), u"(CG) Door Forced Open");

    // The alarm panel follows the core's beeper ticks (red with 500 Hz, yellow
    // with 1000 Hz, alternating); the window's own clock tick leaves it alone.
    std::vector<server::PanelColour> colours;
    // Three core ticks: the colour never goes back to normal and alternates, so the first and
    // third match and the second differs.
    for (int i = 0; i < 3; ++i) {
        core->secondTick();
        const server::TBeeper::Tick tick = core->lastBeeperTick();
        colours.push_back(tick.panel);
        const bool red = tick.panel == server::PanelColour::Red;
        ASSERT_NE(tick.panel, server::PanelColour::Normal);
        EXPECT_EQ(tick.frequencyHz, red ? server::TBeeper::LowHz : server::TBeeper::HighHz);
        const QString style = window->alarmPanel()->styleSheet();
        EXPECT_TRUE(style.contains(red ? QColor(Qt::red).name() : QColor(Qt::yellow).name())) << style.toStdString();
        window->secondTick();
        // The window's own tick must leave the stylesheet exactly as the core's tick set it.
        EXPECT_EQ(window->alarmPanel()->styleSheet(), style);
    }
    EXPECT_NE(colours[0], colours[1]);
    EXPECT_EQ(colours[0], colours[2]);

    // The picture with live transactions and the alarm.
    window->secondTick();
    // Without leaving the maximized state the resize would not take effect before the shot.
    window->showNormal();
    window->resize(1400, 520);
    EXPECT_TRUE(gv::test::saveWindowShot(*window, QStringLiteral("gvserver-main.png")));

    // Logout, the Exit menu and closing the window are all refused.
    window->action(ServerMainWindow::Act::Logout)->trigger();
    EXPECT_TRUE(lastBoxIs(QStringLiteral("Please acknowledge the alarm first !!")));
    EXPECT_TRUE(core->session().loggedIn());
    boxes.answerNext(true);  // "Shut Down Gardova Server now?"
    window->action(ServerMainWindow::Act::Exit)->trigger();
    EXPECT_TRUE(lastBoxIs(QStringLiteral("Please acknowledge the alarm first !!")));
    // close() returns false because the close is refused while the alarm is on; the window stays
    // visible.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->closing());

    // F8: "ST" comes back through the online timer and clears it all.
    window->action(ServerMainWindow::Act::Acknowledge)->trigger();
    // The acknowledgement comes back as ST through the online timer, so the test waits for the
    // alarm state to clear.
    ASSERT_TRUE(waitFor([&] { return !core->monitor().alarmState(); }));
    EXPECT_EQ(onlineCodes().value(0), u"ST");
    EXPECT_EQ(doorAlarm(doors, QStringLiteral("Entrance D2")), u"No");
    EXPECT_EQ(window->pages()->tabBar()->tabTextColor(ServerMainWindow::AlarmEvents), QColor());
    // One more core tick after the acknowledgement gives the normal colour and empties the panel's
    // stylesheet.
    core->secondTick();
    EXPECT_EQ(core->lastBeeperTick().panel, server::PanelColour::Normal);
    EXPECT_TRUE(window->alarmPanel()->styleSheet().isEmpty());

    // Now the exit goes through: polling off, "SH" written.
    boxes.answerNext(true);
    window->action(ServerMainWindow::Act::Exit)->trigger();
    EXPECT_TRUE(window->closing());
    EXPECT_FALSE(window->isVisible());
    // Exiting turns polling off, unlike logout, which keeps it on.
    EXPECT_FALSE(core->comm().pollingEnabled());
    const QStringList rows = core::test::dailyRows(core->logFolder());
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QString& r) { return r.startsWith(u"SH:"); }))
        << rows.join(u' ').toStdString();
    // The program's shutdown after the window closed adds "SJ" but no second "SH".
    EXPECT_TRUE(core->shutdown());
    const QStringList all = core::test::dailyRows(core->logFolder());
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const QString& r) { return r.startsWith(u"SH:"); }), 1)
        << all.join(u' ').toStdString();
    // value() gives an empty string on an empty list, so a missing row fails the check instead of
    // crashing.
    EXPECT_EQ(all.value(all.size() - 1), u"SJ:");
}

TEST_F(WindowFixture, LogoutAndExitAskForThePassword)
{
    int relogins = 0;
    // Counts re-logins and logs in as a second user; it is set before openWindow because the
    // window takes its parts when it is built.
    parts.relogin = [&] {
        ++relogins;
        return core->login(QStringLiteral("GvcsServer"), QStringLiteral("Anna"), QStringLiteral("pw")) ==
               server::LoginOutcome::LoggedIn;
    };
    openWindow();

    // The password prompt now returns the right password with different case, which logout
    // rejects; no re-login happens.
    password = QStringLiteral("ridara");  // case counts
    window->action(ServerMainWindow::Act::Logout)->trigger();
    EXPECT_TRUE(lastBoxIs(QStringLiteral("Wrong Password")));
    EXPECT_EQ(relogins, 0);

    // nullopt is a cancelled prompt: Exit is confirmed but the window does not start closing.
    password = std::nullopt;  // cancelled
    boxes.answerNext(true);
    window->action(ServerMainWindow::Act::Exit)->trigger();
    EXPECT_FALSE(window->closing());

    password = QStringLiteral("wrong");
    boxes.answerNext(true);
    window->action(ServerMainWindow::Act::Exit)->trigger();
    EXPECT_FALSE(window->closing());
    // A wrong password on Exit writes S5, the same code a wrong log-in password gives.
    ASSERT_TRUE(waitFor([&] { return onlineCodes().value(0) == u"S5"; }));

    password = QStringLiteral("Ridara");
    // Switching away first shows that logout returns the window to the first page.
    window->pages()->setCurrentIndex(ServerMainWindow::Doors);
    window->action(ServerMainWindow::Act::Logout)->trigger();
    EXPECT_EQ(relogins, 1);
    EXPECT_EQ(window->pages()->currentIndex(), ServerMainWindow::AllEvents);
    EXPECT_EQ(window->userPanel()->text(), u"User : [Anna]");
    ASSERT_TRUE(waitFor([&] { return onlineCodes().contains(QStringLiteral("SH")); }));
    EXPECT_TRUE(core->comm().pollingEnabled());  // logout keeps polling
}

TEST_F(WindowFixture, DoubleClickOnAClientAsksAndDisconnectsIt)
{
    openWindow();
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    ASSERT_TRUE(waitFor([&] {
        // The client list is refreshed inside the wait, so row 0 exists when disconnectClientAt
        // runs.
        window->refreshClients();
        return core->clients().connectedClientCount() == 1;
    }));
    window->disconnectClientAt(0);  // answered No
    EXPECT_TRUE(lastBoxIs(QStringLiteral("DisConnect this client?")));
    // With No answered the client stays connected; after Yes the count drops to zero
    // asynchronously.
    EXPECT_EQ(core->clients().connectedClientCount(), 1);
    boxes.answerNext(true);
    window->disconnectClientAt(0);
    EXPECT_TRUE(waitFor([&] { return core->clients().connectedClientCount() == 0; }));
}
