// Door, zone and global settings changed through the editors' rules, sent
// through the send-data run over a real server core, as the simulated
// controller stores them.
#include "config/AntiPassbackZones.h"
#include "config/ControllerList.h"
#include "config/ControllerNotices.h"
#include "config/DoorSettings.h"
#include "config/GlobalDoorSetting.h"
#include "config/InterlockSetting.h"
#include "download/tests/core/ClientOverCore.h"

namespace gv::config {
namespace {

using core::test::waitFor;

// The helpers read the client's Door table and the simulator's lines for the controller at bus 0,
// unit 1.
class DoorSettingsAtSimulator : public download::test::ClientOverCore {
protected:
    // The name of the door at bus 0, unit 1 ("Entrance", a "Tavrin A4").
    QString doorName(int doorNo)
    {
        db::Table& t = module->table(client::ClientTable::Door);
        // Bus and address are compared as two-digit text. The door number is padded the same way,
        // so 3 becomes "03".
        for (t.first(); !t.eof(); t.next())
            if (t.fieldText(QStringLiteral("T_BUS")) == u"00" && t.fieldText(QStringLiteral("T_ADDR")) == u"01"
                && t.fieldText(QStringLiteral("T_DOORNO")) == QStringLiteral("%1").arg(doorNo, 2, 10, QLatin1Char('0')))
                return t.fieldText(QStringLiteral("T_NAME")).trimmed();
        // An empty name means no such door; the test asserts this only for door 3.
        return {};
    }

    QStringList received(const QString& what)
    {
        // Returns what the simulator reports for bus 0, unit 1 for a command code or "stored", one
        // entry per line.
        return sim.execute(QStringLiteral("received 0 1 ") + what).split(u'\n');
    }

    static QString lineStarting(const QStringList& lines, const QString& start)
    {
        for (const QString& l : lines)
            if (l.startsWith(start))
                return l;
        // An empty result means no line has that start yet; the polls below wait on this.
        return {};
    }
};

TEST_F(DoorSettingsAtSimulator, DoorZoneAndGlobalSettingsAreStoredAsSent)
{
    const QString door3 = doorName(3);
    ASSERT_FALSE(door3.isEmpty());

    TDoorSettings settings(*module, clientBoxes, *sendData);
    // The edit starts from the door's current settings, so only the fields set below change.
    DoorSettings s = *settings.read(door3);
    s.security = true;
    s.cardPinMode = true;
    s.localPin1 = QStringLiteral("2468");
    s.localPin1Tz = QStringLiteral("03");
    s.exitButtonTz = QStringLiteral("04");
    // Queues a yes for the next question box, so save goes on to send.
    clientBoxes.answerNext(true);
    ASSERT_TRUE(settings.save(door3, s));

    // The door line of door 3 begins with "4".
    EXPECT_TRUE(waitFor([&] { return !lineStarting(received(QStringLiteral("10")), QStringLiteral("10 4")).isEmpty(); }))
        << received(QStringLiteral("10")).join(u'\n').toStdString();
    // Read only after the door line has arrived, so the stored state already reflects the send.
    const QString stored3 = lineStarting(received(QStringLiteral("stored")), QStringLiteral("door 3 "));
    EXPECT_TRUE(stored3.contains(QStringLiteral("cardpinmode 1 security 1"))) << stored3.toStdString();
    EXPECT_TRUE(stored3.contains(QStringLiteral("pin1 2468 tz 03"))) << stored3.toStdString();
    EXPECT_TRUE(stored3.endsWith(QStringLiteral("exit-tz 04"))) << stored3.toStdString();

    // The zone editor's short line keeps the other settings in place.
    const QString door0 = doorName(0);
    TAntiPassbackZones zones(*module, clientBoxes, *sendData);
    clientBoxes.answerNext(true);
    // Gives door 0 the zones 12 in and 34 out, which the simulator stores as "zones in 12 out 34".
    ASSERT_TRUE(zones.save(door0, 12, 34));
    QString stored0;
    // Polls because the server core delivers on its own timing. The last poll's line stays in
    // stored0 for the checks that follow.
    EXPECT_TRUE(waitFor([&] {
        stored0 = lineStarting(received(QStringLiteral("stored")), QStringLiteral("door 0 "));
        return stored0.contains(QStringLiteral("zones in 12 out 34"));
    })) << received(QStringLiteral("stored")).join(u'\n').toStdString();
    // The short zone line leaves exit-tz unset ("--") and keeps lock 5 open 10 as the simulator
    // already held them.
    EXPECT_TRUE(stored0.endsWith(QStringLiteral("exit-tz --"))) << stored0.toStdString();
    EXPECT_TRUE(stored0.contains(QStringLiteral("lock 5 open 10"))) << stored0.toStdString();

    TGlobalDoorSetting global(*module, clientBoxes, *sendData);
    // If nothing is read, the edit starts from default global settings.
    GlobalDoorSettings g = global.read().value_or(GlobalDoorSettings{});
    g.antiPassback = true;
    g.cardLockOut = true;
    g.facilityCode = QStringLiteral("0042");
    // The third automatic pin and its time zone are stored together as "5555/06".
    g.autoPins[2] = QStringLiteral("5555");
    g.autoPinTimeZones[2] = QStringLiteral("06");
    clientBoxes.answerNext(true);
    ASSERT_TRUE(global.save(g));
    QString storedGlobal;
    EXPECT_TRUE(waitFor([&] {
        storedGlobal = lineStarting(received(QStringLiteral("stored")), QStringLiteral("global "));
        return !storedGlobal.isEmpty();
    }));
    EXPECT_TRUE(storedGlobal.startsWith(QStringLiteral("global lockout 1 antipassback 1")))
        << storedGlobal.toStdString();
    EXPECT_TRUE(storedGlobal.contains(QStringLiteral("facility 0042"))) << storedGlobal.toStdString();
    EXPECT_TRUE(storedGlobal.contains(QStringLiteral("5555/06"))) << storedGlobal.toStdString();

    EXPECT_EQ(sendData->failures, 0);
    // The simulator reports a "rejected" line for any line it refused; none must appear.
    EXPECT_TRUE(lineStarting(received(QStringLiteral("stored")), QStringLiteral("rejected")).isEmpty());
}

TEST_F(DoorSettingsAtSimulator, ClosingTheControllerListRefillsTheLinksControllerTable)
{
    LinkControllerNotices notices(*module, *link);
    TControllerList list(*module, clientBoxes, notices);
    ASSERT_TRUE(list.add({QStringLiteral("Spare"), QString(), 1, 9, 5, QStringLiteral("Local")}));
    // Adding to the list alone does not reach the link's controller table.
    EXPECT_FALSE(link->controllers().entry(1, 9).defined);
    // Closing the list is what refills the link's table through LinkControllerNotices.
    list.listClosed();
    const link::ControllerStatusEntry e = link->controllers().entry(1, 9);
    EXPECT_TRUE(e.defined);
    EXPECT_EQ(e.name.trimmed(), u"Spare");
    // The refill adds to the table and keeps the entries already there.
    EXPECT_TRUE(link->controllers().entry(0, 1).defined) << "the controllers already there stay";
}

}  // namespace
}  // namespace gv::config
