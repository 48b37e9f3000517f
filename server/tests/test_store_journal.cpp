/*
 * Tests the store journal, a file of transaction records, reply-number notes and a mark that all
 * survive a reopen. Records are appended one at a time or in groups that also set a note's value,
 * and release(n) drops the oldest n records. On reopen the journal replays entries up to the first
 * torn or damaged one and reports how many bytes it dropped. The file also tests TransStoreQueue
 * with a journal as its spill. Records put inside a thread's group stay hidden from takeAll until
 * commitGroup writes them and their note. They are discarded by dropGroup, or when the journal
 * refuses the commit.
 */
#include "server/store/StoreJournal.h"

#include "common/model/TransStoreQueue.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>

using namespace gv;
using gv::model::TTransRecord;
using gv::store::TStoreJournal;

namespace {

// The card number is i padded to six digits, so 7 becomes "000007". The name contains quotes,
// which checks that quoted text survives the journal.
TTransRecord numbered(int i)
{
    TTransRecord r;
    r.date = QStringLiteral("2026/12/13");
    r.code = "C0";
    r.cardNo = QString::number(i).rightJustified(6, u'0');
    r.name = QStringLiteral("Holder \"%1\"").arg(i);
    return r;
}

std::vector<TTransRecord> numbers(int from, int to)
{
    std::vector<TTransRecord> v;
    for (int i = from; i < to; ++i)
        v.push_back(numbered(i));
    return v;
}

// Reads every record from the first on and returns the card numbers as ints, so tests can compare
// them with range().
std::vector<int> cardsIn(TStoreJournal& j)
{
    std::deque<TTransRecord> out;
    EXPECT_TRUE(j.read(0, j.size(), out));
    std::vector<int> v;
    for (const auto& r : out)
        v.push_back(r.cardNo.str().toInt());
    return v;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

// Gives an empty array when the file cannot be opened.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here only returns from this helper, but the failure is still recorded against
// the test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

// Six records are written and release(2) drops cards 0 and 1, leaving 2..5. The later of the two
// marks is the one kept. Each note keeps its last value, so "00 01" ends at "0004", set by the
// empty group.
TEST(StoreJournal, ReplaysRecordsNotesMarkAndReleasesAfterAReopen)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("j.jnl"));
    {
        TStoreJournal j(path);
        ASSERT_TRUE(j.isOpen()) << j.errorString().toStdString();
        ASSERT_TRUE(j.appendGroup(numbers(0, 3), "00 01", "0003"));
        ASSERT_TRUE(j.append(numbered(3)));
        ASSERT_TRUE(j.appendGroup(numbers(4, 6), "00 02", "0002"));
        // A group with no records still records its note.
        ASSERT_TRUE(j.appendGroup({}, "00 01", "0004")) << "a note alone";
        ASSERT_TRUE(j.setMark("20261213 10 2"));
        ASSERT_TRUE(j.release(2));
        ASSERT_TRUE(j.setMark("20261213 12 3"));
    }
    TStoreJournal j(path);
    ASSERT_TRUE(j.isOpen());
    EXPECT_EQ(j.droppedAtOpen(), 0);
    EXPECT_EQ(cardsIn(j), range(2, 6));
    EXPECT_EQ(j.mark(), QByteArray("20261213 12 3"));
    const std::map<QByteArray, QByteArray> notes{{"00 01", "0004"}, {"00 02", "0002"}};
    EXPECT_EQ(j.notes(), notes);
    std::deque<TTransRecord> out;
    ASSERT_TRUE(j.read(0, 1, out));
    EXPECT_EQ(out.front().name.str(), QStringLiteral("Holder \"2\""));
    // Reading two records from index 3 would need five records, and only four remain.
    EXPECT_FALSE(j.read(3, 2, out)) << "past the end";
}

// A power cut may leave any prefix of the last entry on the disk.
TEST(StoreJournal, ACutAtEveryByteOfTheLastEntryKeepsTheWholeOnesBeforeIt)
{
    // The last entry is cut at every byte from its start up to one byte short of its end. Every
    // cut copy must reopen, report exactly the bytes past lastStart as dropped, and keep what came
    // before.
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("j.jnl"));
    qint64 lastStart = 0;
    {
        TStoreJournal j(path);
        ASSERT_TRUE(j.appendGroup(numbers(0, 4), "01 03", "000004"));
        ASSERT_TRUE(j.setMark("20261213 0 4"));
        ASSERT_TRUE(j.release(1));
        // Taken after the mark and the release, so this is the offset where the final group
        // begins.
        lastStart = j.fileSize();
        ASSERT_TRUE(j.appendGroup(numbers(4, 7), "01 03", "000007"));
    }
    const QByteArray whole = contents(path);
    // The final group of three records must take more than 450 bytes, so the loop tries many cut
    // points.
    ASSERT_GT(whole.size(), lastStart + 3 * 150);
    const QString cut = dir.file(QStringLiteral("cut.jnl"));
    for (qint64 end = lastStart; end < whole.size(); ++end) {
        SCOPED_TRACE(end);
        writeFile(cut, whole.left(end));
        {
            TStoreJournal j(cut);
            ASSERT_TRUE(j.isOpen());
            EXPECT_EQ(j.droppedAtOpen(), end - lastStart);
            // release(1) dropped card 0, and cards 4..6 were in the torn entry, so only cards 1..3
            // remain.
            EXPECT_EQ(cardsIn(j), range(1, 4));
            EXPECT_EQ(j.notes().at("01 03"), QByteArray("000004")) << "the torn reply's number is not taken";
            // The mark set before release(1) is no longer there after the release.
            EXPECT_TRUE(j.mark().isEmpty());
            // Only cuts whose distance from lastStart is a multiple of 37 also append, starting
            // with the cut at distance 0.
            if ((end - lastStart) % 37 != 0)
                continue;
            // The next entry follows the last whole one.
            ASSERT_TRUE(j.append(numbered(99)));
        }
        TStoreJournal again(cut);
        // The new entry takes the place of the torn tail. The reopened journal therefore drops
        // nothing, and card 99 comes right after card 3.
        EXPECT_EQ(again.droppedAtOpen(), 0);
        std::vector<int> expected = range(1, 4);
        expected.push_back(99);
        EXPECT_EQ(cardsIn(again), expected);
    }
    // The uncut file replays both groups: cards 1..6 and the note's later value.
    TStoreJournal j(path);
    EXPECT_EQ(cardsIn(j), range(1, 7));
    EXPECT_EQ(j.notes().at("01 03"), QByteArray("000007"));
}

TEST(StoreJournal, DamagedEntriesEndTheJournal)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("j.jnl"));
    qint64 second = 0;
    {
        TStoreJournal j(path);
        ASSERT_TRUE(j.appendGroup(numbers(0, 2), "k", "1"));
        second = j.fileSize();
        ASSERT_TRUE(j.appendGroup(numbers(2, 4), "k", "2"));
    }
    const QByteArray whole = contents(path);
    struct Case {
        const char* what;
        qint64 at;
        char value;
    };
    // Each case changes one byte of the second entry, at the offset its description names.
    const Case cases[] = {
        {"a flipped byte in a record", second + 8 + 30, 'x'},
        {"a size past the end", second + 3, char(0x7f)},
        {"a checksum that does not match", second + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = whole;
        // When the byte already holds the target value, value+1 is written instead, so the byte
        // always changes.
        bytes[c.at] = bytes[c.at] == c.value ? char(c.value + 1) : c.value;
        writeFile(path, bytes);
        TStoreJournal j(path);
        ASSERT_TRUE(j.isOpen());
        EXPECT_EQ(cardsIn(j), range(0, 2));
        EXPECT_EQ(j.notes().at("k"), QByteArray("1"));
        // The whole second entry is dropped, not only the part from the damaged byte on.
        EXPECT_EQ(j.droppedAtOpen(), whole.size() - second);
    }
    writeFile(path, "not a journal at all");
    // A file without the journal's format makes the open fail, and its bytes stay as they were.
    EXPECT_FALSE(TStoreJournal(path).isOpen()) << "another file is left alone";
    EXPECT_EQ(contents(path), QByteArray("not a journal at all"));
}

TEST(StoreJournal, TrimmingDropsReleasedRecordsAndKeepsNotesMarkAndTheRest)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("j.jnl"));
    {
        // With a size of 4096 given, each round appends 9 records and releases 7. After 20 rounds
        // 180 records have been added and 140 released, so cards 140..179 remain.
        TStoreJournal j(path, 4096);
        int next = 0;
        for (int round = 0; round < 20; ++round) {
            ASSERT_TRUE(j.appendGroup(numbers(next, next + 9), "00 00", QByteArray::number(next + 9)));
            next += 9;
            ASSERT_TRUE(j.release(7));
        }
        // The file stays below the bound because released records are removed from it, not kept.
        EXPECT_LT(j.fileSize(), 4096 + 40 * 260) << "released records were dropped";
        ASSERT_TRUE(j.setMark("20261213 5 1"));
        EXPECT_EQ(cardsIn(j), range(140, 180));
    }
    TStoreJournal j(path, 4096);
    EXPECT_EQ(cardsIn(j), range(140, 180));
    // The note holds the last group's value: 171 + 9 = 180.
    EXPECT_EQ(j.notes().at("00 00"), QByteArray("180"));
    EXPECT_EQ(j.mark(), QByteArray("20261213 5 1"));
    // Releasing all 40 remaining records leaves the journal empty.
    ASSERT_TRUE(j.release(40));
    EXPECT_EQ(j.size(), 0u);
}

// A poll reply's records are taken only once they and its number are in the journal.
TEST(StoreJournal, AGroupIsTakenOnlyOnceCommittedAndNotAtAllWhenTheJournalRefusesIt)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("j.jnl"));
    TStoreJournal j(path);
    // The queue has capacity 4 and uses this journal as its spill.
    model::TransStoreQueue q(4, &j);
    // Record 0 is put outside any group, so takeAll can take it at once.
    ASSERT_TRUE(q.put(numbered(0)));
    q.beginGroup();
    ASSERT_TRUE(q.put(numbered(1)));
    ASSERT_TRUE(q.put(numbered(2)));
    // Groups belong to a thread: record 3, put from another thread, is not held back with records
    // 1 and 2.
    std::thread other([&] { q.put(numbered(3)); });  // another thread's record is not held back
    other.join();
    std::deque<TTransRecord> taken;
    q.takeAll(taken);
    // The first takeAll gets cards 0 and 3 only.
    EXPECT_EQ(taken.size(), 2u) << "the group waits for its commit";
    ASSERT_TRUE(q.commitGroup("00 05", "0003"));
    q.takeAll(taken);
    std::vector<int> cards;
    for (const auto& r : taken)
        cards.push_back(r.cardNo.str().toInt());
    // The committed group follows what was already taken. The journal holds the records in the
    // same order as takeAll returned them, 0, 3, 1, 2, because the group reaches the journal at
    // commit.
    EXPECT_EQ(cards, (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(cardsIn(j), cards);
    EXPECT_EQ(j.notes().at("00 05"), QByteArray("0003"));

    // A reply cut short: what it built is dropped, and the thread's next record is queued as usual.
    q.beginGroup();
    ASSERT_TRUE(q.put(numbered(7)));
    // dropGroup discards record 7 and ends the group, so record 8 goes into the queue as usual.
    q.dropGroup();
    ASSERT_TRUE(q.put(numbered(8)));
    taken.clear();
    q.takeAll(taken);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().cardNo.str(), QStringLiteral("000008"));
}

namespace {

// A journal whose disk is full.
class FullJournal final : public model::IRecordSpill {
public:
    bool append(const TTransRecord&) override { return false; }
    bool read(std::size_t, std::size_t, std::deque<TTransRecord>&) override { return false; }
    bool release(std::size_t) override { return false; }
    bool setMark(const QByteArray&) override { return false; }
    QByteArray mark() const override { return {}; }
    std::size_t size() const override { return 0; }
};

}  // namespace

TEST(StoreJournal, AGroupTheJournalRefusesIsNotQueued)
{
    FullJournal full;
    model::TransStoreQueue q(4, &full);
    q.beginGroup();
    ASSERT_TRUE(q.put(numbered(1)));
    // The refused commit queues nothing and ends the group, so the next put is taken as a plain
    // record.
    EXPECT_FALSE(q.commitGroup("00 05", "0003"));
    EXPECT_EQ(q.size(), 0u) << "its events are collected again, so it must not be stored";
    ASSERT_TRUE(q.put(numbered(2))) << "the thread's group has ended";
    EXPECT_EQ(q.size(), 1u);
}
