/*
 * Tests CSV export of daily files, the timing of the automatic export, and listing and reading the
 * Log folder. Daily files are made by writing records through the transaction store and then
 * opened as tables. They are read back through the export code, a standard Python CSV reader, or
 * the per-card query of one day.
 */
#include "common/Dbf.h"
#include "server/store/AutoExport.h"
#include "server/store/CsvExport.h"
#include "common/model/DailyFile.h"
#include "server/store/LogFiles.h"
#include "server/store/TransactionStore.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include "StoreFixtures.h"

using namespace gv::store;
using gv::test::makeRecord;

namespace {

// drain must succeed, so the day's file is complete before the test opens it.
void writeDay(const QString& log, const std::vector<gv::model::TTransRecord>& records)
{
    gv::model::TransStoreQueue queue;
    TTransactionStore store(log, queue);
    for (const auto& r : records)
        queue.put(r);
    ASSERT_TRUE(store.drain());
}

}  // namespace

TEST(CsvExport, QuotesEveryFieldAndDoublesInnerQuotes)
{
    // Every field is quoted, an empty one too, and each inner quote is doubled. The comma inside
    // the quotes stays as it is.
    EXPECT_EQ(csvLine({"a", "", "say \"hi\", ok"}), QByteArray("\"a\",\"\",\"say \"\"hi\"\", ok\""));
}

TEST(CsvExport, StandardReaderReadsTheFileBack)
{
    gv::test::TempDir dir;
    writeDay(dir.file("Log"), {makeRecord("2004/03/09", "08:00:00", "C0", "000001", "O\"Brien, Pat"),
                               makeRecord("2004/03/09", "08:00:05", "C0", "000002", "Émile")});
    const auto table = gv::dbf::Table::open(dir.file("Log/Tr20040309.DBF"));
    TLogFiles files(dir.file("Log"), dir.file("Export"));
    const QString csv = files.exportCsv(table, "Tr20040309.DBF");
    EXPECT_EQ(csv, dir.file("Export/Tr20040309.csv"));
    // Python's csv module reads the export as cp1252. Each row must have 16 fields, and the name's
    // quote and comma and the accented letter must come back intact.
    const QStringList out = gv::test::runPython(R"(
import csv, sys
with open(sys.argv[1], newline="", encoding="cp1252") as f:
    for row in csv.reader(f):
        print(len(row), row[0], row[9], row[10], sep="|")
)", {csv});
    EXPECT_EQ(out, (QStringList{"16|2004/03/09|000001|O\"Brien, Pat", "16|2004/03/09|000002|Émile"}));
}

TEST(AutoExport, DueOnceAtTheExportMinuteWhenEnabled)
{
    struct Case { const char* flag; const char* time; QDateTime now; QDate expected; };
    const QDate today(2004, 3, 10);
    // The export is due only within the set minute. At 02:30:00 and 02:30:59 it gives yesterday,
    // and at 02:31 it gives nothing. A flag other than 1, including an empty one, turns it off. At
    // midnight on 1 March 2004 the day due is 29 February.
    const Case cases[] = {
        {"1", "02:30", QDateTime(today, QTime(2, 30, 0)), QDate(2004, 3, 9)},
        {"1", "02:30", QDateTime(today, QTime(2, 30, 59)), QDate(2004, 3, 9)},
        {"1", "02:30", QDateTime(today, QTime(2, 31, 0)), QDate()},
        {"0", "02:30", QDateTime(today, QTime(2, 30, 0)), QDate()},
        {"", "02:30", QDateTime(today, QTime(2, 30, 0)), QDate()},
        {"1", "00:00", QDateTime(QDate(2004, 3, 1), QTime(0, 0)), QDate(2004, 2, 29)},
    };
    for (const Case& c : cases) {
        TAutoExport ex(c.flag, c.time);
        EXPECT_EQ(ex.due(c.now), c.expected) << c.flag << " " << c.time << " " << c.now.toString().toStdString();
    }
    TAutoExport ex("1", "02:30");
    const QDate day = ex.due(QDateTime(today, QTime(2, 30)));
    // After done, the rest of the same minute no longer triggers. The next day's minute makes
    // today the day due.
    ex.done(day);
    EXPECT_FALSE(ex.due(QDateTime(today, QTime(2, 30, 20))).isValid()) << "exported once, not every tick";
    EXPECT_EQ(ex.due(QDateTime(today.addDays(1), QTime(2, 30))), today);
    EXPECT_EQ(TAutoExport::csvName(QDate(2004, 3, 9)), "Tr20040309.csv");
}

TEST(LogFiles, ListsByMaskWithoutRegardToCase)
{
    gv::test::TempDir dir;
    for (const char* name : {"Log/Tr20040309.DBF", "Log/tr20040310.dbf", "Log/Tr20040309.csv", "Log/notes.txt"})
        dir.write(name, "");
    TLogFiles files(dir.file("Log"), dir.file("Export"));
    // The mask ignores case, so *.DBF finds both spellings. toggleMask turns it into a mask that
    // finds only the csv file.
    EXPECT_EQ(files.list("*.DBF"), (QStringList{"Tr20040309.DBF", "tr20040310.dbf"}));
    EXPECT_EQ(files.list(TLogFiles::toggleMask("*.DBF")), QStringList{"Tr20040309.csv"});
    // The name is checked without an extension, and either case of the file matches.
    EXPECT_TRUE(files.dailyFileExists("Tr20040310"));
    EXPECT_FALSE(files.dailyFileExists("Tr20040311"));
}

TEST(LogFiles, CardTransactionsOfADaySortedByTimeThenCode)
{
    gv::test::TempDir dir;
    const QString log = dir.file("Log");
    // The rows are written out of time order. The query returns only card 000001's rows, sorted by
    // time then code, so the two 08:00:00 rows come C0 before C3.
    writeDay(log, {makeRecord("2004/03/09", "09:00:00", "C1", "000001"),
                   makeRecord("2004/03/09", "08:00:00", "C3", "000001"),
                   makeRecord("2004/03/09", "08:00:00", "C0", "000001"),
                   makeRecord("2004/03/09", "07:00:00", "C0", "000002"),
                   makeRecord("2004/03/09", "07:30:00", "C0", "' OR '1'='1")});
    const auto rows = cardTransactionsOfDay(log, QDate(2004, 3, 9), "000001");
    ASSERT_TRUE(rows.has_value());
    QStringList seen;
    for (const auto& r : *rows)
        seen << r.values[1] + " " + r.values[2];
    EXPECT_EQ(seen, (QStringList{"08:00:00 C0", "08:00:00 C3", "09:00:00 C1"}));
    EXPECT_TRUE(cardTransactionsOfDay(log, QDate(2004, 3, 9), "999999")->empty());
    EXPECT_EQ(cardTransactionsOfDay(log, QDate(2004, 3, 9), "' OR '1'='1")->size(), 0u)
        << "the card column is 6 wide; the hostile text was cut on writing and matches nothing whole";
    // A day with no file gives no value at all, unlike the empty list for a card that is not
    // found.
    EXPECT_FALSE(cardTransactionsOfDay(log, QDate(2004, 3, 10), "000001").has_value());
}

TEST(AutoExport, ExportsYesterdaysFileAfterTheSzTransaction)
{
    gv::test::TempDir dir;
    writeDay(dir.file("Log"), {makeRecord("2004/03/09", "08:00:00", "C0", "000001")});
    TLogFiles files(dir.file("Log"), dir.file("Export"));
    int sz = 0;
    // When a file exists, exportDay calls the callback once and returns the CSV path. For a day
    // with no file it returns an empty path and does not call it.
    EXPECT_EQ(exportDay(files, QDate(2004, 3, 9), [&] { ++sz; }), dir.file("Export/Tr20040309.csv"));
    EXPECT_EQ(sz, 1);
    EXPECT_TRUE(dir.read("Export/Tr20040309.csv").startsWith("\"2004/03/09\",\"08:00:00\",\"C0\""));
    EXPECT_TRUE(exportDay(files, QDate(2004, 3, 8), [&] { ++sz; }).isEmpty()) << "no file that day";
    EXPECT_EQ(sz, 1);
}
