// The daily attendance report and its CSV over a month of 10,000 card
// holders (310,000 CCTIMECS rows): the CSV against a bare forward-only query
// writing the same bytes, and the whole report laid out against the bare
// query reading the same cells. SQLite; PostgreSQL when GV_TEST_PG_* are set.
#include "client/attendance/DailyAttendanceReport.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "reports/ReportDocument.h"

#include "common/db/bench/BenchEngines.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <memory>

using namespace gv;
using namespace gv::db;

using gv::test::execSql;

namespace {

// 10,000 holders × 31 days gives 310,000 CCTIMECS rows.
constexpr int kHolders = 10000;
constexpr int kDays = 31;
const QDate kFirst(2004, 3, 1);

// Thirteen columns, the count BM_CsvBare loops over.
const char* const kCsvColumns = "T_DATE, TIMEIN, TIMEOUT, ATIMEIN, ATIMEOUT, CARDNO, NAME, DEPT, JOB, OT, STATSTR, "
                                "WORKEDH, OTH";
// Sixteen columns, the count BM_ReportBare reads per row.
const char* const kReportColumns = "STAFF, T_DATE, CARDNO, NAME, JOB, DEPT, TIMEIN, TIMEOUT, ATIMEIN, ATIMEOUT, "
                                   "WORKEDH, OTH, STATSTR, REASONTIMEIN, REASONTIMEOUT, T_SHIFT";


// Inserts every row through one prepared statement inside one transaction. Card numbers are
// zero-padded to six digits (42 becomes "000042"). Names contain double quotes, so CSV quoting is
// exercised.
void fill(Database& db)
{
    createMissingTables(db);
    Transaction tx(db);
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("INSERT INTO CCTIMECS (T_DATE, CARDNO, NAME, STAFF, DEPT, JOB, T_SHIFT, TIMEIN, TIMEOUT, "
                             "ATIMEIN, ATIMEOUT, REASONTIMEIN, REASONTIMEOUT, STATUS, STATSTR, OT, WORKEDH, OTH) "
                             "VALUES (?, ?, ?, ?, 'EDP', 'Clerk', 'Default', '08:20', '17:40', '00:00', '00:00', '', '', "
                             "'1001000100', 'Early In+Late Out(Good)+OT', '1', '09:20', '00:40')"));
    for (int d = 0; d < kDays; ++d) {
        const QString day = kFirst.addDays(d).toString(QStringLiteral("yyyy/MM/dd"));
        for (int h = 0; h < kHolders; ++h) {
            q.bindValue(0, day);
            q.bindValue(1, QStringLiteral("%1").arg(h, 6, 10, QLatin1Char('0')));
            q.bindValue(2, QStringLiteral("Holder \"%1\"").arg(h));
            q.bindValue(3, QStringLiteral("S%1").arg(h));
            if (!q.exec())
                throw DbError(q.lastError().text());
        }
    }
    tx.commit();
    // Refreshes planner statistics after the bulk load; on PostgreSQL only CCTIMECS is analysed.
    execSql(db, db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE CCTIMECS") : QStringLiteral("ANALYZE"));
}

struct Engines : gv::test::BenchEngines {
    Engines() : BenchEngines(fill) {}
};

// Set only while the benchmarks run, inside main's try block.
Engines* g_engines = nullptr;

// Covers the whole filled month; every other criterion keeps its default.
client::attendance::DailyCriteria month()
{
    client::attendance::DailyCriteria c;
    c.from = kFirst;
    c.to = kFirst.addDays(kDays - 1);
    return c;
}

// The report's statement with its values, reading the named columns bare.
QSqlQuery bareQuery(Database& db, const char* columns)
{
    const client::attendance::TDailyAttendanceReport report(month());
    const auto [where, binds] = report.conditions();
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // Uses the report's own conditions and ORDER BY, so the bare query selects the same rows in
    // the same order.
    q.prepare(QStringLiteral("SELECT %1 FROM CCTIMECS WHERE %2 ORDER BY %3")
                  .arg(QLatin1String(columns), where, report.orderBy()));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        throw DbError(q.lastError().text());
    return q;
}

// range(0) chooses the engine (0 or 1, named "pg"); a null engine skips the benchmark with a
// message instead of running it.
#define NEED_DB(state)                                                     \
    Database* db = g_engines->get(int(state.range(0)));                    \
    if (!db) {                                                             \
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)"); \
        return;                                                            \
    }

void BM_Csv(benchmark::State& state)
{
    NEED_DB(state);
    const client::attendance::TDailyAttendanceReport report(month());
    const QString path = g_engines->dir().filePath(QStringLiteral("TimeAttData.csv"));
    qint64 rows = 0;
    // Every iteration overwrites the same file.
    for (auto _ : state)
        rows = report.exportCsv(*db, path);
    // Checks the last run wrote all 310,000 rows.
    if (rows != qint64(kHolders) * kDays)
        state.SkipWithError("wrong row count");
    state.counters["bytes"] = double(QFile(path).size());
}

void BM_CsvBare(benchmark::State& state)
{
    NEED_DB(state);
    const QString path = g_engines->dir().filePath(QStringLiteral("Bare.csv"));
    for (auto _ : state) {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        QSqlQuery q = bareQuery(*db, kCsvColumns);
        QByteArray buffer;
        while (q.next()) {
            // Each value is trimmed and quoted with inner quotes doubled, fields are joined by
            // commas, and lines end in CRLF.
            for (int i = 0; i < 13; ++i) {
                if (i)
                    buffer += ',';
                buffer += '"';
                buffer += q.value(i).toString().trimmed().toLatin1().replace("\"", "\"\"");
                buffer += '"';
            }
            buffer += "\r\n";
            // Writes in chunks of at least 64 KiB instead of once per row.
            if (buffer.size() >= (1 << 16)) {
                out.write(buffer);
                buffer.clear();
            }
        }
        out.write(buffer);
    }
    state.counters["bytes"] = double(QFile(path).size());
}

// The whole report laid out, page by page, as the preview's "Last" does.
void BM_Report(benchmark::State& state)
{
    NEED_DB(state);
    const client::attendance::TDailyAttendanceReport report(month());
    int pages = 0;
    for (auto _ : state) {
        // Laying out the whole document reads every line; pageCount reports the pages of the last
        // run.
        gv::reports::ReportDocument doc(report.report(*db, kFirst));
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}

void BM_ReportBare(benchmark::State& state)
{
    NEED_DB(state);
    for (auto _ : state) {
        QSqlQuery q = bareQuery(*db, kReportColumns);
        qint64 chars = 0;
        while (q.next())
            for (int i = 0; i < 16; ++i)
                chars += q.value(i).toString().trimmed().size();
        benchmark::DoNotOptimize(chars);
    }
}

}  // namespace

// Each benchmark runs twice per engine, timed in milliseconds.
BENCHMARK(BM_Csv)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CsvBare)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Report)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReportBare)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // The offscreen platform lets the layout run without a display unless a platform is already
    // set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the layout
    benchmark::Initialize(&argc, argv);
    try {
        // Building Engines fills the databases, so a load failure is printed and exits with 1;
        // g_engines is cleared before engines is destroyed.
        Engines engines;
        g_engines = &engines;
        benchmark::RunSpecifiedBenchmarks();
        g_engines = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
