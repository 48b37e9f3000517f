/*
 * Tests the listing of days between two dates and the refill of the combined transaction table
 * from the daily files of those days, on each engine. Records are written through the transaction
 * store into a Log folder. The card numbers in the combined table, read back in date and time
 * order, then show which files were loaded.
 */
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "testsupport/EngineFixture.h"
#include "common/model/FileRecordSpill.h"
#include "server/store/CombinedTable.h"
#include "server/store/TransactionStore.h"

#include <gtest/gtest.h>

#include "StoreFixtures.h"

#include <QDir>

using namespace gv;
using gv::store::populateDays;

TEST(populateDays, CountsThirtyOneDaysInEveryMonthAndStopsAtToday)
{
    // Every month counts 31 days, so 20040228..20040302 gives 29, 30 and 31 February in leap and
    // non-leap years alike. The list stops at today, and a reversed range, a bad digit or month 13
    // gives nothing.
    struct Case { const char* start; const char* end; QDate today; QStringList expected; };
    const QDate later(2030, 1, 1);
    const Case cases[] = {
        {"20040228", "20040302", later, {"20040228", "20040229", "20040230", "20040231", "20040301", "20040302"}},
        {"20030228", "20030302", later, {"20030228", "20030229", "20030230", "20030231", "20030301", "20030302"}},
        {"20041230", "20050102", later, {"20041230", "20041231", "20050101", "20050102"}},
        {"20040309", "20040320", QDate(2004, 3, 11), {"20040309", "20040310", "20040311"}},
        {"20040310", "20040309", later, {}},
        {"2004031x", "20040320", later, {}},
        {"20041301", "20041302", later, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(populateDays(c.start, c.end, c.today), c.expected) << c.start << ".." << c.end;
}

namespace {

class CombinedTableTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        log = QDir(folder()).filePath("Log");
    }

    // Each call uses a new queue and store, and drain must empty the queue, so every record's file
    // exists before the test reads it.
    void writeRecords(const std::vector<model::TTransRecord>& records)
    {
        model::TransStoreQueue queue;
        store::TTransactionStore store(log, queue);
        for (const auto& r : records)
            queue.put(r);
        ASSERT_TRUE(store.drain());
    }

    QStringList cards()
    {
        // Cards come back in date then time order, trimmed of surrounding spaces.
        db::Query q(db(), "SELECT CARDNO FROM " + source().tableName("CTRANSCS") + " ORDER BY TDATE, TTIME");
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.fieldText("CARDNO").trimmed();
        return out;
    }

    QString log;
};

}  // namespace

TEST_P(CombinedTableTest, RefillsFromTheDaysThatHaveFiles)
{
    using test::makeRecord;
    // 27 February and 3 March fall outside the first range. 28, 30 and 31 February and 1 March
    // have no file. So six days are visited, two files load and three rows arrive.
    writeRecords({makeRecord("2004/02/27", "08:00:00", "C0", "000001"), makeRecord("2004/02/29", "08:00:00", "C0", "000002"),
                  makeRecord("2004/02/29", "09:00:00", "C1", "000003"), makeRecord("2004/03/02", "08:00:00", "C0", "000004"),
                  makeRecord("2004/03/03", "08:00:00", "C0", "000005")});
    // Files are found without regard to case.
    ASSERT_TRUE(QFile::rename(QDir(log).filePath("Tr20040302.DBF"), QDir(log).filePath("tr20040302.dbf")));
    QStringList shown;
    // Only the first two fields of the range string set the range here. The callback gets the day
    // of each file that loads.
    auto r = store::populateCombinedTable(db(), log, "20040228  20040302  xxxxxxxx  yyyyyyyy", QDate(2030, 1, 1),
                                          [&](const QString&, const QString& day) { shown << day; });
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.daysVisited, 6);
    EXPECT_EQ(r.filesLoaded, 2);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(shown, (QStringList{"20040229", "20040302"}));
    EXPECT_EQ(cards(), (QStringList{"000002", "000003", "000004"}));

    // A second populate empties the table first.
    r = store::populateCombinedTable(db(), log, "20040303  20040303", QDate(2030, 1, 1));
    // Only the 3 March file is read this time, so the earlier rows are gone.
    EXPECT_EQ(cards(), QStringList{"000005"});
}

TEST_P(CombinedTableTest, FailingDayEndsTheRunAndKeepsTheDaysBefore)
{
    writeRecords({test::makeRecord("2004/03/01", "08:00:00", "C0", "000001"),
                  test::makeRecord("2004/03/03", "08:00:00", "C0", "000003")});
    // A middle-day file that is not a table ends the run with an error at that day. The first
    // day's row stays, and the third day is never loaded.
    QFile bad(QDir(log).filePath("Tr20040302.DBF"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a table");
    bad.close();
    const auto r = store::populateCombinedTable(db(), log, "20040301  20040303", QDate(2030, 1, 1));
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.filesLoaded, 1);
    EXPECT_EQ(cards(), QStringList{"000001"});
}

GV_ON_BOTH_ENGINES(CombinedTableTest);
