// Daily-file store, combined-table populate and card transactions with the
// database look-up. Run on a quiet machine:
//   bench_store --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// PostgreSQL cases run when GV_TEST_PG_HOST/PORT/USER/DB are set.
#include "common/Clock.h"
#include "common/Dbf.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "common/model/ControllerTable.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "server/store/CombinedTable.h"
#include "common/model/DailyFile.h"
#include "server/session/DbDirectories.h"
#include "server/store/TransactionStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace gv;

namespace {

// Builds a synthetic record from index i. The time is i seconds past midnight modulo a day, the
// unit cycles through 00 to 15, and the card repeats every 10,000. For example, i=12345 gives time
// 03:25:45, unit "09" and card "102345".
model::TTransRecord record(int i, const QDate& day)
{
    model::TTransRecord r;
    r.date = day.toString("yyyy/MM/dd");
    r.time = QTime(0, 0).addSecs(i % 86400).toString("hh:mm:ss");
    r.code = "C0";
    r.description = "Access Granted";
    r.busNo = "00";
    r.unitNo = QString::number(i % 16).rightJustified(2, '0');
    r.readerNo = "01";
    r.controllerName = "Lobby";
    r.doorName = "Front Door";
    r.cardNo = QString::number(100000 + i % 10000);
    r.name = "Card Holder " + QString::number(i % 10000);
    r.department = "Sales";
    r.jobTitle = "Clerk";
    r.workstation = "GATEHOUSE";
    r.ipAddress = "192.0.2.10";
    r.shift = "Default";
    return r;
}

bool pgConfigured()
{
    // Only the host variable is checked; the database, port and user are read without a check.
    return !qEnvironmentVariableIsEmpty("GV_TEST_PG_HOST");
}

db::DataSource sourceFor(bool pg, const QString& folder)
{
    db::DataSource s;
    s.name = "Bench";
    if (pg) {
        s.engine = db::Engine::PostgreSQL;
        s.database = qEnvironmentVariable("GV_TEST_PG_DB");
        s.host = qEnvironmentVariable("GV_TEST_PG_HOST");
        // qEnvironmentVariableIntValue gives 0 when the port variable is unset or not a number.
        s.port = qEnvironmentVariableIntValue("GV_TEST_PG_PORT");
        s.user = qEnvironmentVariable("GV_TEST_PG_USER");
    } else {
        s.engine = db::Engine::SQLite;
        // The SQLite file lives in the caller's folder, usually a temporary directory dropped
        // after the run.
        s.database = QDir(folder).filePath("bench.db");
    }
    return s;
}

constexpr int StoreRecords = 100000;

// CPU time of the calling thread (user and system), so that other programs
// on the machine do not blur the comparison.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Whole seconds plus nanoseconds scaled down, e.g. 2 s and 500,000,000 ns give 2.5.
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Records queued, then one store tick writes them all; only the tick is timed
// (thread CPU time).
void BM_StoreWrite(benchmark::State& state)
{
    const QDate day(2004, 3, 9);
    for (auto _ : state) {
        QTemporaryDir dir;
        // The queue is sized one above the record count, so all puts are queued before the tick.
        model::TransStoreQueue queue(StoreRecords + 1);
        // Each iteration gets a fresh directory and store, so no daily file carries over between
        // iterations.
        store::TTransactionStore store(dir.filePath("Log"), queue);
        for (int i = 0; i < StoreRecords; ++i)
            queue.put(record(i, day));
        // Filling the queue stays outside the timed span; only tick() is measured.
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(store.tick());
        // Because of UseManualTime, this value, not wall time, is what is reported.
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    // Item counts let the library report records per second.
    state.SetItemsProcessed(state.iterations() * StoreRecords);
}
BENCHMARK(BM_StoreWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

// Only the hand-over: queued records taken out and released.
void BM_QueueDrainOnly(benchmark::State& state)
{
    const QDate day(2004, 3, 9);
    for (auto _ : state) {
        model::TransStoreQueue queue(StoreRecords + 1);
        for (int i = 0; i < StoreRecords; ++i)
            queue.put(record(i, day));
        // The timed span covers moving the records out and destroying them.
        const double start = threadCpuSeconds();
        std::deque<model::TTransRecord> out;
        queue.takeAll(out);
        out.clear();
        state.SetIterationTime(threadCpuSeconds() - start);
    }
}
BENCHMARK(BM_QueueDrainOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same records straight into the dBASE writer (field values taken from
// each record, as any writer of these records must), the records released
// afterwards as the store releases the ones it wrote.
void BM_DbfWriterAlone(benchmark::State& state)
{
    const QDate day(2004, 3, 9);
    for (auto _ : state) {
        QTemporaryDir dir;
        // The records are on the heap and reset inside the timed span, so their release is
        // counted, as it is in the store.
        auto records = std::make_unique<std::vector<model::TTransRecord>>();
        for (int i = 0; i < StoreRecords; ++i)
            records->push_back(record(i, day));
        const double start = threadCpuSeconds();
        QDir().mkpath(dir.filePath("Log"));
        auto t = dbf::Table::create(dir.filePath("Log/Tr20040309.DBF"), store::dailyFileFields());
        for (const auto& r : *records)
            t.append(store::TTransactionStore::fieldValues(r, r.description));
        t.close();
        records.reset();
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * StoreRecords);
}
BENCHMARK(BM_DbfWriterAlone)->UseManualTime()->Unit(benchmark::kMillisecond);

// 30 days of 20,000 records: 600,000 rows in all.
constexpr int PopulateDaysCount = 30;
constexpr int PopulatePerDay = 20000;

// One set of daily files plus the same rows in memory. BM_Populate and BM_BareBulkInsert both use
// it, so they insert identical data.
struct PopulateData {
    QTemporaryDir dir;
    // Initialised after dir because members are set up in declaration order.
    QString log = dir.filePath("Log");
    std::vector<QStringList> rows;  // every row of every file, for the bare insert
    PopulateData()
    {
        QDir().mkpath(log);
        for (int d = 0; d < PopulateDaysCount; ++d) {
            const QDate day = QDate(2004, 3, 1).addDays(d);
            auto t = dbf::Table::create(store::dailyFilePath(log, day), store::dailyFileFields());
            for (int i = 0; i < PopulatePerDay; ++i) {
                const auto r = record(i, day);
                // Rows are kept in file order: day d, record i sits at d*20000+i, which
                // BM_BareBulkInsert relies on.
                rows.push_back(store::TTransactionStore::fieldValues(r, r.description));
                t.append(rows.back());
            }
        }
    }
};

PopulateData& populateData()
{
    // Built at first use, before any timed loop, and kept until exit.
    static PopulateData data;
    return data;
}

void BM_Populate(benchmark::State& state)
{
    // Argument 0 runs on SQLite and 1 on PostgreSQL.
    const bool pg = state.range(0) == 1;
    if (pg && !pgConfigured()) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    auto& data = populateData();
    QTemporaryDir dir;
    db::Database database(sourceFor(pg, dir.path()));
    db::createMissingTables(database);
    for (auto _ : state) {
        // The range text puts the start in characters 1-8 and the end in 11-18. "Today" is
        // 2030-01-01, after every day in the range.
        const auto r = store::populateCombinedTable(database, data.log, "20040301  20040330", QDate(2030, 1, 1));
        // Anything but all 600,000 rows marks the run as failed, with the populate error text.
        if (r.rows != PopulateDaysCount * PopulatePerDay)
            state.SkipWithError(qPrintable("populate failed: " + r.error));
    }
    state.SetItemsProcessed(state.iterations() * PopulateDaysCount * PopulatePerDay);
}
// One iteration per engine: 0 for SQLite, 1 for PostgreSQL.
BENCHMARK(BM_Populate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows with one prepared INSERT per day in a transaction, values already in memory.
void BM_BareBulkInsert(benchmark::State& state)
{
    const bool pg = state.range(0) == 1;
    if (pg && !pgConfigured()) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    auto& data = populateData();
    QTemporaryDir dir;
    db::Database database(sourceFor(pg, dir.path()));
    db::createMissingTables(database);
    const QString table = database.tableName("CTRANSCS");
    for (auto _ : state) {
        // Emptying the table each pass keeps the row count at 600,000 rather than growing it.
        db::Query(database, "DELETE FROM " + table).execute();
        // Prepared once and rebound for every row.
        QSqlQuery q(database.connection());
        q.prepare("INSERT INTO " + table +
                  " (TDATE, TTIME, TRANS_CODE, TRANS_DESC, BUSNO, UNITNO, READERNO, CONTNAME, DRNAME, CARDNO, NAME,"
                  " DEPT, JOB, WRKSTAT, IPADDR, SHIFT) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int d = 0; d < PopulateDaysCount; ++d) {
            // One transaction per day, i.e. 30 commits of 20,000 rows.
            database.begin();
            for (int i = 0; i < PopulatePerDay; ++i) {
                const QStringList& row = data.rows[static_cast<size_t>(d * PopulatePerDay + i)];
                // Each row must hold at least 16 fields, in the order of the column list above.
                for (int c = 0; c < 16; ++c)
                    q.bindValue(c, row[c]);
                if (!q.exec())
                    state.SkipWithError("insert failed");
            }
            database.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * PopulateDaysCount * PopulatePerDay);
}
BENCHMARK(BM_BareBulkInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Online lines are thrown away, so only the build and the card look-up are measured.
class NullSink final : public model::IOnlineLineSink {
public:
    void writeLine(const QString&) override {}
};

// Card transactions with the card look-up and last-seen update on a
// 100,000-row card-user table.
void BM_BuildCardTransactions(benchmark::State& state)
{
    const bool pg = state.range(0) == 1;
    if (pg && !pgConfigured()) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    constexpr int Holders = 100000;
    QTemporaryDir dir;
    const db::DataSource source = sourceFor(pg, dir.path());
    {
        db::Database database(source);
        db::createMissingTables(database);
        const QString table = database.tableName("CUSERCS");
        db::Query(database, "DELETE FROM " + table).execute();
        database.begin();
        QSqlQuery q(database.connection());
        // Only the card, name, department, title and shift columns are filled.
        q.prepare("INSERT INTO " + table + " (T_CARDNO, T_STAFFN, T_DEPART, T_TITLE, T_SHIFT) VALUES (?,?,?,?,?)");
        for (int i = 0; i < Holders; ++i) {
            q.bindValue(0, QString::number(100000 + i));
            q.bindValue(1, "Card Holder " + QString::number(i));
            q.bindValue(2, "Sales");
            q.bindValue(3, "Clerk");
            q.bindValue(4, "Default");
            q.exec();
        }
        database.commit();
    }
    store::DbCardHolderDirectory cards(source);
    model::ControllerTable controllers;
    model::DoorTable doors;
    // Controller (0,3) and its door 0 are named to match the bus "00" and unit "03" of every
    // input.
    controllers.at(0, 3).name = "Lobby";
    doors.at(0, 3, 0).defined = true;
    doors.at(0, 3, 0).name = "Front Door";
    // Capacity 1<<20 is 1,048,576 records; the queue is drained after every add anyway.
    model::TransStoreQueue queue(1 << 20);
    NullSink sink;
    model::TransactionBuilder builder(controllers, doors, cards, queue, sink, SystemClock::instance());
    int i = 0;
    for (auto _ : state) {
        model::TransInput in;
        in.code = "C0";
        in.date = "2004/03/09";
        in.time = "08:15:30";
        // 7919 shares no factor with 100,000, so the first 100,000 iterations each hit a different
        // card: i=1 gives 107919, i=2 gives 115838.
        in.card = QString::number(100000 + (i++ * 7919) % Holders);
        in.bus = "00";
        in.unit = "03";
        in.reader = "01";
        benchmark::DoNotOptimize(builder.add(in));
        model::TTransRecord drop;
        // Emptying the queue keeps it from filling over millions of iterations.
        while (queue.take(drop)) {
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Each engine runs for at least three seconds, reported in microseconds.
BENCHMARK(BM_BuildCardTransactions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv)
{
    // Created before any benchmark and alive through all of them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
