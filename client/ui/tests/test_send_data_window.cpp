// The send-data window over a scripted server channel.
#include "client/ui/SendDataWindow.h"

#include "download/tests/FakeSendChannel.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/WindowShot.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace gv::client {
namespace {

using download::SendJob;
using download::SendOp;

// Holds the run at its n-th hand-over until released.
struct Gate {
    // Blocks the calling thread until release sets open. The predicate also covers a release that
    // happens before hold is reached, and it guards against spurious wake-ups.
    void hold() {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return open; });
    }
    // Sets open under the lock and then wakes every waiter, so no hold can miss the change.
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
};

TEST(SendDataWindow, CancelAsksThenStopsBeforeTheNextLine)
{
    gv::test::FakeClock clock;
    download::test::FakeSendChannel channel(clock);
    gv::test::RecordingMessageBoxes boxes;
    TSendDataForm form(channel, clock, boxes);
    Gate gate;
    std::atomic<int> held{0};
    // onAsk runs for each line the channel is asked to send. At the third line it records held and
    // blocks the run there until the gate is released.
    channel.onAsk = [&](int n) {
        if (n == 3) {
            held = 1;
            gate.hold();
        }
    };
    // Watches the window from its own event loop; acts once the run is held.
    bool shot = false;
    QTimer watch;
    watch.setInterval(5);
    // Polls every 5 ms on the form's own event loop. It acts only once the run is held and the bar
    // reads 40.
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        if (held.load() != 1 || form.bar()->value() != 40)
            return;
        watch.stop();
        EXPECT_EQ(form.topLabel()->text(), u"Sending <Access Level> ..");
        EXPECT_EQ(form.windowTitle(), u"Send Data");
        shot = gv::test::saveWindowShot(form, QStringLiteral("gvclient-send-data.png"));
        // The first click finds no queued answer, so the abort question is declined and the run
        // continues.
        form.cancelButton()->click();  // answered No: the run goes on
        boxes.answerNext(true);
        form.cancelButton()->click();
        // Releasing the gate lets the third line finish. The cancel requested before the release
        // then stops the run before the fourth line.
        gate.release();
    });
    watch.start();
    const bool done = form.run({SendOp::AccessLevel, 0, 1, {"01a", "02b", "03c", "04d", "05e"}, {}});
    EXPECT_TRUE(shot);
    EXPECT_FALSE(done);
    EXPECT_TRUE(form.lastReport().cancelled);
    // Exactly three lines reach the channel, and the held line completes.
    EXPECT_EQ(channel.log, (QStringList{"0-1 40 01a", "0-1 40 02b", "0-1 40 03c"}));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].title, u"Gardova Client");
    EXPECT_EQ(boxes.shown()[0].text, u"Confirm Abort This Operation ?");
}

TEST(SendDataWindow, EndsByNamingTheFailedCommands)
{
    gv::test::FakeClock clock;
    download::test::FakeSendChannel channel(clock);
    // Commands whose text is in failing are reported as failures by the fake channel.
    channel.failing = {"1234561234", "1234561"};
    gv::test::RecordingMessageBoxes boxes;
    TSendDataForm form(channel, clock, boxes);
    const QStringList card = {"12345605", "1234561234", "12345620991231", "1234561", "12345603"};
    // A run with failed commands still returns true and closes the form. The failures are reported
    // afterwards.
    EXPECT_TRUE(form.run({SendOp::InstallCard, 0, 3, card, {}}));
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().kind, MessageKind::Notice);
    // The notice counts the failures and names each failed command, with the controller range
    // 00-03 and the card number.
    EXPECT_EQ(boxes.last().text, u"2 commands failed:\nSet Card Pin 00-03 123456\nCard Enable 00-03 123456");
    EXPECT_EQ(form.bar()->value(), 100);
}

}  // namespace
}  // namespace gv::client
