/*
 * Tests two server-side buffers and the command-record parser. A client polling the transaction
 * ring by index gets the retained history oldest first, then each new text. The ring keeps the
 * last 198 texts, and its indexes wrap from 199 to 1. The command queue stores whole 250-byte
 * records and refuses a push beyond its capacity. Records with a non-digit where a number belongs,
 * an unknown bus or unit, or a short length do not parse.
 */
#include "link/server/CommandQueue.h"
#include "link/server/CommandRecord.h"
#include "link/server/TransactionRing.h"

#include <gtest/gtest.h>

using namespace gv::link;

namespace {

// Builds a distinct 156-byte text whose trimmed content parses back to n, so drained results can
// be compared as integers.
QByteArray text(int n)
{
    return QByteArray::number(n).leftJustified(156, ' ');
}

// Polls like a client: from "none held" until the ring answers no text.
std::vector<int> drain(TransactionRing& ring, int& index)
{
    // Polls until the ring answers empty text, the way a client would; the guard caps the loop at
    // 1000 polls.
    std::vector<int> got;
    for (int guard = 0; guard < 1000; ++guard) {
        // The returned index is where the next poll should ask; an index of 0 or below leaves the
        // caller's index unchanged.
        const TransactionRing::Next n = ring.next(index);
        if (n.index > 0)
            index = n.index;
        // The first poll from an index ahead of the ring only resets it to 1 with no text, so an
        // empty answer ends the drain only after the first poll.
        if (n.text.isEmpty() && guard > 0)
            break;
        if (!n.text.isEmpty())
            got.push_back(n.text.trimmed().toInt());
    }
    return got;
}

}  // namespace

TEST(TransactionRing, ALateClientReceivesTheHistoryOldestFirstThenNewOnes)
{
    struct Case {
        int published;
        int first;
        int last;
    } cases[] = {{5, 1, 5}, {198, 1, 198}, {199, 2, 199}, {200, 3, 200}, {500, 303, 500}};
    for (const Case& c : cases) {
        TransactionRing ring;
        for (int i = 1; i <= c.published; ++i)
            ring.publish(text(i));
        // 999 is ahead of any index the ring hands out, so the first poll behaves like a client
        // that has seen nothing.
        int index = 999;
        const std::vector<int> got = drain(ring, index);
        ASSERT_FALSE(got.empty()) << c.published;
        EXPECT_EQ(got.front(), c.first) << c.published;
        EXPECT_EQ(got.back(), c.last) << c.published;
        for (std::size_t k = 1; k < got.size(); ++k)
            ASSERT_EQ(got[k], got[k - 1] + 1);
        // After a full drain, one new publish must yield exactly that text and nothing older.
        ring.publish(text(c.published + 1));
        EXPECT_EQ(drain(ring, index), std::vector<int>{c.published + 1});
    }
}

TEST(TransactionRing, IndexRules)
{
    TransactionRing ring;
    for (int i = 1; i <= 5; ++i)
        ring.publish(text(i));
    EXPECT_EQ(ring.next(150).index, 1);  // ahead of this ring (a server restart)
    EXPECT_TRUE(ring.next(150).text.isEmpty());
    EXPECT_EQ(ring.next(6).index, 6);  // the write index: nothing new
    EXPECT_TRUE(ring.next(6).text.isEmpty());
    // Asking for index 3 answers the text stored there and 4 as the index to ask next.
    EXPECT_EQ(ring.next(3).index, 4);
    EXPECT_EQ(ring.next(3).text, text(3));  // asking again gives the same text
    // A negative index is treated like one ahead of the ring and restarts at 1.
    EXPECT_EQ(ring.next(-5).index, 1);
    for (int i = 6; i <= 199; ++i)
        ring.publish(text(i));
    EXPECT_EQ(ring.next(199).index, 1);  // wraps from 199 to 1
}

TEST(CommandQueue, KeepsWholeRecordsAndRefusesWhenFull)
{
    // Capacity of two records, so the third push fails.
    CommandQueue q(2);
    EXPECT_TRUE(q.push("000300O02"));
    // A 300-byte push is stored as its first 250 bytes, as the second take shows.
    EXPECT_TRUE(q.push(QByteArray(300, 'x')));
    EXPECT_FALSE(q.push("000300O03"));
    QByteArray r;
    ASSERT_TRUE(q.take(r));
    // Short records come back padded with spaces to the 250-byte record length.
    EXPECT_EQ(r, QByteArray("000300O02").leftJustified(250, ' '));
    ASSERT_TRUE(q.take(r));
    EXPECT_EQ(r, QByteArray(250, 'x'));
    EXPECT_FALSE(q.take(r));
}

TEST(CommandRecord, MalformedRecordsAreRefused)
{
    const struct {
        QByteArray record;
        bool ok;
        int bus, unit;
        const char* command;
        const char* data;
    } cases[] = {
        {"000300O02", true, 0, 3, "O0", "2"},
        {" 1 3 0A0123456   ", true, 1, 3, "A0", "123456"},
        {"0x0300O02", false, 0, 0, "", ""},
        {"0003a0O02", false, 0, 0, "", ""},
        {"040000O02", false, 0, 0, "", ""},  // no bus 4
        {"001600O02", false, 0, 0, "", ""},  // no unit 16
    };
    for (const auto& c : cases) {
        const auto r = parseCommandRecord(c.record.leftJustified(250, ' '));
        ASSERT_EQ(r.has_value(), c.ok) << c.record.constData();
        if (!r)
            continue;
        EXPECT_EQ(r->bus, c.bus);
        EXPECT_EQ(r->unit, c.unit);
        EXPECT_EQ(r->command, c.command);
        EXPECT_EQ(r->data, c.data);
    }
    // Without padding to 250 bytes the record is refused outright.
    EXPECT_FALSE(parseCommandRecord("000300O02"));  // short
}
