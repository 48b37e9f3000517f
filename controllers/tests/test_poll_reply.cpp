/*
 * Checks decodePollReply on whole reply texts: which replies are accepted, how many events are
 * kept or dropped, the next sequence number, and each event's fields. It also checks how an event
 * becomes a transaction and runs events and a command outcome through TransactionBuilder with
 * small tables, an empty card directory and a line sink. The last test checks that followsFromPoll
 * ties a reply to the number asked. Replies are built with replyFrame and cut as the exchange
 * hands them on.
 */
#include "ProtoTestSupport.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "controllers/CommandTable.h"
#include "controllers/PollCommand.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

using namespace gv::proto;
using gv::proto::test::replyFrame;

namespace {

// A 28-character event: date and time digits, card, four skipped, reader, code.
QByteArray ev(const char* stamp, const char* card = "001234", const char* reader = "05", const char* code = "30")
{
    // 14 stamp characters, 6 card characters, 4 skipped, 2 for the reader and 2 for the code make
    // 28.
    QByteArray e = QByteArray(stamp) + card + "ABCD" + reader + code;
    return e;
}

// The reply text handed on by the exchange: from STX, without checksum and ETX.
QByteArray reply(int unit, const QByteArray& data, const QByteArray& echo = "M0")
{
    const QByteArray f = replyFrame(unit, echo, data);
    // The checksum byte and ETX are dropped.
    return f.left(f.size() - 2);
}

QByteArray events(int n)
{
    QByteArray out;
    // Event i is stamped 2004-03-09 08:15:0i, so the events differ and stay valid for i from 0 to
    // 9.
    for (int i = 0; i < n; ++i)
        out += ev(QByteArray("2004030908150").append(char('0' + i)).constData());
    return out;
}

struct PollCase {
    const char* name;
    QByteArray reply;
    int digits;
    bool accepted;
    int events;
    int dropped;
    std::optional<std::int32_t> next;
};

}  // namespace

TEST(PollReply, DecodingTable)
{
    // Data is a count digit, that many events, then the sequence at the given width: "00042" at
    // four digits is count 0 and sequence 42. A four-digit sequence cut to "004" is accepted
    // without a number, while the same cut at six digits fails. 29 Feb is dropped for 2003 but
    // kept for 2004, and dropping an event does not fail the reply.
    const PollCase cases[] = {
        {"no events, 4 digits", reply(3, "00042"), 4, true, 0, 0, 42},
        {"no events, 6 digits", reply(3, "0000042"), 6, true, 0, 0, 42},
        {"no events, sequence cut short", reply(3, "0004"), 4, true, 0, 0, std::nullopt},
        {"no events, six-digit sequence cut short", reply(3, "00042"), 6, false, 0, 0, std::nullopt},
        {"no events, sequence not numeric", reply(3, "00x42"), 4, false, 0, 0, std::nullopt},
        {"no events, blank in sequence", reply(3, "0 042"), 4, false, 0, 0, std::nullopt},
        {"one event", reply(3, "1" + events(1) + "0043"), 4, true, 1, 0, 43},
        {"two events, six digits", reply(3, "2" + events(2) + "123456"), 6, true, 2, 0, 123456},
        {"nine events", reply(3, "9" + events(9) + "9999"), 4, true, 9, 0, 9999},
        {"count 3 but two events", reply(3, "3" + events(2) + "0007"), 4, false, 0, 0, std::nullopt},
        {"count 2, second event cut", reply(3, "2" + events(1) + "2004"), 4, false, 0, 0, std::nullopt},
        {"count 1 but reply too short for events", reply(3, "1" + QByteArray(25, '1')), 4, true, 0, 0,
         std::nullopt},
        {"count not a digit", reply(3, "X" + events(1) + "0001"), 4, false, 0, 0, std::nullopt},
        {"count not a digit, short reply", reply(3, "X0001"), 4, true, 0, 0, std::nullopt},
        {"sequence after events not numeric", reply(3, "1" + events(1) + "00A1"), 4, false, 0, 0, std::nullopt},
        {"another unit's reply", reply(4, "00042"), 4, false, 0, 0, std::nullopt},
        {"another command's echo", reply(3, "00042", "M1"), 4, false, 0, 0, std::nullopt},
        {"six characters", reply(3, "0").left(6), 4, false, 0, 0, std::nullopt},
        {"empty", QByteArray(), 4, false, 0, 0, std::nullopt},
        {"29 Feb 2003 dropped, sequence kept",
         reply(3, "2" + ev("20030229081500") + ev("20040229081500") + "0100"), 4, true, 1, 1, 100},
        {"bad dates", reply(3, "5" + ev("21000229081500") + ev("20041301081500") + ev("20040431081500") +
                                   ev("00000101081500") + ev("2004o101081500") + "0100"),
         4, true, 0, 5, 100},
        {"bad times", reply(3, "5" + ev("20040309240000") + ev("20040309126000") + ev("20040309123060") +
                                   ev("2004030912 000") + ev("200403091200xx") + "0100"),
         4, true, 0, 5, 100},
        {"edge times pass", reply(3, "2" + ev("20041231235959") + ev("00010101000000") + "0100"), 4, true, 2, 0,
         100},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PollReply r = decodePollReply(c.reply, 3, c.digits);
        EXPECT_EQ(r.accepted, c.accepted) << r.error.toStdString();
        EXPECT_EQ(int(r.events.size()), c.events);
        EXPECT_EQ(r.droppedEvents, c.dropped);
        EXPECT_EQ(r.nextSequence, c.next);
        // A rejected reply, and only a rejected one, carries an error text.
        EXPECT_EQ(r.error.isEmpty(), c.accepted);
    }
}

// Events stored while the number stays would be stored again by the next
// poll: a reply whose next sequence number is not a number is a failed poll,
// with or without events, whatever the model's width.
TEST(PollReply, NextSequenceThatIsNotANumberFailsThePoll)
{
    struct Malformed {
        const char* text;
        int digits;
    };
    const Malformed numbers[] = {
        {"00A1", 4}, {"0x1F", 4}, {"-001", 4}, {"+123", 4}, {" 123", 4}, {"12 3", 4}, {"\x7f" "123", 4},
        {"00012Z", 6}, {"-00012", 6}, {"1e+005", 6}, {"      ", 6}, {"0001", 6},
    };
    for (const Malformed& m : numbers) {
        for (int count : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << '"' << m.text << "\" with " << count << " events");
            // Each malformed number is tried after 0, 1 and 3 events.
            const QByteArray head = QByteArray::number(count) + events(count);
            // The same head followed by all sevens must be accepted first, so any rejection below
            // comes from the number alone.
            const PollReply good = decodePollReply(reply(3, head + QByteArray(m.digits, '7')), 3, m.digits);
            ASSERT_TRUE(good.accepted) << "the same reply with a number is taken";
            ASSERT_EQ(int(good.events.size()), count);

            const PollReply r = decodePollReply(reply(3, head + m.text), 3, m.digits);
            EXPECT_FALSE(r.accepted);
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_TRUE(r.events.empty()) << "no event of a failed poll is handed on";
            EXPECT_FALSE(r.nextSequence.has_value());
        }
    }
}

TEST(PollReply, EventFields)
{
    const PollReply r = decodePollReply(
        reply(3, "4" + ev("20040309081530", "00 12F", "1F", "47") + ev("20040309081531", "FFFFFF", "05", "4a") +
                     ev("20040309081532", "123456", "28", "6B") + ev("20040309081533", "123456", "05", "FF") +
                     "0010"),
        3, 4);
    ASSERT_EQ(r.events.size(), 4u);
    const ControllerEvent& e = r.events[0];
    EXPECT_EQ(e.date, QStringLiteral("2004/03/09"));
    EXPECT_EQ(e.time, QStringLiteral("08:15:30"));
    EXPECT_EQ(e.card, QStringLiteral("00 12F"));
    EXPECT_EQ(e.reader, QStringLiteral("1F"));
    // The code is 'C' followed by the character whose value is the two hex digits: "47" gives 'G'
    // and "6B" gives 'k'. "FF" gives U+00FF.
    EXPECT_EQ(e.code, QStringLiteral("CG"));
    EXPECT_EQ(r.events[1].code, QStringLiteral("C@"));  // lower-case "a" counts as 0: 0x40
    EXPECT_EQ(r.events[2].code, QStringLiteral("Ck"));
    EXPECT_EQ(r.events[3].code, QStringLiteral("C\u00FF"));

    const gv::model::TransInput in = eventTransaction(e, 2, 7);
    EXPECT_EQ(in.bus, QStringLiteral("02"));
    EXPECT_EQ(in.unit, QStringLiteral("07"));
    EXPECT_EQ(in.workstation, QStringLiteral("Server"));
    EXPECT_EQ(in.ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(in.code, QStringLiteral("CG"));
    EXPECT_EQ(in.reader, QStringLiteral("1F"));
}

namespace {

// No card is known, so an entry comes out under "Unlisted User" and touchLastSeen always reports
// false.
class NoCards final : public gv::model::ICardHolderDirectory {
public:
    std::optional<gv::model::CardHolder> lookup(const QString&) override { return std::nullopt; }
    bool touchLastSeen(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return false;
    }
};

class Lines final : public gv::model::IOnlineLineSink {
public:
    std::vector<QString> lines;
    void writeLine(const QString& l) override { lines.push_back(l); }
};

}  // namespace

TEST(PollReply, EventsAndCommandOutcomesThroughTheBuilder)
{
    gv::model::ControllerTable controllers;
    gv::model::DoorTable doors;
    // Controller 3 on bus 1 and its door 1 are given names so the builder can copy them into
    // records.
    controllers.at(1, 3).name = "Lobby";
    doors.at(1, 3, 1).defined = true;
    doors.at(1, 3, 1).name = "Front Door";
    NoCards cards;
    gv::model::TransStoreQueue store;
    Lines online;
    gv::test::FakeClock clock;
    gv::model::TransactionBuilder builder(controllers, doors, cards, store, online, clock);
    builder.setCommandNames(commandNameOfLetter);

    const PollReply r = decodePollReply(
        reply(3, "2" + ev("20040309081530", "001234", "05", "47") + ev("20040309081531", "777777", "05", "30") +
                     "0010"),
        3, 4);
    ASSERT_EQ(r.events.size(), 2u);
    // The "47" event (code "CG") produces a record with the door and controller names, and leaves
    // an alarm pending.
    const auto forced = builder.add(eventTransaction(r.events[0], 1, 3));
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->record.doorName.str(), QStringLiteral("Front Door"));
    EXPECT_EQ(forced->record.controllerName.str(), QStringLiteral("Lobby"));
    EXPECT_TRUE(builder.alarmPending());
    const auto entry = builder.add(eventTransaction(r.events[1], 1, 3));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->record.name.str(), QStringLiteral("Unlisted User"));

    // A command outcome: code "FG" goes through setCommandNames, where letter 'G' resolves to
    // Install Card, and the description becomes "Send Install Card OK".
    const gv::model::TransInput installed{QStringLiteral("FG"), {}, {}, QStringLiteral("001234"),
                                          QStringLiteral("operator"), QStringLiteral("01"), QStringLiteral("03"),
                                          {}, QStringLiteral("WS1"), QStringLiteral("10.0.0.2")};
    const auto outcome = builder.add(installed);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->record.description.str(), QStringLiteral("Send Install Card OK"));
    EXPECT_EQ(outcome->record.name.str(), QStringLiteral("operator"));
    // Each of the three transactions added writes one online line of 156 characters.
    EXPECT_EQ(online.lines.size(), 3u);
    for (const QString& l : online.lines)
        EXPECT_EQ(l.size(), 156);
}

// A reply is matched to its poll by where its events lead: a reply to an
// earlier poll of another number does not follow from the number asked.
TEST(PollReply, FollowsFromTheNumberAsked)
{
    struct FollowCase {
        const char* name;
        QByteArray data;
        std::int32_t asked;
        bool follows;
    };
    // With no events, any next number follows. With events, the next must lie the event count past
    // the number asked: asked 10, two events, 0012. At 9998, a next of 0 or 1 both follow, 2 is
    // too far, and asking 9999 with events never follows. An event dropped for its date still
    // counts.
    const FollowCase cases[] = {
        {"two events from the number asked", "2" + events(2) + "0012", 10, true},
        {"the same two events asked again later", "2" + events(2) + "0012", 12, false},
        {"two events answering an older number", "2" + events(2) + "0010", 10, false},
        {"three events answering an earlier number", "3" + events(3) + "0015", 13, false},
        {"one event dropped for its date still counts", "2" + ev("20030229081500") + ev("20040229081500") + "0012",
         10, true},
        {"9998, 9999, then 0", "2" + events(2) + "0000", 9998, true},
        {"9998 and 0, then 1", "2" + events(2) + "0001", 9998, true},
        {"wrapped too far", "2" + events(2) + "0002", 9998, false},
        {"no events, caught up", "00010", 10, true},
        {"no events, the controller says where to go on from", "00003", 10, true},
        {"asking for the maximum restarts: no events follow", "00003", 9999, true},
        {"asking for the maximum restarts: events do not follow", "2" + events(2) + "0001", 9999, false},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PollReply r = decodePollReply(reply(3, c.data), 3, 4);
        ASSERT_TRUE(r.accepted) << r.error.toStdString();
        // 9999 is the four-digit maximum.
        EXPECT_EQ(followsFromPoll(r, c.asked, 9999), c.follows);
    }
}
