/*
 * Tests a bounded record queue that keeps records its memory cannot hold in a journal, in order,
 * and keeps taken records there until confirm releases them. The journal is either a file-backed
 * spill or an in-memory one whose writes can be made to fail. Each record carries its number in
 * the card field, so the tests read delivery order back as ints and compare it with a range. The
 * file tests open a second spill on the same path to stand for a restart. They check that
 * unconfirmed records come back, that a torn last write is skipped and that header-less files are
 * read. The last tests cover a blocking put, close, and takeAll appending to a caller's deque.
 */
#include "common/model/FileRecordSpill.h"
#include "common/model/TransLines.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/Win1252Text.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <future>

using namespace gv::model;

namespace {

// Builds a record whose card number is i zero-padded to six characters, so 7 becomes "000007".
// This lets any delivered record be turned back into its position in the sequence.
TTransRecord numbered(int i)
{
    TTransRecord r;
    r.code = "C0";
    r.cardNo = QString::number(i).rightJustified(6, u'0');
    r.name = QStringLiteral("Holder %1").arg(i);
    return r;
}

// Collects card numbers until take returns false. The tests rely on take returning false once
// memory and journal are both empty, rather than waiting.
std::vector<int> drain(TransStoreQueue& q)
{
    std::vector<int> out;
    TTransRecord r;
    while (q.take(r))
        out.push_back(r.cardNo.str().toInt());
    return out;
}

// Half-open range: range(0, 3) gives 0, 1, 2, which matches how counts of taken and confirmed
// records are compared.
std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

}  // namespace

TEST(TransStoreQueue, BurstBeyondCapacityGoesToSpillInOrder)
{
    gv::test::TempDir dir;
    FileRecordSpill spill(dir.file(QStringLiteral("queue.spill")));
    ASSERT_TRUE(spill.isOpen());
    // Capacity 98 is far below the 500 puts, so tryPut can only succeed because the rest goes to
    // the spill. The spill count of 500 shows it journals every put, not only the overflow.
    TransStoreQueue q(98, &spill);
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(q.tryPut(numbered(i)));
    EXPECT_EQ(q.size(), 500u);
    EXPECT_EQ(spill.size(), 500u) << "every queued record is in the journal";

    // Interleave takes and puts: order holds across memory and spill.
    std::vector<int> got;
    TTransRecord r;
    // Taking 100 before the next puts forces records 500..599 to queue behind records still held
    // only in the journal.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(q.take(r));
        got.push_back(r.cardNo.str().toInt());
    }
    for (int i = 500; i < 600; ++i)
        ASSERT_TRUE(q.put(numbered(i)));
    for (int i : drain(q))
        got.push_back(i);
    EXPECT_EQ(got, range(0, 600));
    EXPECT_EQ(spill.size(), 600u) << "taken is not yet written";
    // Confirming all 600 taken records releases them, so the spill counts zero and its file is cut
    // to zero bytes.
    EXPECT_TRUE(q.confirm(600));
    EXPECT_EQ(spill.size(), 0u);
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("queue.spill"))).size(), 0);
}

TEST(TransStoreQueue, SpillLeftByAnEarlierRunIsDeliveredWhole)
{
    gv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("queue.spill"));
    {
        FileRecordSpill spill(path);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(spill.append(numbered(i)));
    }
    {
        QFile f(path);  // a torn last write
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Appends the start of a date with no record after it, so the file ends in a partial
        // record. The reopened spill must ignore it and count 3.
        f.write("2004/03/0");
    }
    FileRecordSpill spill(path);
    EXPECT_EQ(spill.size(), 3u);
    // Capacity 2 is below the three journaled records, so at least one is delivered from the file
    // rather than from memory.
    TransStoreQueue q(2, &spill);
    EXPECT_EQ(drain(q), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(q.put(numbered(3)));
    EXPECT_EQ(drain(q), std::vector<int>{3}) << "a record queued after them follows them";
}

// A kill at any point after a record was queued: a new run on the same file
// gets exactly the records not confirmed, and the mark of the last step.
TEST(TransStoreQueue, TakenRecordsStayInTheJournalUntilConfirmed)
{
    gv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("queue.spill"));
    // Each call opens a second spill and queue on the same path while the first stays open,
    // standing for a new run after a kill. What it drains is what that run would get.
    auto afterKill = [&] {
        FileRecordSpill again(path);
        TransStoreQueue q(4, &again);
        return std::pair{drain(q), again.mark()};
    };
    FileRecordSpill spill(path);
    TransStoreQueue q(4, &spill);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(q.put(numbered(i)));
    std::deque<TTransRecord> out;
    // All ten are handed out but none confirmed, so the unconfirmed count is 10 and a restart
    // still sees every one.
    ASSERT_EQ(q.takeAll(out), 10u);
    EXPECT_EQ(q.unconfirmed(), 10u);
    EXPECT_EQ(afterKill().first, range(0, 10)) << "taken, not confirmed";

    // The mark is kept in the journal beside the records and survives a reopen until a confirm
    // drops it.
    ASSERT_TRUE(q.setMark("batch 6"));
    EXPECT_EQ(afterKill(), std::pair(range(0, 10), QByteArray("batch 6")));
    // Confirming 6 releases records 0..5 from the journal, leaving 6..9.
    ASSERT_TRUE(q.confirm(6));
    EXPECT_EQ(afterKill(), std::pair(range(6, 10), QByteArray())) << "a confirm drops the mark with the records";

    ASSERT_TRUE(q.put(numbered(10)));
    EXPECT_EQ(afterKill().first, range(6, 11));
    ASSERT_EQ(q.takeAll(out), 1u);
    // Taken but unconfirmed now are 6..9 plus 10, five records, so confirm(5) empties both the
    // journal and its file.
    ASSERT_TRUE(q.confirm(5));
    EXPECT_EQ(afterKill().first, std::vector<int>{});
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(TransStoreQueue, RecordsOfAnOlderBareSpillFileAreTakenOver)
{
    gv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("queue.spill"));
    {
        QFile f(path);  // records one after the other, no header, a torn last one
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 3; ++i)
            f.write(toWin1252(encodeStoredRecord(numbered(i))));
        f.write("2004/03/0");
    }
    FileRecordSpill spill(path);
    ASSERT_TRUE(spill.isOpen());
    TransStoreQueue q(2, &spill);
    EXPECT_EQ(drain(q), (std::vector<int>{0, 1, 2}));
    // confirm(1) releases only record 0. A fresh spill on the same file must then deliver 1 and 2,
    // so releasing from such a file keeps the rest readable.
    ASSERT_TRUE(q.confirm(1));
    FileRecordSpill again(path);
    TransStoreQueue q2(2, &again);
    EXPECT_EQ(drain(q2), (std::vector<int>{1, 2}));
}

namespace {

// A journal in memory whose writes can be made to fail.
class FlakySpill final : public IRecordSpill {
public:
    // While true, append, read, release and setMark all return false without touching records.
    bool failing = false;
    std::deque<TTransRecord> records;

    bool append(const TTransRecord& r) override
    {
        if (failing)
            return false;
        records.push_back(r);
        return true;
    }
    bool read(std::size_t from, std::size_t count, std::deque<TTransRecord>& out) override
    {
        // A read that would run past the end fails as a whole instead of returning part of the
        // range.
        if (failing || from + count > records.size())
            return false;
        out.insert(out.end(), records.begin() + std::ptrdiff_t(from), records.begin() + std::ptrdiff_t(from + count));
        return true;
    }
    bool release(std::size_t count) override
    {
        if (failing)
            return false;
        // Releases from the front, so the oldest records are the ones dropped.
        records.erase(records.begin(), records.begin() + std::ptrdiff_t(count));
        return true;
    }
    bool setMark(const QByteArray&) override { return !failing; }
    QByteArray mark() const override { return {}; }
    std::size_t size() const override { return records.size(); }
};

// Same card-to-int reading as drain, for records already taken into a deque.
std::vector<int> cards(const std::deque<TTransRecord>& rs)
{
    std::vector<int> v;
    for (const auto& r : rs)
        v.push_back(r.cardNo.str().toInt());
    return v;
}

}  // namespace

TEST(TransStoreQueue, AFailingJournalKeepsOrderAndReleasesLater)
{
    FlakySpill spill;
    TransStoreQueue q(2, &spill);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(q.tryPut(numbered(i)));  // 0, 1 in memory; 2..4 only in the journal
    spill.failing = true;
    EXPECT_FALSE(q.tryPut(numbered(5))) << "may not pass the records only in the journal";
    std::deque<TTransRecord> out;
    EXPECT_EQ(q.takeAll(out), 2u) << "the journal cannot be read now";
    spill.failing = false;
    EXPECT_EQ(q.takeAll(out), 3u);
    spill.failing = true;
    // Memory has room after the takes, so record 5 is kept there even though the journal refuses
    // it.
    ASSERT_TRUE(q.tryPut(numbered(5))) << "kept in memory while the journal fails";
    // A confirm needs the journal to release records, so it fails while the journal fails. The
    // test then expects these 3 to be released by the next successful confirm.
    EXPECT_FALSE(q.confirm(3));
    spill.failing = false;
    ASSERT_TRUE(q.tryPut(numbered(6)));
    EXPECT_EQ(q.takeAll(out), 2u);
    EXPECT_EQ(cards(out), range(0, 7));
    // The journal held 0..4 and 6. The failed 3 plus these 2 release five records, leaving only 6.
    ASSERT_TRUE(q.confirm(2)) << "the failed release goes with this one";
    EXPECT_EQ(cards(spill.records), (std::vector<int>{6})) << "5 never was in the journal";
    // The two taken records left are 5 and 6, and of them only 6 was journaled, so the journal
    // ends empty.
    ASSERT_TRUE(q.confirm(2));
    EXPECT_EQ(spill.size(), 0u);
}

TEST(TransStoreQueue, WithoutSpillAFullQueueHoldsThePutterBackInsteadOfDropping)
{
    TransStoreQueue q(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(q.put(numbered(i)));
    EXPECT_FALSE(q.tryPut(numbered(99)));

    // put runs on another thread and must still be waiting after 50 ms, because the queue is full
    // and has no spill.
    auto blocked = std::async(std::launch::async, [&] { return q.put(numbered(3)); });
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    TTransRecord r;
    // One take frees a slot, which must wake the waiting put so it returns true.
    ASSERT_TRUE(q.take(r));
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(blocked.get());
    EXPECT_EQ(drain(q), (std::vector<int>{1, 2, 3}));
}

TEST(TransStoreQueue, CloseReleasesAWaitingPutWithFailure)
{
    TransStoreQueue q(1);
    ASSERT_TRUE(q.put(numbered(0)));
    auto blocked = std::async(std::launch::async, [&] { return q.put(numbered(1)); });
    // close wakes the waiting put, which then returns false, and every later put fails too.
    q.close();
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(blocked.get());
    EXPECT_FALSE(q.put(numbered(2)));
    EXPECT_EQ(drain(q), (std::vector<int>{0}));  // what was queued is still delivered
}

TEST(TransStoreQueue, TakeAllKeepsOrderAcrossMemoryAndSpill)
{
    gv::test::TempDir dir;
    FileRecordSpill spill(dir.file(QStringLiteral("queue.spill")));
    TransStoreQueue q(4, &spill);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(q.put(numbered(i)));
    std::deque<TTransRecord> out{numbered(99)};  // appended after what is already there
    EXPECT_EQ(q.takeAll(out), 10u);
    std::vector<int> cards;
    for (const auto& r : out)
        cards.push_back(r.cardNo.str().toInt());
    std::vector<int> expected{99};
    for (int i : range(0, 10))
        expected.push_back(i);
    EXPECT_EQ(cards, expected);
    // takeAll empties memory and journal-held records alike, so size is zero and a second call
    // adds nothing.
    EXPECT_EQ(q.size(), 0u);
    std::deque<TTransRecord> empty;
    EXPECT_EQ(q.takeAll(empty), 0u);
    ASSERT_TRUE(q.put(numbered(10)));
    EXPECT_EQ(drain(q), std::vector<int>{10});
}
