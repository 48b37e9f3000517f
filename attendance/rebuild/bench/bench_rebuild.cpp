// The attendance rebuild of a large site: 10,000 card holders, the 31 days of
// March 2004 with 40,000 swipes a day. Reports the daily job for the month
// and the monthly job in seconds, each with the time of a bare bulk insert of
// the same output rows on the same engine ("bulk_s") and the ratio of the two.
// PostgreSQL runs when GV_TEST_PG_HOST/PORT (USER, DB) are set.
#include "attendance/AttendanceFormats.h"
#include "attendance/rebuild/AttendanceTables.h"
#include "attendance/rebuild/DailyRebuildJob.h"
#include "attendance/rebuild/MonthlyRebuildJob.h"
#include "attendance/rebuild/RebuildProgress.h"
#include "common/Dbf.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/model/DailyFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

using namespace gv;
using namespace gv::attendance;
using namespace gv::attendance::rebuild;

namespace {

// The swipe kind is picked by `i / kHolders`, so 40,000 swipes are exactly four for each of the
// 10,000 holders.
constexpr int kHolders = 10000;
constexpr int kSwipesPerDay = 40000;
const QDate kFirst(2004, 3, 1);
const QDate kLast(2004, 3, 31);

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Appends zero seconds to `formatTime`'s text, giving the seconds-bearing form the TTIME field of
// the daily files carries.
QString hhmmss(int minutes)
{
    return formatTime(minutes) + QStringLiteral(":00");
}

// The daily files, written once for both engines.
struct Files {
    // The folder lives as long as this object. `files()` keeps a single static instance, so the
    // daily files stay on disk for every benchmark in the process.
    QTemporaryDir dir;
    QString log() const { return dir.filePath(QStringLiteral("Log")); }

    Files()
    {
        QDir().mkpath(log());
        // The fixed seed makes every run write the same swipes, so timings can be compared across
        // runs and engines.
        std::mt19937 rng(20040301);
        std::uniform_int_distribution<int> jitter(0, 90);
        for (QDate day = kFirst; day <= kLast; day = day.addDays(1)) {
            struct Rec {
                int t;
                int holder;
                bool exit;
            };
            std::vector<Rec> recs;
            recs.reserve(kSwipesPerDay);
            for (int i = 0; i < kSwipesPerDay; ++i) {
                const int holder = i % kHolders;
                // Holder h gets swipes h, h + 10000, h + 20000 and h + 30000. The in swipe falls
                // between 07:30 and 09:00, since jitter is 0 to 90. The lunch swipes fall between
                // 12:00–12:30 and 13:00–13:30, because jitter/3 is 0 to 30. The home swipe falls
                // between 16:30 and 18:00.
                switch (i / kHolders) {  // 4 swipes a card holder: in, out to lunch, back, home
                case 0: recs.push_back({7 * 60 + 30 + jitter(rng), holder, false}); break;
                case 1: recs.push_back({12 * 60 + jitter(rng) / 3, holder, true}); break;
                case 2: recs.push_back({13 * 60 + jitter(rng) / 3, holder, false}); break;
                default: recs.push_back({16 * 60 + 30 + jitter(rng), holder, true}); break;
                }
            }
            // Sorting by minute writes the day's records in time order. `stable_sort` keeps
            // holders in order within the same minute.
            std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) { return a.t < b.t; });
            dbf::Table file = dbf::Table::create(store::dailyFilePath(log(), day), store::dailyFileFields());
            const QString date = formatDate(day);
            // Entries carry code "C0" and exits "Ci". Cards are 100000 plus the holder index.
            // Every tenth holder is filed under the Night shift, matching the T_SHIFT that `fill`
            // gives those holders.
            for (const Rec& r : recs)
                file.append({date, hhmmss(r.t), r.exit ? "Ci" : "C0", "Valid Entry Access", "00", "01", "00", "Ctrl",
                             "Front Door", QStringLiteral("%1").arg(100000 + r.holder), "Someone", "EDP", "Clerk", "",
                             "", r.holder % 10 == 0 ? "Night" : "Default"});
            file.close();
        }
    }
};

Files& files()
{
    // Built on first call, so the 31 files are written once however many benchmarks call this.
    static Files f;
    return f;
}

// Creates and seeds the schema, then loads the holders, 1,000 leave marks and one holiday inside a
// single transaction.
void fill(db::Database& db)
{
    db::createMissingTables(db);
    db::seedEmptyTables(db);
    db::Transaction tx(db);
    db::Query q(db, QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFN, T_STAFFC, T_DEPART, T_TITLE, T_SHIFT) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kHolders; ++i) {
        q.bind(0, QString::number(100000 + i));
        q.bind(1, QStringLiteral("Staff Name %1").arg(i));
        q.bind(2, QStringLiteral("S%1").arg(i));
        q.bind(3, QStringLiteral("DEPT%1").arg(i % 20));
        q.bind(4, QStringLiteral("Clerk"));
        q.bind(5, i % 10 == 0 ? QStringLiteral("Night") : QStringLiteral("Default"));
        q.execute();
    }
    db::Query leave(db, QStringLiteral("INSERT INTO CLEAVECS (T_CARDNO, T_DATE) VALUES (?, ?)"));
    // Leave cards step by 7, from 100000 to 106993, while the dates cycle over the 31 days. For
    // example, i = 31 puts card 100217 on leave on 1 March.
    for (int i = 0; i < 1000; ++i) {
        leave.bind(0, QString::number(100000 + i * 7));
        leave.bind(1, formatDate(kFirst.addDays(i % 31)));
        leave.execute();
    }
    // The holiday is keyed by month and day, so 17 March is the month's holiday.
    db::Query hol(db, QStringLiteral("INSERT INTO CHOL1 (T_DATE, T_DESC) VALUES ('0317', 'Holiday')"));
    hol.execute();
    tx.commit();
}

struct Engine {
    // Holds the open database, the PostgreSQL schema to drop afterwards, and the temporary folder
    // that contains the SQLite file.
    std::unique_ptr<db::Database> db;
    QString pgSchema;
    QTemporaryDir dir;
};

std::unique_ptr<Engine> openEngine(db::Engine kind)
{
    auto e = std::make_unique<Engine>();
    db::DataSource s;
    s.engine = kind;
    if (kind == db::Engine::SQLite) {
        s.name = QStringLiteral("Bench");
        s.database = e->dir.filePath(QStringLiteral("bench.db"));
    } else {
        // Returns null when no host is set, and `BM_Rebuild` then skips the PostgreSQL runs.
        if (qEnvironmentVariableIsEmpty("GV_TEST_PG_HOST"))
            return nullptr;
        s.name = QStringLiteral("BenchPg");
        s.host = qEnvironmentVariable("GV_TEST_PG_HOST");
        s.port = qEnvironmentVariableIntValue("GV_TEST_PG_PORT");
        s.user = qEnvironmentVariable("GV_TEST_PG_USER", QStringLiteral("postgres"));
        s.database = qEnvironmentVariable("GV_TEST_PG_DB", QStringLiteral("postgres"));
        // Each run gets its own schema, "gvb_" plus 16 hex digits of a random UUID. The admin
        // connection creates it and closes at the end of the block, before the benchmark
        // connection opens with that schema.
        e->pgSchema = QStringLiteral("gvb_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        {
            db::Database admin(s);
            QSqlQuery(admin.connection()).exec(QStringLiteral("CREATE SCHEMA ") + e->pgSchema);
        }
        s.schema = e->pgSchema;
    }
    e->db = std::make_unique<db::Database>(s);
    fill(*e->db);
    return e;
}

// The rows of one day as the job left them, re-inserted bare: delete them
// (untimed), then insert them in one transaction (timed).
double bulkInsertDays(db::Database& db)
{
    double total = 0;
    for (QDate day = kFirst; day <= kLast; day = day.addDays(1)) {
        std::vector<DayRow> rows;
        {
            // The rows the daily job just wrote are read before the delete, so they become the
            // input of the bare insert.
            db::Query q(db, QStringLiteral("SELECT * FROM CCTIMECS WHERE T_DATE = ?"));
            q.bind(0, formatDate(day));
            for (q.open(); !q.eof(); q.next())
                rows.push_back(readDayRow(q));
        }
        db::Query del(db, QStringLiteral("DELETE FROM CCTIMECS WHERE T_DATE = ?"));
        del.bind(0, formatDate(day));
        del.execute();
        // Only the transaction and the insert are timed. The per-day times are summed over the 31
        // days.
        const auto start = std::chrono::steady_clock::now();
        db::Transaction tx(db);
        insertRows(db, QStringLiteral("CCTIMECS"), dayRowColumns(), rows);
        tx.commit();
        total += seconds(std::chrono::steady_clock::now() - start);
    }
    return total;
}

// Reading the columns the monthly job reads through the driver (db::Query),
// doing nothing with them: what the job paid before it scanned them itself.
double bareReadMonth(db::Database& db)
{
    const auto start = std::chrono::steady_clock::now();
    // IAFIELD starts with the "YYYY/MM" of its date followed by the card, so this range selects
    // the March 2004 rows.
    db::Query q(db, QStringLiteral("SELECT IAFIELD, T_DATE, STATUS, WORKEDH, OTH FROM CCTIMECS "
                                   "WHERE IAFIELD >= '2004/03' AND IAFIELD < '2004/04'"));
    qsizetype n = 0;
    // Two values per row feed a sum that is passed to `DoNotOptimize`, so the reads cannot be
    // optimised away.
    for (q.open(); !q.eof(); q.next())
        n += q.value(0).toString().size() + q.value(2).toString().size();
    benchmark::DoNotOptimize(n);
    return seconds(std::chrono::steady_clock::now() - start);
}

// Reads every CMTIME row and deletes them without timing. It then times reinserting them in one
// transaction.
double bulkInsertMonth(db::Database& db)
{
    std::vector<MonthRow> rows;
    {
        db::Query q(db, QStringLiteral("SELECT * FROM CMTIME"));
        for (q.open(); !q.eof(); q.next())
            rows.push_back(readMonthRow(q));
    }
    db::Query(db, QStringLiteral("DELETE FROM CMTIME")).execute();
    const auto start = std::chrono::steady_clock::now();
    db::Transaction tx(db);
    insertRows(db, QStringLiteral("CMTIME"), monthRowColumns(), rows);
    tx.commit();
    return seconds(std::chrono::steady_clock::now() - start);
}

void report(benchmark::State& state, double job, double bulk, int rows)
{
    // The job time is the manual iteration time. The ratio is job over bulk, and 0 when bulk is
    // zero; for example, 12 s against 3 s gives 4.
    state.SetIterationTime(job);
    state.counters["job_s"] = job;
    state.counters["bulk_s"] = bulk;
    state.counters["ratio"] = bulk > 0 ? job / bulk : 0;
    state.counters["rows"] = rows;
}

void BM_Rebuild(benchmark::State& state, db::Engine kind)
{
    // Writes the daily files on first use, before any clock starts.
    files();
    std::unique_ptr<Engine> engine = openEngine(kind);
    if (!engine) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        // After `SkipWithError` this loop runs no iterations.
        for (auto _ : state) {
        }
        return;
    }
    db::Database& db = *engine->db;
    RebuildProgress progress;
    std::atomic<bool> abort{false};
    // Argument 1 runs the monthly job after the daily one, because the month is built from the day
    // rows the daily job writes. Argument 0 reports the daily job alone.
    const bool monthly = state.range(0) == 1;
    for (auto _ : state) {
        // All of March in capture mode InAndOutReader, run on the engine just opened and filled.
        const DailyRequest request{DayRange{kFirst, kLast}, CaptureMode::InAndOutReader};
        auto start = std::chrono::steady_clock::now();
        const DailyJobResult daily = runDailyJob(db, request, files().log(), progress, abort);
        const double dailySeconds = seconds(std::chrono::steady_clock::now() - start);
        if (!monthly) {
            report(state, dailySeconds, bulkInsertDays(db), daily.rowsWritten);
            continue;
        }
        start = std::chrono::steady_clock::now();
        const MonthlyJobResult month = runMonthlyJob(db, QStringLiteral("2004/03"), progress, abort);
        const double monthSeconds = seconds(std::chrono::steady_clock::now() - start);
        // `read_s` is set only in the monthly run. It is measured after the job, so it reads the
        // same day rows the job read.
        state.counters["read_s"] = bareReadMonth(db);
        report(state, monthSeconds, bulkInsertMonth(db), month.rowsWritten);
    }
    // Closes the benchmark connection, then drops the run's schema with CASCADE through a fresh
    // admin connection.
    if (kind == db::Engine::PostgreSQL) {
        engine->db.reset();
        db::DataSource s;
        s.engine = kind;
        s.host = qEnvironmentVariable("GV_TEST_PG_HOST");
        s.port = qEnvironmentVariableIntValue("GV_TEST_PG_PORT");
        s.user = qEnvironmentVariable("GV_TEST_PG_USER", QStringLiteral("postgres"));
        s.database = qEnvironmentVariable("GV_TEST_PG_DB", QStringLiteral("postgres"));
        db::Database admin(s);
        QSqlQuery(admin.connection()).exec(QStringLiteral("DROP SCHEMA ") + engine->pgSchema + QStringLiteral(" CASCADE"));
    }
}

}  // namespace

// One iteration per argument, timed manually and reported in seconds.
BENCHMARK_CAPTURE(BM_Rebuild, SQLite, db::Engine::SQLite)
    ->ArgName("monthly")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Rebuild, PostgreSQL, db::Engine::PostgreSQL)
    ->ArgName("monthly")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The application object exists before any database connection is made, as Qt's SQL drivers
    // require.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_rebuild: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
