// The log-transaction report over 1,000,000 CTRANSCS rows: the CSV export
// against a bare forward-only query of the same driver writing the same
// bytes, and the preview's first page against reading that page's rows with
// a bare query. PostgreSQL runs when GV_TEST_PG_* are set.
#include "client/reports/LogTransactionSelection.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "reports/ReportDocument.h"

#include "common/db/bench/BenchEngines.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace gv;
using namespace gv::db;

using gv::test::execSql;

namespace {

// 1,000,000 rows at 4,000 per day span 250 days from kFirst.
constexpr int kRows = 1000000;
// At 20 seconds apart, the last row of a day falls at 22:13:00 (3,999 × 20 s = 79,980 s), so no
// day runs into the next.
constexpr int kPerDay = 4000;
const QDate kFirst(2026, 1, 1);


struct Engines : gv::test::BenchEngines {
    // Fills CTRANSCS inside one transaction and then refreshes planner statistics, so every
    // benchmark reads the same million rows.
    static void fill(Database& db)
    {
        createMissingTables(db);
        Transaction tx(db);
        if (db.engine() == Engine::PostgreSQL) {
            // PostgreSQL generates all rows server-side in one statement with the same formulas as
            // the prepared loop below, so both engines hold identical data.
            execSql(db, QStringLiteral(
                         "INSERT INTO CTRANSCS (TDATE, TTIME, TRANS_CODE, TRANS_DESC, BUSNO, UNITNO, READERNO, "
                         "CONTNAME, DRNAME, CARDNO, NAME, DEPT, JOB, WRKSTAT, IPADDR, SHIFT) "
                         "SELECT to_char(DATE '2026-01-01' + (i / %1), 'YYYY/MM/DD'), "
                         "to_char(TIME '00:00:00' + (i % %1) * INTERVAL '20 seconds', 'HH24:MI:SS'), 'C0', "
                         "'Valid Entry Access', '00', '01', '00', 'Main', 'Front', lpad((i % 5000)::text, 6, '0'), "
                         "'Holder \"' || (i % 5000) || '\", Jr', 'EDP', 'Clerk', 'Server', '127.0.0.1', 'Day' "
                         "FROM generate_series(0, %2) AS i")
                         .arg(kPerDay)
                         .arg(kRows - 1));
        } else {
            QSqlQuery q(db.connection());
            q.prepare(QStringLiteral(
                "INSERT INTO CTRANSCS (TDATE, TTIME, TRANS_CODE, TRANS_DESC, BUSNO, UNITNO, READERNO, CONTNAME, "
                "DRNAME, CARDNO, NAME, DEPT, JOB, WRKSTAT, IPADDR, SHIFT) VALUES (?, ?, 'C0', 'Valid Entry Access', "
                "'00', '01', '00', 'Main', 'Front', ?, ?, 'EDP', 'Clerk', 'Server', '127.0.0.1', 'Day')"));
            for (int i = 0; i < kRows; ++i) {
                // Row i lands on day i / 4000 at (i % 4000) × 20 seconds; i = 4001 gives
                // 2026/01/02 00:00:20.
                q.bindValue(0, kFirst.addDays(i / kPerDay).toString(QStringLiteral("yyyy/MM/dd")));
                q.bindValue(1, QTime(0, 0).addSecs((i % kPerDay) * 20).toString(QStringLiteral("hh:mm:ss")));
                // Card numbers repeat every 5,000 rows, zero-padded to six digits: i = 12345 gives
                // "002345".
                q.bindValue(2, QStringLiteral("%1").arg(i % 5000, 6, 10, QLatin1Char('0')));
                // Names carry quotes and a comma, so every exported row exercises CSV quoting.
                q.bindValue(3, QStringLiteral("Holder \"%1\", Jr").arg(i % 5000));
                if (!q.exec())
                    throw DbError(q.lastError().text());
            }
        }
        tx.commit();
        // Statistics are refreshed after the commit so the planner sees the filled table.
        execSql(db, db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE CTRANSCS") : QStringLiteral("ANALYZE"));
    }

    Engines() : BenchEngines(fill) {}
};

Engines* g_engines = nullptr;

// The whole table: toDate is day 250, one past the last filled day 249, and the default times bind
// 00:00:00 and 23:59:59.
client::reports::LogTransactionCriteria wholeRange()
{
    client::reports::LogTransactionCriteria c;
    c.fromDate = kFirst;
    c.toDate = kFirst.addDays(kRows / kPerDay);
    return c;
}

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_Export(benchmark::State& state)
{
    // Argument 0 selects SQLite, 1 PostgreSQL; a null database means that engine is not
    // configured.
    Database* db = g_engines->get(int(state.range(0)));
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    const client::reports::TLogTransactionSelection selection(wholeRange());
    const QString path = g_engines->dir().filePath(QStringLiteral("TransData.csv"));
    qint64 rows = 0;
    // Each iteration rewrites the same file, and only the last count is checked.
    for (auto _ : state)
        rows = selection.exportCsv(*db, path);
    // A short count means the whole-range criteria missed rows.
    if (rows != kRows)
        state.SkipWithError("wrong row count");
    state.counters["bytes"] = double(QFile(path).size());
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The same statement text with the same values bound, read by a bare
// forward-only query; each value quoted, inner quotes doubled, CR LF.
void BM_Bare(benchmark::State& state)
{
    Database* db = g_engines->get(int(state.range(0)));
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    const client::reports::TLogTransactionSelection selection(wholeRange());
    const auto [where, binds] = selection.conditions();
    // The column list matches kExportColumns, fourteen columns, so the inner loop below reads
    // indices 0 to 13.
    const QString sql = QStringLiteral("SELECT TDATE, TTIME, TRANS_CODE, TRANS_DESC, BUSNO, UNITNO, READERNO, "
                                       "CONTNAME, DRNAME, CARDNO, NAME, DEPT, JOB, SHIFT FROM CTRANSCS WHERE ") +
                        where + QStringLiteral(" ORDER BY ") + selection.orderBy();
    const QString path = g_engines->dir().filePath(QStringLiteral("Bare.csv"));
    for (auto _ : state) {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        QSqlQuery q(db->connection());
        // Forward-only, the same cursor style the report's line source describes.
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec())
            state.SkipWithError("query failed");
        QByteArray buffer;
        while (q.next()) {
            for (int i = 0; i < 14; ++i) {
                if (i)
                    buffer += ',';
                buffer += '"';
                // Every filled value is ASCII, so the conversion to Latin-1 loses nothing.
                buffer += q.value(i).toString().toLatin1().replace("\"", "\"\"");
                buffer += '"';
            }
            buffer += "\r\n";
            // The same 64 KiB flush threshold as exportCsv(), so both write in equal chunks.
            if (buffer.size() >= (1 << 16)) {
                out.write(buffer);
                buffer.clear();
            }
        }
        out.write(buffer);
    }
    state.counters["bytes"] = double(QFile(path).size());
}

// The lines the preview's first page holds (landscape report).
int firstPageLines(Database& db)
{
    client::reports::LogTransactionCriteria c = wholeRange();
    c.landscape = true;
    // Run once before timing to learn how many lines the first landscape page holds.
    gv::reports::ReportDocument doc(client::reports::TLogTransactionSelection(c).report(db, kFirst));
    doc.layoutThrough(0);
    int n = 0;
    for (const auto& item : doc.pageItems(0))
        n += item.kind == gv::reports::PageItem::Kind::Line ? 1 : 0;
    return n;
}

// The preview's first page: the report's query, the first page laid out
// and painted at screen resolution.
void BM_FirstPage(benchmark::State& state)
{
    Database* db = g_engines->get(int(state.range(0)));
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    client::reports::LogTransactionCriteria c = wholeRange();
    c.landscape = true;
    const client::reports::TLogTransactionSelection selection(c);
    for (auto _ : state) {
        // A fresh document each iteration, so the query reruns and the first page is laid out
        // again.
        gv::reports::ReportDocument doc(selection.report(*db, kFirst));
        doc.layoutThrough(0);
        // 96 DPI is screen resolution; DoNotOptimize keeps the rendered page from being discarded.
        benchmark::DoNotOptimize(doc.renderPage(0, 96));
    }
}

// The same statement with the same values, reading only the first page's rows.
void BM_FirstPageRows(benchmark::State& state)
{
    Database* db = g_engines->get(int(state.range(0)));
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    // Taken from a real layout, so this bare read stops after as many rows as the first page
    // shows.
    const int lines = firstPageLines(*db);
    const client::reports::TLogTransactionSelection selection(wholeRange());
    const auto [where, binds] = selection.conditions();
    const QString sql = QStringLiteral("SELECT TDATE, TTIME, CARDNO, NAME, CONTNAME, DRNAME, JOB, DEPT, SHIFT, "
                                       "TRANS_DESC, TRANS_CODE FROM CTRANSCS WHERE ") +
                        where + QStringLiteral(" ORDER BY ") + selection.orderBy();
    for (auto _ : state) {
        QSqlQuery q(db->connection());
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec())
            state.SkipWithError("query failed");
        QStringList cells;
        // Eleven columns, the same list the report selects, read only as far as the first page's
        // line count.
        for (int n = 0; n < lines && q.next(); ++n)
            for (int i = 0; i < 11; ++i)
                cells << q.value(i).toString();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["lines"] = lines;
}

// Argument: 0 SQLite, 1 PostgreSQL.
BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstPageRows)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(5);
// The exports run only twice, each writing the whole million rows.
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Bare)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so the benchmark runs without a display, unless a
    // platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the first page
    benchmark::Initialize(&argc, argv);
    try {
        // Constructed inside the try, so a failure while setting up the engines ends the run with
        // status 1.
        Engines engines;
        // Set before any benchmark runs; each one reaches the databases through this pointer.
        g_engines = &engines;
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
