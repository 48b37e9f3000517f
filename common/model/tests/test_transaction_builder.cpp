/*
 * Tests TransactionBuilder, which turns a raw event input into a stored record and a 156-character
 * online line. It takes controller and door names from tables, the card holder from a directory
 * and the description from the code. Each built transaction is put on the store queue and written
 * to the line sink, and some card events update the holder's last-seen data. The fixture defines
 * the Lobby controller at bus 0 unit 3 with doors 0, 1 and 15, a controller at bus 2 unit 15, one
 * card holder and names for two command letters. It wires the builder to fakes and a clock fixed
 * late on the events' date.
 */
#include "common/model/TransLines.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "testsupport/FakeClock.h"
#include "testsupport/ScopedCodePage.h"

#include <gtest/gtest.h>

#include <map>

using namespace gv::model;

namespace {

// Records every lookup and last-seen update so tests can count them. lookup answers only from
// holders, and touchLastSeen always succeeds.
class FakeDirectory final : public ICardHolderDirectory {
public:
    std::map<QString, CardHolder> holders;
    std::vector<QString> lookups;
    struct Touch {
        QString card, controller, door, date, time;
    };
    std::vector<Touch> touches;

    std::optional<CardHolder> lookup(const QString& cardNo) override
    {
        lookups.push_back(cardNo);
        auto it = holders.find(cardNo);
        return it == holders.end() ? std::nullopt : std::optional<CardHolder>(it->second);
    }
    bool touchLastSeen(const QString& card, const QString& controller, const QString& door, const QString& date,
                       const QString& time) override
    {
        touches.push_back({card, controller, door, date, time});
        return true;
    }
};

// Keeps each written line so tests can compare it with the line the builder returned.
class LineSink final : public IOnlineLineSink {
public:
    std::vector<QString> lines;
    void writeLine(const QString& line) override { lines.push_back(line); }
};

class BuilderTest : public ::testing::Test {
protected:
    // Door slots are indexed by bus, unit and door number. Only doors 0, 1 and 15 of the Lobby
    // controller are defined, so any other door number hits an undefined slot.
    BuilderTest()
    {
        controllers.at(0, 3).name = "Lobby";
        controllers.at(2, 15).name = "Far";
        doors.at(0, 3, 1).defined = true;
        doors.at(0, 3, 1).name = "Front Door";
        doors.at(0, 3, 0).defined = true;
        doors.at(0, 3, 0).name = "Gate";
        doors.at(0, 3, 15).defined = true;
        doors.at(0, 3, 15).name = "Back";
        cards.holders[QStringLiteral("001234")] = {QStringLiteral("A Very Long Card Holder Name Of Forty Chars"),
                                                   QStringLiteral("Engineer In Chief"), QStringLiteral("R&D"),
                                                   QStringLiteral("Day")};
        // Only G and 3 have command names; every other letter gets an empty name.
        builder.setCommandNames([](QChar l) {
            return l == u'G' ? QStringLiteral("Install Card") : l == u'3' ? QStringLiteral("Pulse Door") : QString();
        });
    }

    // An event from the Lobby controller, dated with the fixture's date and time, whose code,
    // reader and card vary per case.
    TransInput event(const char* code, const char* reader, const char* card = "001234")
    {
        TransInput in;
        in.code = QString::fromLatin1(code);
        in.date = QStringLiteral("2004/03/09");
        in.time = QStringLiteral("08:15:30");
        in.card = QString::fromLatin1(card);
        in.bus = QStringLiteral("00");
        in.unit = QStringLiteral("03");
        in.reader = QString::fromLatin1(reader);
        in.workstation = QStringLiteral("Server");
        in.ipAddress = QStringLiteral("127.0.0.1");
        return in;
    }

    // Fails the test if add returns nothing, and returns an empty transaction in that case so
    // later checks fail on values instead of crashing.
    BuiltTransaction build(const TransInput& in)
    {
        auto out = builder.add(in);
        EXPECT_TRUE(out.has_value());
        return out.value_or(BuiltTransaction{});
    }

    ControllerTable controllers;
    DoorTable doors;
    FakeDirectory cards;
    TransStoreQueue store{16};
    LineSink online;
    // The clock reads 23:59:58, so a record dated by the clock can be told apart from one dated by
    // its input.
    gv::test::FakeClock clock{QDateTime(QDate(2004, 3, 9), QTime(23, 59, 58))};
    // Members initialise in declaration order, so the builder is declared last to receive tables,
    // fakes and clock already built.
    TransactionBuilder builder{controllers, doors, cards, store, online, clock};
};

}  // namespace

TEST_F(BuilderTest, ControllerEventsNameTheirDoorByReader)
{
    // The door text is one of four kinds: a defined door's name, a marker for a door with no
    // definition, one for a number past the slots, or one for no door. CX puts on or off text by
    // reader instead, and some codes name no door at all.
    const struct {
        const char* code;
        const char* reader;
        const char* door;
    } cases[] = {
        {"CG", "05", "Front Door"},  // reader 5 -> door 1
        {"C0", "04", "Gate"},        // second reader of door 0
        {"C0", "1F", "Back"},        // reader 31 -> door 15
        {"C0", "02", "Door??"},      // door 2 not defined
        {"CG", "20", "Door!?"},      // reader 32 -> door 16, no slot
        {"CG", "28", "Door!!"},      // reader 0x28 = 40 -> no door
        {"Cf", "28", ""},            // invalid PIN beyond the readers: no door text
        {"Cf", "05", "Front Door"},
        {"CX", "01", "On"},
        {"CX", "02", "Off"},
        {"CX", "05", ""},
        {"C7", "05", ""},            // controller reset names no door
        {"CM", "05", ""},
        {"Ck", "05", "Front Door"},
        {"C0", "0x", "Gate"},        // a non-hex character counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " reader " + c.reader);
        const BuiltTransaction t = build(event(c.code, c.reader));
        EXPECT_EQ(t.record.doorName.str(), QString::fromLatin1(c.door));
        EXPECT_EQ(t.record.controllerName.str(), QStringLiteral("Lobby"));
        EXPECT_EQ(t.record.readerNo.str(), QString::fromLatin1(c.reader));
    }
}

TEST_F(BuilderTest, ControllerNameOnlyForBusesZeroToTwoInTwoDigitForm)
{
    // Bus and unit must each be two digits, with bus at most 02 and unit at most 15. A one-digit
    // form, a non-digit or unit 16 gives neither a controller name nor a door.
    const struct {
        const char* bus;
        const char* unit;
        const char* controller;
        const char* door;
    } cases[] = {
        {"00", "03", "Lobby", "Front Door"}, {"02", "15", "Far", "Door??"}, {"03", "03", "", ""},
        {"0", "3", "", ""},                 {"00", "16", "", ""},          {"0x", "03", "", ""},
    };
    for (const auto& c : cases) {
        TransInput in = event("CG", "05");
        in.bus = QString::fromLatin1(c.bus);
        in.unit = QString::fromLatin1(c.unit);
        const BuiltTransaction t = build(in);
        EXPECT_EQ(t.record.controllerName.str(), QString::fromLatin1(c.controller)) << c.bus << "/" << c.unit;
        EXPECT_EQ(t.record.doorName.str(), QString::fromLatin1(c.door)) << c.bus << "/" << c.unit;
    }
}

TEST_F(BuilderTest, ValidEntryNamesHolderAndUpdatesLastSeen)
{
    const BuiltTransaction t = build(event("C0", "05"));
    const TTransRecord& r = t.record;
    EXPECT_EQ(r.date.str(), QStringLiteral("2004/03/09"));
    EXPECT_EQ(r.time.str(), QStringLiteral("08:15:30"));
    EXPECT_EQ(r.code.str(), QStringLiteral("C0"));
    EXPECT_EQ(r.description.str(), QStringLiteral("Valid Entry Access"));
    EXPECT_EQ(r.busNo.str(), QStringLiteral("00"));
    EXPECT_EQ(r.unitNo.str(), QStringLiteral("03"));
    EXPECT_EQ(r.cardNo.str(), QStringLiteral("001234"));
    EXPECT_EQ(r.name.str(), QStringLiteral("A Very Long Card Holder Name O"));  // 30 characters
    // The job title is cut to its 12-character field.
    EXPECT_EQ(r.jobTitle.str(), QStringLiteral("Engineer In "));
    EXPECT_EQ(r.department.str(), QStringLiteral("R&D"));
    EXPECT_EQ(r.shift.str(), QStringLiteral("Day"));
    EXPECT_EQ(r.workstation.str(), QStringLiteral("Server"));
    ASSERT_EQ(cards.touches.size(), 1u);
    EXPECT_EQ(cards.touches[0].card, QStringLiteral("001234"));
    EXPECT_EQ(cards.touches[0].controller, QStringLiteral("Lobby"));
    EXPECT_EQ(cards.touches[0].door, QStringLiteral("Front Door"));
    // The last-seen date and time drop separators and seconds: 2004/03/09 08:15:30 becomes
    // 20040309 and 0815.
    EXPECT_EQ(cards.touches[0].date, QStringLiteral("20040309"));
    EXPECT_EQ(cards.touches[0].time, QStringLiteral("0815"));

    // One call to add both queued this same record and wrote this same line to the sink.
    TTransRecord stored;
    ASSERT_TRUE(store.take(stored));
    EXPECT_EQ(stored, r);
    ASSERT_EQ(online.lines.size(), 1u);
    EXPECT_EQ(online.lines[0], t.onlineLine);
    EXPECT_EQ(t.onlineLine.size(), 156);
    EXPECT_EQ(decodeOnlineLine(t.onlineLine).name.str(), r.name.str());
}

TEST_F(BuilderTest, HolderNameFillsAtMostThirtyBytesOfTheCodePage)
{
    const gv::test::ScopedCodePage cp(u"GBK");
    const QString zhang = QString::fromUtf8("张");
    cards.holders[QStringLiteral("001234")].name = zhang.repeated(20);
    const BuiltTransaction t = build(event("C0", "05"));
    // Twenty two-byte characters exceed the 30-byte name field, so 15 remain, and the line still
    // encodes to its full byte length.
    EXPECT_EQ(t.record.name.str(), zhang.repeated(15));
    const QByteArray line = toCodePage(t.onlineLine);
    ASSERT_EQ(line.size(), OnlineLineLength);
    EXPECT_EQ(decodeOnlineLine(t.onlineLine).name.str(), zhang.repeated(15));
}

TEST_F(BuilderTest, CardHolderRulesPerCode)
{
    // FFFFFF is never looked up, and an unknown card gets the Unlisted User text. Blanks in the
    // card become zeros for the lookup. C0 and Ci also update last-seen and fill the shift, C2 and
    // CH only fill the name, and CG and C4 name no holder.
    const struct {
        const char* code;
        const char* card;
        const char* name;
        bool lookedUp;
        bool touched;
        bool shift;
    } cases[] = {
        {"C0", "FFFFFF", "", false, false, false},
        {"C0", "999999", "Unlisted User", true, false, false},
        {"C0", "  1234", "A Very Long Card Holder Name O", true, true, true},  // blanks made "0"
        {"Ci", "001234", "A Very Long Card Holder Name O", true, true, true},
        {"C2", "001234", "A Very Long Card Holder Name O", true, false, false},
        {"CH", "001234", "A Very Long Card Holder Name O", true, false, false},
        {"CG", "001234", "", false, false, false},
        {"C4", "001234", "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.card);
        cards.lookups.clear();
        cards.touches.clear();
        const BuiltTransaction t = build(event(c.code, "05", c.card));
        EXPECT_EQ(t.record.name.str(), QString::fromLatin1(c.name));
        // The record keeps the card as received, blanks included, even when the lookup used the
        // zero-filled form.
        EXPECT_EQ(t.record.cardNo.str(), QString::fromLatin1(c.card));
        EXPECT_EQ(cards.lookups.size(), c.lookedUp ? 1u : 0u);
        if (c.lookedUp)
            EXPECT_EQ(cards.lookups[0], QString::fromLatin1(c.card).replace(u' ', u'0'));
        EXPECT_EQ(cards.touches.size(), c.touched ? 1u : 0u);
        EXPECT_EQ(t.record.shift.isEmpty(), !c.shift);
    }
}

TEST_F(BuilderTest, UnlistedUserIsTranslated)
{
    // The translator is applied to the unlisted text; any other text passes through unchanged.
    builder.setTranslator([](const QString& s) { return s == u"Unlisted User" ? QStringLiteral("Inconnu") : s; });
    EXPECT_EQ(build(event("C0", "05", "777777")).record.name.str(), QStringLiteral("Inconnu"));
}

TEST_F(BuilderTest, SoftwareEventsCarryOperatorAndDataChangeText)
{
    TransInput login;
    login.code = QStringLiteral("SG");
    login.card = QStringLiteral("supervisor-with-a-name-longer-than-thirty");
    login.workstation = QStringLiteral("WORKSTATION-NAME-22CH");
    login.ipAddress = QStringLiteral("192.168.100.200");
    // SG carries the operator in the card field. It becomes the name, cut to 30, and the card
    // number stays empty; with no date in the input, date and time come from the clock.
    const BuiltTransaction g = build(login);
    EXPECT_EQ(g.record.name.str(), login.card.left(30));
    EXPECT_TRUE(g.record.cardNo.isEmpty());
    EXPECT_EQ(g.record.date.str(), QStringLiteral("2004/03/09"));  // from the clock
    EXPECT_EQ(g.record.time.str(), QStringLiteral("23:59:58"));
    // The workstation is cut to 15 in the record but to 20 in the online line, so the two values
    // differ.
    EXPECT_EQ(g.record.workstation.str(), QStringLiteral("WORKSTATION-NAM"));
    const TOnlineTrans line = decodeOnlineLine(g.onlineLine);
    EXPECT_EQ(line.workstation.str(), QStringLiteral("WORKSTATION-NAME-22C"));  // 20 in the line
    EXPECT_EQ(line.ipAddress.str(), QStringLiteral("192.168.100.200"));

    TransInput changed;
    changed.code = QStringLiteral("S3");
    // S3 packs a 12-character operator and an 8-character name into 20 card characters. The
    // builder splits them, putting the second part in brackets after the description.
    changed.card = QStringLiteral("operator01AB") + QStringLiteral("CUSERCS1");
    ASSERT_EQ(changed.card.size(), 20);
    const BuiltTransaction s3 = build(changed);
    EXPECT_EQ(s3.record.name.str(), QStringLiteral("operator01AB"));
    EXPECT_EQ(s3.record.description.str(), QStringLiteral("Data Changed (CUSERCS1)"));
    EXPECT_TRUE(s3.record.cardNo.isEmpty());

    TransInput down;  // no name rules: the card text stays a card text
    down.code = QStringLiteral("SK");
    down.bus = QStringLiteral("00");
    down.unit = QStringLiteral("03");
    const BuiltTransaction sk = build(down);
    // SK still gets the controller name from bus and unit, but no door and no holder.
    EXPECT_EQ(sk.record.controllerName.str(), QStringLiteral("Lobby"));
    EXPECT_TRUE(sk.record.name.isEmpty());
    EXPECT_TRUE(sk.record.doorName.isEmpty());
}

TEST_F(BuilderTest, CommandOutcomesDescribeCommandAndNameItsDoor)
{
    // The first letter F, D or E chooses the OK, plain or failure wording around the command name
    // taken from the second letter. For Pulse Door the card holds a door number counted from 1.
    const struct {
        const char* code;
        const char* card;
        const char* description;
        const char* door;
    } cases[] = {
        {"FG", "001234", "Send Install Card OK", ""},
        {"DG", "001234", "Send Install Card", ""},
        {"EG", "001234", "Fail to send Install Card", ""},
        {"F3", "2", "Send Pulse Door OK", "Front Door"},  // " 2" -> "02" -> 2 - 1 = door 1
        {"F3", "1", "Send Pulse Door OK", "Gate"},
        {"F3", "3", "Send Pulse Door OK", "Door*?"},      // door 2 not defined
        {"F3", "", "Send Pulse Door OK", "Door!!"},       // "00" -> -1: no door
        {"F3", "x", "Send Pulse Door OK", ""},            // not two digits: no door text
        {"D0", "", "Send ", "Gate"},                      // letter without a command name
        {"DZ", "", "Send ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " '" + c.card + "'");
        TransInput in = event(c.code, "");
        in.card = QString::fromLatin1(c.card);
        // The operator name comes from detail and is cut to 30, while the card goes into the
        // record unchanged.
        in.detail = QStringLiteral("operator-name-that-is-over-30-chars");
        const BuiltTransaction t = build(in);
        EXPECT_EQ(t.record.description.str(), QString::fromLatin1(c.description));
        EXPECT_EQ(t.record.doorName.str(), QString::fromLatin1(c.door));
        EXPECT_EQ(t.record.name.str(), in.detail.left(30));
        EXPECT_EQ(t.record.cardNo.str(), in.card);
    }
}

TEST_F(BuilderTest, AcknowledgementOnlyWhileAnAlarmIsPending)
{
    TransInput ack;
    ack.code = QStringLiteral("ST");
    ack.card = QStringLiteral("operator");
    // With no alarm pending an acknowledgement builds nothing, so there is no line and no stored
    // record.
    EXPECT_FALSE(builder.add(ack).has_value());
    EXPECT_TRUE(online.lines.empty());
    EXPECT_EQ(store.size(), 0u);

    build(event("CE", "05"));  // class 1: no alarm
    EXPECT_FALSE(builder.alarmPending());
    EXPECT_FALSE(builder.add(ack).has_value());

    // CG is an alarm-class code, so it sets the pending flag that the next ST clears.
    build(event("CG", "05"));
    EXPECT_TRUE(builder.alarmPending());
    const BuiltTransaction t = build(ack);
    EXPECT_EQ(t.record.name.str(), QStringLiteral("operator"));
    EXPECT_FALSE(builder.alarmPending());
    EXPECT_FALSE(builder.add(ack).has_value());
    // Three records were stored: CE, CG and the one acknowledgement that was accepted.
    EXPECT_EQ(store.size(), 3u);
}

TEST_F(BuilderTest, DoorSecurityEventsAskForADoorRefresh)
{
    int refreshes = 0;
    // Ck and Cl call the hook and C0 does not, which gives 2.
    builder.setDoorSecurityChanged([&] { ++refreshes; });
    build(event("Ck", "05"));
    build(event("Cl", "05"));
    build(event("C0", "05"));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(BuilderTest, LinesStayFullLengthWhateverTheInput)
{
    // Every field is empty, oversized or malformed, yet the line must still come out 156 long.
    TransInput junk;
    junk.code = QStringLiteral("Q");
    junk.card = QString(300, u'Ж');
    junk.bus = QStringLiteral("999");
    junk.reader = QStringLiteral("ZZZ");
    junk.workstation = QString(50, u'w');
    const BuiltTransaction t = build(junk);
    EXPECT_EQ(t.onlineLine.size(), 156);
    EXPECT_EQ(t.record.description.str(), QStringLiteral("Unknown Trans Code"));
    // The 300 Cyrillic characters are cut to the card's 6, and each becomes '?' because the
    // default page lacks them.
    EXPECT_EQ(t.record.cardNo.str(), QStringLiteral("??????"));

    build({});  // every argument empty
    EXPECT_EQ(online.lines.back().size(), 156);
}
