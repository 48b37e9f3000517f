/*
 * Exercises the client manager end to end through the fixture: handshake and slot assignment,
 * time-outs, log-on answers and their events, dropping of records that do not match, the catalogue
 * of command replies, transaction polling, a full command queue, and the growing answer delays and
 * lock-out for repeated failed log-ons. Each test reads the manager's slots, grid, queued commands
 * and recorded event codes.
 */
#include "ServerFixture.h"

using namespace gv::link;
using namespace gv::link::test;

TEST_F(ServerFixture, HandshakeSecuresTheSlotAndLaterRecordsMatch)
{
    WireClient c{"10.0.0.5"};
    ASSERT_TRUE(secure(c));
    // The first address to connect is given slot 1; connecting records only "S0", and a successful
    // answer adds no event.
    EXPECT_EQ(c.slot, '1');
    EXPECT_TRUE(manager.slot(1).secured);
    // The slot takes the workstation name from the client's secured records.
    EXPECT_EQ(manager.slot(1).workstation, "DESK");
    EXPECT_EQ(eventCodes(), QStringList{"S0"});
    EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("STR"), c.address)), QByteArray("1"));
}

TEST_F(ServerFixture, SccReplyIsScrambledWithTheGreetingKeyAndPlainRequestIsAccepted)
{
    WireClient c{"10.0.0.5"};
    manager.handleCommandDatagram(QByteArray(1, ConnectByte), c.address);
    // Sequence 1 was never used by this client, so the request is fresh; the ten bytes after the
    // code are blank because no key was applied.
    const QByteArray request = c.record("SCC", {}, 1, std::nullopt);
    EXPECT_EQ(request.mid(3, 10), QByteArray(10, ' '));  // plain body
    const HandleResult r = manager.handleCommandDatagram(request, c.address);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out[0].bytes.left(3), "SCC");
    // The raw bytes differ from the decoded data, which shows the reply body is scrambled while
    // its code stays readable.
    EXPECT_NE(r.out[0].bytes.mid(3, 6), decodeRecord(r.out[0].bytes, GreetingKey, '1', {}).record.data.left(6));
    const Decoded d = decodeRecord(r.out[0].bytes, GreetingKey, '1', {});
    EXPECT_TRUE(allDigits(d.record.data.left(6)));
    EXPECT_LE(d.record.data.left(6).toInt(), ChallengeMax);
    EXPECT_EQ(d.record.data.mid(6), QByteArray(d.record.data.size() - 6, ' '));  // no server folder before a log-on
    EXPECT_EQ(trimmed(d.record.ip), "10.0.0.5");
}

TEST_F(ServerFixture, WrongAnswerRepliesZeroAndRecordsS2AndAReplayedSclIsIgnored)
{
    WireClient c{"10.0.0.5"};
    ASSERT_TRUE(secure(c));
    // A replayed "SCL" would re-key the slot under the client: no answer, slot unchanged.
    EXPECT_TRUE(manager.handleCommandDatagram(c.record("SCL", handshakeText(c.handshake), 1, c.key), c.address).out.empty());
    EXPECT_TRUE(manager.slot(1).secured);
    EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("STR"), c.address)), QByteArray("1"));

    WireClient bad{"10.0.0.6"};
    manager.handleCommandDatagram(QByteArray(1, ConnectByte), bad.address);
    const HandleResult ch = manager.handleCommandDatagram(bad.record("SCC", {}, 0, std::nullopt), bad.address);
    const Decoded d = decodeRecord(ch.out.at(0).bytes, GreetingKey, UnsecuredSlot, {});
    bad.slot = d.record.slot;
    bad.handshake = answerOf(d.record.data.left(6).toInt());
    bad.key = slotKeyOf(bad.handshake);
    // "123456" is a wrong answer, so the server replies "0", leaves slot 2 unsecured, records "S2"
    // and ignores the client's later commands.
    const HandleResult r = manager.handleCommandDatagram(bad.command("SCL", "123456"), bad.address);
    EXPECT_EQ(bad.replyData(r), QByteArray("0"));
    EXPECT_FALSE(manager.slot(2).secured);
    EXPECT_EQ(eventCodes().last(), "S2");
    EXPECT_TRUE(manager.handleCommandDatagram(bad.command("STR"), bad.address).out.empty());
}

TEST_F(ServerFixture, RestrictedConnectionsAreRecordedAndNotAnswered)
{
    // With accepting switched off, the connect byte is still recorded as "S0", and the refused
    // connection adds "Sd" instead of a challenge.
    manager.setAccepting(false);
    WireClient c{"10.0.0.5"};
    EXPECT_FALSE(secure(c));
    EXPECT_EQ(eventCodes(), (QStringList{"S0", "Sd"}));
}

TEST_F(ServerFixture, AFourthClientGetsTheConnectedTextButNoChallenge)
{
    for (int i = 0; i < 3; ++i) {
        WireClient c{QStringLiteral("10.0.0.%1").arg(i + 1)};
        ASSERT_TRUE(secure(c));
    }
    WireClient fourth{"10.0.0.9"};
    const HandleResult connected = manager.handleCommandDatagram(QByteArray(1, ConnectByte), fourth.address);
    ASSERT_EQ(connected.out.size(), 1u);
    // With all three slots held, the connect byte is still answered with plain "Connected", but
    // the following challenge request gets nothing.
    EXPECT_EQ(connected.out[0].bytes, "Connected");
    EXPECT_TRUE(manager.handleCommandDatagram(fourth.record("SCC", {}, 1, std::nullopt), fourth.address).out.empty());
}

TEST_F(ServerFixture, OneAddressHoldsOneSlotHoweverOftenItConnects)
{
    WireClient c{"10.0.0.5"};
    // Five connect bytes from one address before the handshake still claim a single slot and
    // record a single "S0".
    for (int i = 0; i < 5; ++i)
        manager.handleCommandDatagram(QByteArray(1, ConnectByte), c.address);
    ASSERT_TRUE(secure(c));
    EXPECT_EQ(c.slot, '1');
    EXPECT_FALSE(manager.slot(2).inUse);
    EXPECT_FALSE(manager.slot(3).inUse);
    EXPECT_EQ(eventCodes(), QStringList{"S0"});
    // The other addresses still find free slots.
    WireClient b{"10.0.0.6"};
    WireClient d{"10.0.0.7"};
    ASSERT_TRUE(secure(b));
    ASSERT_TRUE(secure(d));
    EXPECT_EQ(b.slot, '2');
    EXPECT_EQ(d.slot, '3');
}

TEST_F(ServerFixture, SlotsNotSecuredWithinTenSecondsAreFreed)
{
    // This manager has an empty event sink, so only slot state is checked. Each call to second
    // moves the clock one second and ticks once.
    ClientManager m{ClientManagerSettings{120, {}, 600}, {}, users, services, rebuild, &port, clock};
    const auto second = [&] {
        clock.advanceMs(1000);
        m.tick();
    };
    // A bare connect byte, and a client that asks for a challenge and never
    // answers it: asking does not extend the time.
    m.handleCommandDatagram(QByteArray(1, ConnectByte), "10.0.0.1");
    WireClient c{"10.0.0.2"};
    m.handleCommandDatagram(QByteArray(1, ConnectByte), c.address);
    for (int i = 0; i < 5; ++i)
        second();
    // This challenge request comes at the fifth second; the slot is still freed at the tenth, so
    // asking did not restart the count.
    ASSERT_EQ(m.handleCommandDatagram(c.record("SCC", {}, c.commandSeq.take(), std::nullopt), c.address).out.size(), 1u);
    for (int i = 0; i < 4; ++i)
        second();
    EXPECT_TRUE(m.slot(1).inUse);
    EXPECT_TRUE(m.slot(2).inUse);
    second();
    EXPECT_FALSE(m.slot(1).inUse);  // 10 s after the connect bytes
    EXPECT_FALSE(m.slot(2).inUse);
    EXPECT_FALSE(m.findSlot(c.address));
    // A secured slot stays until LogOutTime.
    WireClient kept{"10.0.0.3"};
    m.handleCommandDatagram(QByteArray(1, ConnectByte), kept.address);
    const Decoded d = decodeRecord(
        m.handleCommandDatagram(kept.record("SCC", {}, kept.commandSeq.take(), std::nullopt), kept.address).out.at(0).bytes,
        GreetingKey, UnsecuredSlot, {}, MatchMode::Trimmed);
    kept.slot = d.record.slot;
    kept.handshake = answerOf(d.record.data.left(6).toInt());
    kept.key = slotKeyOf(kept.handshake);
    ASSERT_EQ(kept.replyData(m.handleCommandDatagram(kept.command("SCL", handshakeText(kept.handshake)), kept.address)),
              QByteArray("1"));
    // Thirty seconds is far beyond the ten allowed for an unsecured slot, so a secured slot is not
    // subject to that limit.
    for (int i = 0; i < 30; ++i)
        second();
    const int slot = kept.slot - '0';
    EXPECT_TRUE(m.slot(slot).inUse);
    // A new challenge unsecures it: ten seconds from then to answer.
    ASSERT_EQ(m.handleCommandDatagram(kept.record("SCC", {}, kept.commandSeq.take(), std::nullopt), kept.address).out.size(),
              1u);
    for (int i = 0; i < 9; ++i)
        second();
    EXPECT_TRUE(m.slot(slot).inUse);
    second();
    EXPECT_FALSE(m.slot(slot).inUse);
}

TEST_F(ServerFixture, LogOnAnswers)
{
    WireClient a{"10.0.0.1"};
    WireClient b{"10.0.0.2"};
    ASSERT_TRUE(secure(a));
    ASSERT_TRUE(secure(b));
    struct Case {
        WireClient* client;
        const char* data;
        const char* answer;
        const char* event;  // nullptr: nothing recorded
    } cases[] = {
        {&a, "Nobody  x", "Wrong Password!", "S6"},  // an unknown id is not told apart
        {&a, "Tavrin  wrong", "Wrong Password!", nullptr},  // the same burst: recorded once
        {&a, "tavrin  Ridara", "Wrong Password!", nullptr},  // found by a case-blind key, refused by the exact check
        {&a, "Tavrin  Ridara", "Connected", "SG"},
        {&b, "Tavrin  Ridara", "Already Logged On!", "S4"},
        {&b, "Tavrin  wrong", "Already Logged On!", "S4"},
        {&b, "Anna    wrong", "Wrong Password!", "S5"},
        {&b, "Anna    pw", "Connected", "SG"},
    };
    for (const Case& c : cases) {
        const QByteArray data = QByteArray(c.data).leftJustified(24, ' ');
        // The id keeps its eight columns while the password part is trimmed and re-padded to 16,
        // so "Nobody  x" sends the id "Nobody" and the password "x".
        const QByteArray fixed = data.left(8) + data.mid(8).trimmed().leftJustified(16, ' ');
        const std::size_t before = events.size();
        const HandleResult r = manager.handleCommandDatagram(c.client->command("SLS", fixed), c.client->address);
        EXPECT_EQ(c.client->replyData(r), QByteArray(c.answer)) << c.data;
        // Each case adds one event or none; repeated failures within one burst on a slot add no
        // event.
        EXPECT_EQ(events.size(), before + (c.event ? 1 : 0)) << c.data;
        if (c.event)
            EXPECT_EQ(events.back().code, c.event) << c.data;
    }
    EXPECT_EQ(manager.slot(1).userName, "Tavrin");
    // Row 0 of the grid is slot 1, and column 1 shows the logged-on user name.
    EXPECT_EQ(manager.grid()[0][1], "Tavrin");
    // "SLO" clears the user; the same user may then log on elsewhere.
    EXPECT_EQ(a.replyData(manager.handleCommandDatagram(a.command("SLO"), a.address)), QByteArray("Connected"));
    // Logging off records "SH", with the user name in the event's card field, and frees the id for
    // another slot.
    EXPECT_EQ(events.back().code, "SH");
    EXPECT_EQ(events.back().card, "Tavrin");
    EXPECT_TRUE(manager.slot(1).userName.isEmpty());
}

TEST_F(ServerFixture, RecordsThatDoNotMatchAreDroppedWithoutAnswer)
{
    WireClient c{"10.0.0.5"};
    ASSERT_TRUE(secure(c));
    const QByteArray good = c.command("STR");
    QByteArray wrongSlot = good;
    // XOR-ing with ('1' ^ '2') flips the bits that turn one digit into the other, so the slot byte
    // no longer reads as this client's slot.
    wrongSlot[SlotPos] = char(wrongSlot[SlotPos] ^ ('1' ^ '2'));
    QByteArray wrongHandshake = good;
    // Flipping the lowest bit of the first handshake byte makes the handshake text no longer match
    // the slot's.
    wrongHandshake[HandshakePos] = char(wrongHandshake[HandshakePos] ^ 0x01);
    // A copy with the same key, slot, handshake and counters whose only difference is the blank
    // workstation field.
    WireClient blank = c;
    blank.workstation = "";
    const struct {
        const char* name;
        QByteArray datagram;
        QString source;
    } cases[] = {
        {"wrong slot character", wrongSlot, c.address},
        {"wrong handshake number", wrongHandshake, c.address},
        {"unknown address", c.command("STR"), "10.9.9.9"},
        {"blank workstation", blank.command("STR"), c.address},
        {"unknown code", c.command("SZZ"), c.address},
        {"truncated", good.left(248), c.address},
        {"oversized", good + "x", c.address},
        {"garbage", QByteArray(249, '\xff'), c.address},
        {"empty", QByteArray(), c.address},
        {"too large", QByteArray(600, 'S'), c.address},
    };
    for (const auto& k : cases)
        EXPECT_TRUE(manager.handleCommandDatagram(k.datagram, k.source).out.empty()) << k.name;
    // A replayed record (a sequence number not ahead of the last one) is dropped too.
    EXPECT_EQ(manager.handleCommandDatagram(good, c.address).out.size(), 1u);
    EXPECT_TRUE(manager.handleCommandDatagram(good, c.address).out.empty());
    // None of the dropped records, not even the replay, recorded an event.
    EXPECT_EQ(eventCodes(), QStringList{"S0"});
}

TEST_F(ServerFixture, CatalogueReplies)
{
    WireClient c{"10.0.0.5"};
    // The catalogue needs a logged-on user; several replies depend on the slot's user.
    ASSERT_TRUE(logOn(c, "Tavrin", "Ridara"));
    services.cards << "001234";
    services.files << "Tr20040309";
    const struct {
        const char* code;
        QByteArray data;
        std::optional<QByteArray> reply;
    } cases[] = {
        {"SQ1", {}, QByteArray("20040309080000")},
        {"SSC", {}, QByteArray(64, 'N')},
        {"SSD", "2", QByteArray(180, 'U')},
        {"SSD", "4", QByteArray()},
        {"SSD", "A", std::nullopt},
        {"SLC", "001234", QByteArray("1001234")},
        {"SLC", "999999", QByteArray("0")},
        {"SCH", "A001234", QByteArray("0")},
        {"STR", "x", QByteArray("1")},
        {"SCT", "Tr20040309", QByteArray("1")},
        {"SCT", "../Tr20040309", QByteArray("0")},
        {"SAK", {}, QByteArray("1")},
        {"SWP", {}, QByteArray("1")},
        {"SR3", {}, QByteArray("0")},
        {"SR1", "2004030120040331", QByteArray("0")},
        {"SR1", "20040301200403311", QByteArray("1")},
        {"SR3", {}, QByteArray("1")},
        {"SR2", "2004/3", QByteArray("0")},
        {"SR2", "2004/03", QByteArray("1")},
        {"SR4", {}, QByteArray("1")},
        {"SCD", "CDOORCS", std::nullopt},
        {"SRC", {}, std::nullopt},
        {"SCM", {}, std::nullopt},
    };
    for (const auto& k : cases) {
        const HandleResult r = manager.handleCommandDatagram(c.command(k.code, k.data), c.address);
        // The deferred and background work of each reply runs before the next command, so the
        // counters below are read after every reply's work has run.
        runWork(r);
        EXPECT_EQ(c.replyData(r), k.reply) << k.code << " " << k.data.constData();
    }
    EXPECT_EQ(services.controllerReloads, 1);
    EXPECT_EQ(services.duplicateChecks, 1);
    const auto daily = rebuild.takeDaily();
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->to, "20040331");
    EXPECT_EQ(daily->mode, 1);
    const auto s3 = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.code == "S3"; });
    ASSERT_NE(s3, events.end());
    // The "S3" card field joins the user name padded to 12 with the table name.
    EXPECT_EQ(s3->card, QString("Tavrin").leftJustified(12, ' ') + "CDOORCS");
}

TEST_F(ServerFixture, TimeOutFreesASilentSlotWithS1AndPollsKeepItAlive)
{
    WireClient quiet{"10.0.0.1"};
    WireClient busy{"10.0.0.2"};
    ASSERT_TRUE(secure(quiet));
    ASSERT_TRUE(secure(busy));
    events.clear();
    // Only the busy client polls; the fake clock is not advanced here, and five ticks are enough
    // to free the silent slot.
    for (int s = 0; s < 5; ++s) {
        ASSERT_EQ(manager.handleTransactionDatagram(busy.poll(999), busy.address).out.size(), 1u);
        manager.tick();
    }
    EXPECT_EQ(eventCodes(), QStringList{"S1"});  // the free slot 3 ran out without an event
    // The "S1" event names the address of the slot that was freed.
    EXPECT_EQ(events[0].ipAddress, "10.0.0.1");
    EXPECT_FALSE(manager.slot(1).inUse);
    EXPECT_TRUE(manager.slot(2).inUse);
    const GridRows rows = manager.grid();
    EXPECT_EQ(rows[0][0], "1");
    // A freed slot's grid row keeps its number but loses its address.
    EXPECT_TRUE(rows[0][3].isEmpty());
    EXPECT_EQ(rows[1][3], "10.0.0.2");
    EXPECT_EQ(rows[1][7], "Yes");
}

TEST_F(ServerFixture, PollsAreAnsweredOnlyForWellFormedIndexesFromTheSlotAddress)
{
    WireClient a{"10.0.0.1"};
    WireClient b{"10.0.0.2"};
    ASSERT_TRUE(secure(a));
    ASSERT_TRUE(secure(b));
    // One published text of 156 characters gives the ring one entry for this slot to read.
    manager.publish(QString(156, 'T'));
    const QByteArray poll = b.poll(999);
    EXPECT_EQ(poll.left(3), "SG2");
    // The poll carries slot 2's key and numbers, so the same datagram from slot 1's address is
    // dropped.
    EXPECT_TRUE(manager.handleTransactionDatagram(poll, a.address).out.empty());  // not slot 2's address
    const HandleResult r = manager.handleTransactionDatagram(poll, b.address);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out[0].bytes.left(3), "SGT");
    EXPECT_EQ(r.out[0].link, LinkKind::Transaction);
    // 999 tells the server the client holds nothing; with one text written, the next index is 1
    // and no text comes with it.
    EXPECT_EQ(b.replyData(r), QByteArray("0001"));
    // Index 1 returns entry 1 with the next index, "0002", in front of the text.
    EXPECT_EQ(b.replyData(manager.handleTransactionDatagram(b.poll(1), b.address)), "0002" + QByteArray(156, 'T'));
    // A non-digit index is dropped even though the record itself matches.
    QByteArray bad = b.record("SGT", "12a4", b.pollSeq.take(), b.key);
    EXPECT_TRUE(manager.handleTransactionDatagram(bad, b.address).out.empty());
}

TEST_F(ServerFixture, APollFromAnAddressWithoutASlotIsToldItWasDropped)
{
    WireClient held{"10.0.0.1"};
    WireClient stale{"10.0.0.9"};
    ASSERT_TRUE(secure(held));
    ASSERT_TRUE(secure(stale));
    const QByteArray poll = stale.poll(999);
    // Freeing slot 2 leaves the client with a key and sequence numbers but no slot on the server.
    manager.resetSlot(2, true);  // its slot is gone (a time-out, a restarted server)

    const HandleResult r = manager.handleTransactionDatagram(poll, stale.address);
    ASSERT_EQ(r.out.size(), 1u);
    // The dropped byte goes out on the command link to the poll's address, so the client learns it
    // must reconnect there.
    EXPECT_EQ(r.out[0].link, LinkKind::Command);
    EXPECT_EQ(r.out[0].address, stale.address);
    EXPECT_EQ(r.out[0].bytes, QByteArray(1, DroppedByte));
    EXPECT_FALSE(manager.slot(2).inUse) << "no slot is taken by it";
    // An address that holds another slot is answered with nothing.
    EXPECT_TRUE(manager.handleTransactionDatagram(poll, held.address).out.empty());
}

TEST_F(ServerFixture, AFullCommandQueueRefusesWholeRecordsAndReportsTheFailure)
{
    WireClient c{"10.0.0.5"};
    ASSERT_TRUE(logOn(c, "Tavrin", "Ridara"));
    const std::size_t capacity = CommandQueue::DefaultCapacity;
    // Each "SMD" is queued as one record on slot 1 until the default capacity of 19999 is reached.
    for (std::size_t i = 0; i < capacity; ++i)
        ASSERT_EQ(c.replyData(manager.handleCommandDatagram(c.command("SMD", "000300O02"), c.address)), QByteArray("1"));
    EXPECT_EQ(manager.queued(1), capacity);
    // The refused record is answered "0" and recorded as "E3", with "2" in the event's card field.
    EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("SMD", "000300O02"), c.address)), QByteArray("0"));
    EXPECT_EQ(events.back().code, "E3");
    EXPECT_EQ(events.back().card, "2");
    QByteArray record;
    ASSERT_TRUE(manager.takeCommand(1, record));
    // The oldest record comes out first, its data padded to 250 characters.
    EXPECT_EQ(record, QByteArray("000300O02").leftJustified(250, ' '));
}

TEST_F(ServerFixture, GuessingIsSlowedAndLockedOutPerAddressWhileOthersStillLogOn)
{
    WireClient guesser{"10.0.0.1"};
    WireClient user{"10.0.0.2"};
    ASSERT_TRUE(secure(guesser));
    ASSERT_TRUE(secure(user));
    events.clear();
    const auto attempt = [&](WireClient& c, const QByteArray& id, const QByteArray& password) {
        const HandleResult r =
            manager.handleCommandDatagram(c.command("SLS", id.leftJustified(8, ' ') + password.leftJustified(16, ' ')),
                                          c.address);
        EXPECT_EQ(r.out.size(), 1u);
        // A reply's delay is the time the server holds the answer back; -1 marks a missing reply.
        return std::pair{c.replyData(r).value_or("(none)"), r.out.empty() ? -1 : r.out[0].delayMs};
    };
    // The answer delay grows with each failure up to the limit; the fifth locks the address out.
    const int delays[] = {250, 500, 1000, 2000, 4000};
    for (int i = 0; i < 5; ++i) {
        const auto [answer, delay] = attempt(guesser, "Tavrin", QByteArray::number(i));
        EXPECT_EQ(answer, "Wrong Password!") << i;
        EXPECT_EQ(delay, delays[i]) << i;
    }
    // Locked: even the right password is refused, at the longest delay.
    const auto [locked, lockedDelay] = attempt(guesser, "Tavrin", "Ridara");
    EXPECT_EQ(locked, "Wrong Password!");
    // While locked out, the address is refused whatever it sends, at 5000 ms, and its slot gets no
    // user.
    EXPECT_EQ(lockedDelay, 5000);
    EXPECT_TRUE(manager.slot(1).userName.isEmpty());
    // The guessed id still logs on from another address, answered at once.
    const auto [ok, okDelay] = attempt(user, "Tavrin", "Ridara");
    EXPECT_EQ(ok, "Connected");
    // The lock-out and delay belong to the guessing address, so the right password from another
    // address is answered at once.
    EXPECT_EQ(okDelay, 0);
    EXPECT_EQ(eventCodes(), (QStringList{"S5", "SG"}));  // one "S5" for the whole burst
    ASSERT_EQ(manager.handleCommandDatagram(user.command("SLO"), user.address).out.size(), 1u);

    // The lock-out ends; the next failure starts a new burst, recorded again.
    clock.advanceMs(300 * 1000);
    manager.tick();
    events.clear();
    const auto [after, afterDelay] = attempt(guesser, "Nobody", "x");
    EXPECT_EQ(after, "Wrong Password!");
    EXPECT_EQ(afterDelay, 250);
    EXPECT_EQ(eventCodes(), QStringList{"S6"});
    EXPECT_EQ(attempt(guesser, "Tavrin", "Ridara").first, "Connected");
}

TEST_F(ServerFixture, FailuresOnOneUserIdSlowEveryAddress)
{
    WireClient clients[] = {WireClient{"10.0.0.1"}, WireClient{"10.0.0.2"}, WireClient{"10.0.0.3"}};
    for (WireClient& c : clients)
        ASSERT_TRUE(secure(c));
    // The delay doubles with every failure on the id, whichever address sends it, up to 5000 ms:
    // 250, 500, 1000, 2000, 4000, then 5000.
    int expected = 250;
    for (int round = 0; round < 2; ++round)
        for (WireClient& c : clients) {
            const HandleResult r = manager.handleCommandDatagram(
                c.command("SLS", QByteArray("Anna").leftJustified(8, ' ') + QByteArray("no").leftJustified(16, ' ')),
                c.address);
            ASSERT_EQ(r.out.size(), 1u);
            EXPECT_EQ(r.out[0].delayMs, std::min(expected, 5000));
            expected *= 2;
        }
    // No address reached the lock-out: the right password still logs on.
    EXPECT_TRUE(logOn(clients[0], "Anna", "pw"));
}
