// Configuration sent to a simulated controller decides the swipes it reports:
// through the script commands, and over the wire as the server sends it.
#include "CommHarness.h"

using namespace gv;
using namespace gv::sim;
using namespace gv::sim::test;

namespace {

// The last event the controller recorded: its code characters.
QByteArray lastCode(Simulator& sim, int bus, int unit)
{
    // The last two characters of the newest logged event are its code, such as 30 for a valid
    // swipe; the result is empty when nothing is logged.
    QByteArray code;
    sim.withController(bus, unit, [&](SimController& c) { code = c.log().empty() ? QByteArray() : c.log().back().right(2); });
    return code;
}

void configure(Simulator& sim, int bus, int unit, const QByteArray& command, const QByteArray& data)
{
    // Hands the request straight to the controller's handler, with no link between, and requires a
    // reply. The ASSERT inside the lambda only leaves the lambda, and the outer ASSERT needs
    // withController to report success.
    ASSERT_TRUE(sim.withController(bus, unit, [&](SimController& c) {
        SimRequest r;
        r.unit = unit;
        r.command = command;
        r.data = data;
        ASSERT_TRUE(c.handle(r).reply.has_value());
    }));
}

class ScriptedSwipes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sim.execute(QStringLiteral("udp-port 0")), u"ok");
        ASSERT_FALSE(sim.execute(QStringLiteral("add 0 1 2 udp")).startsWith(u"error"));
    }
    Simulator sim;
};

TEST_F(ScriptedSwipes, UnconfiguredControllerKeepsTheValidDefault)
{
    // With no kept record the controller reports 30 (C0 Valid Entry Access) for any card, and its
    // store lists nothing.
    EXPECT_EQ(sim.execute(QStringLiteral("decide 0 1 00 123456")), u"30 C0 Valid Entry Access");
    ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 123456")), u"ok");
    EXPECT_EQ(lastCode(sim, 0, 1), "30");
    EXPECT_EQ(sim.execute(QStringLiteral("received 0 1 stored")), u"nothing stored");
    // A command the store does not keep leaves it unconfigured.
    configure(sim, 0, 1, "O0", "1");
    EXPECT_EQ(sim.execute(QStringLiteral("decide 0 1 00 123456")), u"30 C0 Valid Entry Access");
    // received still lists O0 among the commands, although the store kept nothing from it.
    EXPECT_EQ(sim.execute(QStringLiteral("received 0 1")), u"O0 1");
}

TEST_F(ScriptedSwipes, ConfiguredControllerDecidesAndAnExplicitCodeStillWins)
{
    // The erase alone makes the store configured, so decide() applies its rules from here on;
    // 100001 is on level 01, the built-in free level, and so is valid.
    configure(sim, 0, 1, "71", "");
    configure(sim, 0, 1, "i0", "10000101123400");
    configure(sim, 0, 1, "i0", "10000201123410");
    // Sets the controller clock to 2026-12-14 10:00:00 as YYYYMMDDhhmmss, the time at which decide
    // and swipe judge each card.
    ASSERT_EQ(sim.execute(QStringLiteral("clock 0 1 20261214100000")), u"ok");
    const struct {
        const char* swipe;
        const char* code;
        const char* decided;
    } cases[] = {
        {"swipe 0 1 00 100001", "30", "30 C0 Valid Entry Access"},
        {"swipe 0 1 00 999999", "32", "32 C2 Unknown Card Number"},
        {"swipe 0 1 00 100002", "67", "67 Cg Inactive Card"},
        {"swipe 0 1 28 100001", "4A", "4A CJ Wrong Time Zone"},  // reader 0x28 = 40: no door
    };
    for (const auto& c : cases) {
        // Checks decide with the same arguments before swipe records the event.
        const QString decide = QString::fromLatin1(c.swipe).replace(QStringLiteral("swipe"), QStringLiteral("decide"));
        EXPECT_EQ(sim.execute(decide), QLatin1String(c.decided)) << c.swipe;
        ASSERT_EQ(sim.execute(QLatin1String(c.swipe)), u"ok");
        EXPECT_EQ(lastCode(sim, 0, 1), c.code) << c.swipe;
    }
    // A fifth argument is an explicit hex code and is logged as given, both for a card decide()
    // would refuse (999999) and for a valid one (47).
    ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 999999 30")), u"ok");
    EXPECT_EQ(lastCode(sim, 0, 1), "30") << "an explicit code is recorded as given";
    ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 100001 47")), u"ok");
    EXPECT_EQ(lastCode(sim, 0, 1), "47");
}

TEST_F(ScriptedSwipes, ReceivedListsCommandsThenWhatIsStored)
{
    configure(sim, 0, 1, "i0", "10000101123400");
    configure(sim, 0, 1, "D0", "9999991234");
    // The full listing is the received commands, then "stored:" and the store's own listing, which
    // includes the refused D0 line.
    EXPECT_EQ(sim.execute(QStringLiteral("received 0 1")),
              u"D0 9999991234\ni0 10000101123400\nstored:\n"
              u"card 100001 level 01 pin 1234 expired 0 disabled 0 floor 00\n"
              u"rejected D0 9999991234: card 999999 is not installed");
    // A command argument narrows the list to that command, and "stored" gives only the store
    // listing.
    EXPECT_EQ(sim.execute(QStringLiteral("received 0 1 i0")), u"i0 10000101123400");
    EXPECT_EQ(sim.execute(QStringLiteral("received 0 1 stored")),
              u"card 100001 level 01 pin 1234 expired 0 disabled 0 floor 00\n"
              u"rejected D0 9999991234: card 999999 is not installed");
}

TEST_F(ScriptedSwipes, BadArgumentsAreErrors)
{
    // Missing arguments, month 13, a non-hex reader or code, and an absent unit 9 are all errors,
    // and none may record an event.
    for (const char* line : {"clock 0 1", "clock 0 1 20261399100000", "swipe 0 1 00 100001 zz", "decide 0 1 00",
                             "decide 0 1 zz 100001", "decide 0 9 00 100001"})
        EXPECT_TRUE(sim.execute(QLatin1String(line)).startsWith(u"error")) << line;
    EXPECT_TRUE(sim.withController(0, 1, [](SimController& c) { EXPECT_TRUE(c.log().empty()); }));
}

// A download as the server sends it, over the UDP link, then swipes.
TEST(DownloadOverUdp, StoredConfigurationDecidesTheSwipe)
{
    CommHarness h;
    h.add(0, 4, QStringLiteral("8"), Link::Udp, QStringLiteral("Gate"));  // Korvex-16: doors up to 19
    // Door 8 of bus 0 unit 4 is named Annex and card 100001 has a holder, so the records carry
    // door and holder names.
    model::DoorRow door;
    door.name = QStringLiteral("Annex");
    door.bus = QStringLiteral("0");
    door.addr = QStringLiteral("4");
    door.doorNo = QStringLiteral("8");
    h.rows.doors.push_back(door);
    h.cards.holders[QStringLiteral("100001")] = model::CardHolder{QStringLiteral("Alice Brown"), QStringLiteral("Clerk"),
                                                                  QStringLiteral("Sales"), QStringLiteral("Day")};
    h.build();

    // Level 05: door 8 in zone 02 (office hours on weekdays), all others none.
    QByteArray doors(64, '0');
    // Door n's zone sits at characters 2n and 2n+1, so offset 16 puts zone 02 on door 8.
    doors.replace(16, 2, "02");
    // Sent in order: the clock first, and each erase before the writes of its kind, so the
    // controller ends up holding exactly these records.
    const std::vector<std::pair<QByteArray, QByteArray>> download = {
        {"00", "20261214100000"},  // Monday 10:00
        {"61", ""},
        {"21", ""},
        {"20", "02" + QByteArray("0800") + "1200" + "1300" + "1700" + "0000" + "0000"},
        {"31", ""},
        {"30", "02" + QByteArray("00") + "0202020202" + "00" + "00" + "00"},
        {"41", ""},
        {"40", "05" + QByteArray("01012020") + "31122099" + doors},
        {"71", ""},
        {"i0", "10000105123400"},
        {"i0", "10000205123410"},
    };
    for (const auto& [command, data] : download) {
        proto::ExchangeRequest req;
        req.command = command;
        req.data = data;
        req.retry = true;
        const auto out = h.comm->exchange(0, 4, req);
        ASSERT_EQ(out.result, proto::ExchangeResult::Valid) << command.constData();
        // The reply holds the command followed by '1' at characters 3 to 5, e.g. "i01" for an i0
        // line.
        EXPECT_EQ(out.reply.mid(3, 3), command + "1");
    }
    const QString stored = h.sim->execute(QStringLiteral("received 0 4 stored"));
    // No rejected entry means every line of the download was kept.
    EXPECT_FALSE(stored.contains(u"rejected")) << stored.toStdString();

    // Reader 0x10 = 16 serves door 8; reader 0x11 door 9.
    for (const char* line : {"swipe 0 4 10 100001", "swipe 0 4 11 100001", "swipe 0 4 10 100002", "swipe 0 4 10 777777"})
        ASSERT_EQ(h.sim->execute(QLatin1String(line)), u"ok");
    std::vector<model::TTransRecord> got;
    // Each pass polls the one unit, and the four events may need several passes, so this loops
    // until all four are in or ten passes have run.
    for (int pass = 0; pass < 10 && got.size() < 4; ++pass) {
        ASSERT_EQ(h.comm->runPass(0), 1);
        for (auto& r : h.records())
            got.push_back(r);
    }
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].code.str(), u"C0");
    EXPECT_EQ(got[0].description.str(), u"Valid Entry Access");
    EXPECT_EQ(got[0].name.str(), u"Alice Brown");
    EXPECT_EQ(got[0].doorName.str(), u"Annex");
    // The date comes from the controller clock set by the 00 line, written as YYYY/MM/DD.
    EXPECT_EQ(got[0].date.str(), u"2026/12/14");
    // Door 9 has no zone in level 05, card 100002 is disabled and 777777 is not installed, giving
    // CJ, Cg and C2 in swipe order.
    EXPECT_EQ(got[1].code.str(), u"CJ");
    EXPECT_EQ(got[2].code.str(), u"Cg");
    EXPECT_EQ(got[3].code.str(), u"C2");
    EXPECT_EQ(got[3].name.str(), u"Unlisted User");
}

}  // namespace
