// The client's main window bound to a link whose server is killed: the end
// of the program reaches the operator as a box with the program's texts and
// titles, whether the link is given up or a server back too soon drops it.
#include "ServerRig.h"

#include "client/MainMenu.h"
#include "client/monitor/DoorCommands.h"
#include "client/monitor/OnlinePhoto.h"
#include "client/ui/ClientMainWindow.h"
#include "client/ui/LiveMonitor.h"
#include "common/widgets/WindowContext.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

namespace gv::reliability {
namespace {

class ServerGoneWindow : public ServerGoneFixture {};

TEST_F(ServerGoneWindow, TheEndOfTheProgramIsShownInABoxWithItsTitle)
{
    struct Case {
        const char* name;
        bool serverBackSoon;  // started again before fifty failures
        QString title, text;
        const char* card;
    };
    const Case cases[] = {
        {"server stays away", false, QStringLiteral("Gardova Client"), client::TClientMonitor::ConnectionLostText,
         "100041"},
        {"server back after a few failures", true, QStringLiteral("Gardova CS"), client::TClientMonitor::DroppedText,
         "100042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves its server killed, so the second case starts one again before its
        // client logs on.
        if (!rig.server)
            ASSERT_TRUE(rig.start()) << rig.serverErrors().toStdString();
        link::ClientLinkConfig cfg = rig.linkConfig();
        // Short waits so that fifty failures take seconds: with a 200 ms reply wait and a 50 ms
        // pause, fifty failed polls take about 12.5 s, well inside the 60 s wait below.
        cfg.timings.idleDelayMs = 50;
        cfg.timings.pollWaitSteps = 4;
        RunningClient running(cfg);
        ASSERT_TRUE(running.logOn());

        gv::test::RecordingMessageBoxes boxes;
        gv::test::ScriptedDialogs dialogs;
        const ui::WindowContext context{boxes, QStringLiteral("Gardova Client"), dialogs};
        client::TWindowCatalogue catalogue;
        client::ClientMainWindow window(catalogue, boxes);
        client::test::RecordingSendData send;
        client::TDoorCommands doors(send, running.tables);
        client::TOnlinePhoto photo(running.tables, rig.dir.path());
        client::LiveMonitor live(window, running.monitor, running.tables, doors, photo, catalogue, context,
                                 rig.dir.path());
        window.setLoggedIn(true);
        window.show();
        // The window's own timers, driven here.
        const auto tick = [&] {
            live.drainTick();
            live.secondTick();
        };
        // A card that reaches the client proves the link and the window's drain work before the
        // kill, so a box shown later comes from the outage alone.
        ASSERT_EQ(rig.simCommand(QStringLiteral("swipe 0 1 00 ") + QLatin1String(c.card)).value(0), u"ok");
        ASSERT_TRUE(waitFor([&] {
            tick();
            return running.sawCard(QLatin1String(c.card));
        }));
        ASSERT_TRUE(boxes.shown().empty());

        rig.kill();
        // Three failures are far below the limit of fifty, so the restarted server meets the stale
        // client and drops it rather than the client giving the link up.
        if (c.serverBackSoon) {
            ASSERT_TRUE(waitFor([&] {
                tick();
                return running.link.linkFailures() >= 3;
            }, 20000, 5));
            ASSERT_TRUE(rig.start()) << rig.serverErrors().toStdString();
        }
        // Both timers are driven on every check, every 5 ms, because the box appears only from
        // inside a tick.
        ASSERT_TRUE(waitFor([&] {
            tick();
            return !boxes.shown().empty();
        }, 60000, 5));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        // The expected titles differ by case, and only the first matches the title in the window
        // context.
        EXPECT_EQ(boxes.last().title, c.title);
        EXPECT_EQ(boxes.last().text, c.text);
        // Two more ticks after the box show that the end is reported once and not again on later
        // ticks.
        tick();
        tick();
        EXPECT_EQ(boxes.shown().size(), 1u) << "shown once";
        EXPECT_TRUE(gv::test::saveWindowShot(
            window, QStringLiteral("gvclient-server-gone-%1.png").arg(c.serverBackSoon ? "dropped" : "lost")));
    }
}

}  // namespace
}  // namespace gv::reliability
