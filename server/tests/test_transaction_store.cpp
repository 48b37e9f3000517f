/*
 * Tests TTransactionStore. On each tick it takes records from a TransStoreQueue backed by a
 * FileRecordSpill journal, appends them to one dBASE file per day in a Log folder, and returns how
 * many it wrote. The tests cover the day file's layout, skipping command outcomes, translating
 * descriptions, splitting across midnight, and a large burst. They also cover an unwritable folder
 * reported once per failure run, damaged day files moved aside, the fallback day for unparsable
 * dates, and code-page encoding. Recovery after a failure or a kill mid-tick works by comparing
 * the journal's mark with the day file's record count, so that no record is written twice.
 */
#include "common/Dbf.h"
#include "common/model/FileRecordSpill.h"
#include "common/model/DailyFile.h"
#include "server/store/TransactionStore.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/ScopedCodePage.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include "StoreFixtures.h"

#include <QDir>
#include <QFile>

#include <memory>

using gv::model::TransStoreQueue;
using gv::store::TTransactionStore;
using gv::test::makeRecord;

namespace {

// Members are built in declaration order: dir before log, and spill before queue before store.
// Reordering them would hand the store a queue that has not been built yet.
class StoreTest : public ::testing::Test {
protected:
    gv::test::TempDir dir;
    QString log = dir.file("Log");
    gv::model::FileRecordSpill spill{dir.file("store.spill")};
    TransStoreQueue queue{TransStoreQueue::DefaultCapacity, &spill};
    TTransactionStore store{log, queue};

    // Opens a day file by its name inside the Log folder.
    gv::dbf::Table open(const QString& name) { return gv::dbf::Table::open(QDir(log).filePath(name)); }
};

}  // namespace

TEST_F(StoreTest, FirstRecordCreatesTheDayFileAndLaterOnesAppend)
{
    queue.put(makeRecord("2004/03/09", "08:00:01", "C0"));
    // tick returns how many records it wrote to the day files.
    EXPECT_EQ(store.tick(), 1);
    {
        auto t = open("Tr20040309.DBF");
        // The day file has 16 fields; field 13 is WRKSTAT with width 20.
        ASSERT_EQ(t.fields().size(), 16u);
        EXPECT_EQ(t.fields()[13].name, "WRKSTAT");
        EXPECT_EQ(t.fields()[13].width, 20);
        EXPECT_EQ(t.recordCount(), 1u);
    }
    queue.put(makeRecord("2004/03/09", "08:00:02", "C1"));
    EXPECT_EQ(store.tick(), 1);
    auto t = open("Tr20040309.DBF");
    ASSERT_EQ(t.recordCount(), 2u);
    // All 16 values in field order, with the fields the test does not set filled as makeRecord
    // fills them.
    EXPECT_EQ(t.read(1).values,
              (QStringList{"2004/03/09", "08:00:02", "C1", "Access Granted", "00", "01", "01", "Lobby", "Front Door",
                           "123456", "Holder", "Sales", "Clerk", "", "", "Default"}));
}

TEST_F(StoreTest, CommandOutcomesAreNotWritten)
{
    // Only the S3 record is written, so it is record 0 and tick returns 1. The other three codes
    // are command outcomes and are skipped.
    for (const char* code : {"D0", "E1", "F0", "S3"})
        queue.put(makeRecord("2004/03/09", "08:00:00", code));
    EXPECT_EQ(store.tick(), 1);
    EXPECT_EQ(open("Tr20040309.DBF").read(0).values[2], "S3");
}

TEST_F(StoreTest, DescriptionIsTranslatedAtWritingTime)
{
    // The translated text is what lands in TRANS_DESC.
    store.setTranslator([](const QString& s) { return s == "Access Granted" ? QStringLiteral("Entrée") : s; });
    queue.put(makeRecord("2004/03/09", "08:00:00", "C0"));
    store.tick();
    EXPECT_EQ(open("Tr20040309.DBF").value(0, "TRANS_DESC"), "Entrée");
}

TEST_F(StoreTest, RecordsAcrossMidnightGoToTwoFilesReadableByAnIndependentReader)
{
    // The F0 record is a command outcome and is not written, so tick returns 2, one record in each
    // day's file. The accented name checks the cp1252 encoding.
    queue.put(makeRecord("2004/03/09", "23:59:59", "C0", "000001", "Zoë Ångström"));
    queue.put(makeRecord("2004/03/10", "00:00:00", "C0", "000002"));
    queue.put(makeRecord("2004/03/10", "00:00:01", "F0", "000003"));
    EXPECT_EQ(store.tick(), 2);
    // Reads the files with the Python dbfread package, not this project's reader. argv[1] is the
    // Log folder and the rest are file names. Each record prints as pipe-separated fields.
    const QStringList out = gv::test::runPython(R"(
import sys
from dbfread import DBF
for name in sys.argv[2:]:
    for rec in DBF(sys.argv[1] + "/" + name, encoding="cp1252"):
        print(name, rec["TDATE"], rec["TTIME"], rec["CARDNO"], rec["NAME"], sep="|")
)", {log, "Tr20040309.DBF", "Tr20040310.DBF"});
    EXPECT_EQ(out, (QStringList{"Tr20040309.DBF|2004/03/09|23:59:59|000001|Zoë Ångström",
                                "Tr20040310.DBF|2004/03/10|00:00:00|000002|Holder"}));
}

TEST_F(StoreTest, BurstIsOnDiskAfterOneTick)
{
    // Times cycle through one hour, and card numbers run from 100000 to 109999.
    for (int i = 0; i < 10000; ++i)
        queue.put(makeRecord("2004/03/09", QTime(8, 0).addSecs(i % 3600).toString("hh:mm:ss"), "C0",
                             QString::number(100000 + i)));
    EXPECT_EQ(store.tick(), 10000);
    auto t = open("Tr20040309.DBF");
    ASSERT_EQ(t.recordCount(), 10000u);
    EXPECT_EQ(t.value(9999, "CARDNO"), "109999");
    EXPECT_EQ(queue.size(), 0u);
    // One tick writes the whole burst and leaves both the queue and the journal empty.
    EXPECT_EQ(spill.size(), 0u);
}

TEST_F(StoreTest, UnwritableFolderKeepsRecordsUntilItCanWrite)
{
    // A plain file at the Log path means the folder cannot be created.
    QFile blocker(log);  // a file where the Log folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    int reports = 0;
    store.setErrorHandler([&](const QString& m) {
        error = m;
        ++reports;
    });
    queue.put(makeRecord("2004/03/09", "08:00:00", "C0", "000001"));
    queue.put(makeRecord("2004/03/09", "08:00:01", "C0", "000002"));
    // Nothing is written; both records stay pending and stay in the journal.
    EXPECT_EQ(store.tick(), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store.pending(), 2u);
    EXPECT_FALSE(store.drain()) << "a drain that cannot write must say so";
    // The error handler ran once across the failed tick and the failed drain.
    EXPECT_EQ(reports, 1) << "told once, not at every tick";
    EXPECT_EQ(spill.size(), 2u) << "what is not written stays in the journal";

    // Once the blocking file is gone, drain creates the folder and writes the two held records
    // before the new one, in order.
    ASSERT_TRUE(QFile::remove(log));
    queue.put(makeRecord("2004/03/09", "08:00:02", "C0", "000003"));
    EXPECT_TRUE(store.drain());
    auto t = open("Tr20040309.DBF");
    ASSERT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(t.value(0, "CARDNO"), "000001");
    EXPECT_EQ(t.value(2, "CARDNO"), "000003");
    EXPECT_EQ(spill.size(), 0u);

    // The blocker is put back after a successful drain, so the next failure counts as a new run
    // and is reported again.
    ASSERT_TRUE(QFile::remove(QDir(log).filePath("Tr20040309.DBF")));
    ASSERT_TRUE(QDir(log).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    queue.put(makeRecord("2004/03/09", "08:00:03", "C0", "000004"));
    EXPECT_EQ(store.tick(), 0);
    EXPECT_EQ(reports, 2) << "a new failure after a good tick is told again";
}

namespace {

// Card numbers of all records, in file order.
std::vector<QString> cardsIn(const gv::dbf::Table& t)
{
    std::vector<QString> cards;
    for (std::uint32_t i = 0; i < t.recordCount(); ++i)
        cards.push_back(t.value(i, "CARDNO"));
    return cards;
}

// Pads to six digits, so 42 becomes "000042", matching the card numbers used with makeRecord.
std::vector<QString> numberedCards(int from, int to)
{
    std::vector<QString> v;
    for (int i = from; i < to; ++i)
        v.push_back(QStringLiteral("%1").arg(i, 6, 10, QChar('0')));
    return v;
}

// The daily layout holding the given cards (all other fields as makeRecord fills them).
QByteArray dailyFileWith(const gv::test::TempDir& dir, const std::vector<QString>& cards)
{
    // Builds a valid day file with the store's own field list and fieldValues, then returns its
    // bytes so a test can plant them as an existing day file.
    const QString path = dir.file("made.DBF");
    {
        auto t = gv::dbf::Table::create(path, gv::store::dailyFileFields());
        for (const QString& c : cards)
            t.append(TTransactionStore::fieldValues(makeRecord("2004/03/09", "08:00:00", "C0", c), "Access Granted"));
    }
    return dir.read("made.DBF");
}

}  // namespace

// A day's file left cut short or foreign (a kill or a full disk while it was
// made, another program) is moved aside once; storage goes on in a new file.
TEST_F(StoreTest, DamagedDayFileIsMovedAsideAndANewOneStarted)
{
    // A valid two-record file; two of the cases keep only its first 20 or 200 bytes.
    const QByteArray whole = dailyFileWith(dir, numberedCards(0, 2));
    // A valid dBASE table whose only field is CARDNO, so it is well formed but has the wrong
    // fields.
    const QByteArray foreign = [&] {
        gv::dbf::Table::create(dir.file("other.DBF"), {{"CARDNO", gv::dbf::FieldType::Character, 6, 0}}).close();
        return dir.read("other.DBF");
    }();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", {}},
        {"header cut short", whole.left(20)},
        {"field descriptors cut short", whole.left(200)},
        {"not a dBASE file", QByteArray(600, 'x')},
        {"a table of other fields", foreign},
    };
    int round = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case uses the next day, so the files of earlier cases do not affect it.
        const QDate day = QDate(2004, 3, 9).addDays(round++);
        const QString name = gv::store::dailyFileName(day);
        QDir().mkpath(log);
        ASSERT_FALSE(dir.write("Log/" + name, k.bytes).isEmpty());
        QStringList reports;
        store.setErrorHandler([&](const QString& m) { reports << m; });
        const QString date = day.toString("yyyy/MM/dd");
        queue.put(makeRecord(date, "08:00:00", "C0", "000001"));
        queue.put(makeRecord(date, "08:00:01", "C0", "000002"));
        // The first tick moves the planted file aside and writes two records into a new file. The
        // second tick only appends.
        EXPECT_EQ(store.tick(), 2);
        queue.put(makeRecord(date, "08:00:02", "C0", "000003"));
        EXPECT_EQ(store.tick(), 1);

        EXPECT_EQ(cardsIn(open(name)), numberedCards(1, 4));
        // The file moved aside keeps exactly the bytes planted, under the suffix ".damaged-1".
        EXPECT_EQ(dir.read("Log/" + name + ".damaged-1"), k.bytes) << "kept as it was";
        // Only one report is made, and it names the file moved aside.
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(name + ".damaged-1")) << reports[0].toStdString();
        EXPECT_EQ(spill.size(), 0u);
    }
}

TEST_F(StoreTest, RecordWithoutValidDateGoesToTodaysFile)
{
    // The fallback day picks the file when the record's date cannot be parsed. TDATE still stores
    // the date text as given.
    store.setFallbackDay([] { return QDate(2004, 3, 11); });
    queue.put(makeRecord("garbage", "08:00:00", "C0"));
    EXPECT_EQ(store.tick(), 1);
    EXPECT_EQ(open("Tr20040311.DBF").value(0, "TDATE"), "garbage");
}

TEST_F(StoreTest, TranslatedDescriptionAndHolderKeepTheInstallationsCodePage)
{
    struct Case {
        // Each case runs under its own code page, and the file's language driver must match that
        // page.
        const char* page;
        const char* description;  // the translation of "Access Granted"
        const char* name;
        const char* stored;  // TRANS_DESC as read back: at most 30 bytes
    };
    const Case cases[] = {
        {"GBK", "有效进入", "张伟", "有效进入"},
        {"GBK", "有效进入有效进入有效进入有效进入", "张伟", "有效进入有效进入有效进入有效进"},
        {"Big5", "有效進入", "陳大文", "有效進入"},
        {"1251", "Доступ разрешён", "Иван Петров", "Доступ разрешён"},
        {"1252", "Accès autorisé", "Zoë Müller", "Accès autorisé"},
    };
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.description);
        const gv::test::ScopedCodePage cp(QString::fromLatin1(c.page));
        const QString description = QString::fromUtf8(c.description);
        // The lambda holds the loop's local description by reference, and it is used only by this
        // loop pass's tick.
        store.setTranslator([&](const QString& text) { return text == "Access Granted" ? description : text; });
        const QString date = QStringLiteral("2004/03/%1").arg(day, 2, 10, QLatin1Char('0'));
        queue.put(makeRecord(date, "08:00:01", "C0", "123456", QString::fromUtf8(c.name)));
        ASSERT_EQ(store.tick(), 1);

        const auto t = open(QStringLiteral("Tr200403%1.DBF").arg(day++, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(t.languageDriver(), cp.page().languageDriver());
        const QStringList values = t.read(0).values;
        EXPECT_EQ(values[3], QString::fromUtf8(c.stored));
        // Field 10 is the holder's name, read back unchanged in the same code page.
        EXPECT_EQ(values[10], QString::fromUtf8(c.name));
    }
}

TEST(DailyFile, FileNamesAndDays)
{
    EXPECT_EQ(gv::store::dailyFileName(QDate(2004, 3, 9)), "Tr20040309.DBF");
    // recordDay accepts February 29 in a leap year and gives an invalid date for it in other years
    // and for empty text.
    EXPECT_EQ(gv::store::recordDay("2004/02/29"), QDate(2004, 2, 29));
    EXPECT_FALSE(gv::store::recordDay("2003/02/29").isValid());
    EXPECT_FALSE(gv::store::recordDay("").isValid());
}

TEST(DailyFile, FoundWithoutRegardToCase)
{
    gv::test::TempDir dir;
    dir.write("tr20040309.dbf", "");
    // An existing file whose name differs only in case is returned as found. With no file present,
    // the capitalised name is returned.
    EXPECT_EQ(gv::store::dailyFilePath(dir.path(), QDate(2004, 3, 9)), dir.file("tr20040309.dbf"));
    EXPECT_EQ(gv::store::dailyFilePath(dir.path(), QDate(2004, 3, 10)), dir.file("Tr20040310.DBF"));
}


// The file fills part-way through a tick, after the append buffer has reached
// it once (about 340 records): the store counts what is in the file, keeps
// only the rest, and writes only the rest, in the same run or after a kill.
TEST(StoreFailure, FailurePartWayThroughATickWritesOnlyTheRest)
{
    constexpr int total = 1000;
    // Runs twice. One pass keeps using the same objects; the other rebuilds spill, queue and store
    // from the journal on disk, as after a kill.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "started again after the failure" : "same run");
        gv::test::TempDir dir;
        const QString log = dir.file("Log");
        const QString file = QDir(log).filePath("Tr20040309.DBF");
        const QString journal = dir.file("store.spill");
        int first = 0;
        auto spill = std::make_unique<gv::model::FileRecordSpill>(journal);
        auto queue = std::make_unique<TransStoreQueue>(TransStoreQueue::DefaultCapacity, spill.get());
        auto store = std::make_unique<TTransactionStore>(log, *queue);
        for (int i = 0; i < total; ++i)
            ASSERT_TRUE(queue->put(makeRecord("2004/03/09", "08:00:00", "C0", numberedCards(i, i + 1)[0])));
        {
            // The size limit applies only inside this scope, so the first tick fails part-way and
            // the limit is lifted before the second tick.
            const gv::test::FileSizeLimit limit(100 * 1024);
            ASSERT_TRUE(limit.set());
            first = store->tick();
        }
        EXPECT_GT(first, 0) << "some reached the file before it filled";
        EXPECT_LT(first, total);
        // The count tick returned matches the file's record count. Pending records and the journal
        // each hold exactly the remaining total - first.
        EXPECT_EQ(gv::dbf::Table::open(file).recordCount(), std::uint32_t(first)) << "counted as in the file";
        EXPECT_EQ(store->pending(), std::size_t(total - first));
        EXPECT_EQ(spill->size(), std::size_t(total - first)) << "the journal keeps exactly what is not in the file";
        if (restart) {
            // The store goes before the queue it reads, and the queue before the spill it holds a
            // pointer to.
            store.reset();
            queue.reset();
            spill = std::make_unique<gv::model::FileRecordSpill>(journal);
            queue = std::make_unique<TransStoreQueue>(TransStoreQueue::DefaultCapacity, spill.get());
            store = std::make_unique<TTransactionStore>(log, *queue);
        }
        // The second tick writes exactly the remainder, so the file ends with cards 0..999 in
        // order and none twice.
        EXPECT_EQ(store->tick(), total - first);
        EXPECT_EQ(cardsIn(gv::dbf::Table::open(file)), numberedCards(0, total));
        EXPECT_EQ(spill->size(), 0u);
    }
}

// Killed between appending a batch and letting the journal go: the journal's
// mark ("yyyymmdd count-before batch-size") and the file's count tell which
// records of the batch are in the file; only the others are written.
TEST(StoreFailure, RestartAfterAKillMidBatchWritesOnlyWhatTheFileLacks)
{
    // The batch: cards 1..5 with a command outcome (not written) after card 2;
    // the file held card 0 before it.
    for (const int there : {0, 2, 3, 5}) {
        // there is how many of cards 1..5 reached the file before the kill.
        SCOPED_TRACE(there);
        gv::test::TempDir dir;
        const QString log = dir.file("Log");
        QDir().mkpath(log);
        // The file holds card 0 plus the first there cards of the batch.
        std::vector<QString> inFile = numberedCards(0, 1 + there);
        dir.write("Log/Tr20040309.DBF", dailyFileWith(dir, inFile));
        {
            gv::model::FileRecordSpill journal(dir.file("store.spill"));
            for (int i = 1; i <= 5; ++i) {
                ASSERT_TRUE(journal.append(makeRecord("2004/03/09", "08:00:00", "C0", numberedCards(i, i + 1)[0])));
                if (i == 2)
                    ASSERT_TRUE(journal.append(makeRecord("2004/03/09", "08:00:00", "F3")));
            }
            ASSERT_TRUE(journal.append(makeRecord("2004/03/09", "08:00:01", "C0", "000006")));  // after the batch
            // The mark says one record was in the file before a batch of six journal entries:
            // cards 1..5 and the F3 outcome.
            ASSERT_TRUE(journal.setMark("20040309 1 6"));
        }
        // The journal above is closed at the end of its block before this object opens the same
        // file.
        gv::model::FileRecordSpill spill(dir.file("store.spill"));
        TransStoreQueue queue(TransStoreQueue::DefaultCapacity, &spill);
        TTransactionStore store(log, queue);
        // The store writes the batch cards the file lacks plus card 6: (5 - there) + 1. With there
        // = 2, it writes cards 3, 4, 5 and 6, four in all.
        EXPECT_EQ(store.tick(), 6 - there);
        EXPECT_EQ(cardsIn(gv::dbf::Table::open(QDir(log).filePath("Tr20040309.DBF"))), numberedCards(0, 7));
        EXPECT_EQ(spill.size(), 0u);
        // The mark is cleared once the batch is fully in the file.
        EXPECT_TRUE(spill.mark().isEmpty());
    }
}
