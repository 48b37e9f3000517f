// The table model over a card-user table: opening it and reading its first
// screen with 100,000 rows against 1,000 rows, sorting it by name and
// finding a card against bare indexed SELECTs of the same columns. PostgreSQL runs when GV_TEST_PG_*
// are set. The ratios are printed at the end.
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "common/widgets/TableModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace gv::db;
using gv::ui::ModelColumn;
using gv::ui::TableModel;

namespace {

// kScreen is the row count the model must hold right after opening or reloading; every model
// benchmark fails its run when it differs.
constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kScreen = 40;

// A function-local static built once, so the Table's fields, the model's columns and the bare
// SELECTs all read the same five columns.
const QStringList& gridColumns()
{
    static const QStringList c{QStringLiteral("T_CARDNO"), QStringLiteral("T_STAFFC"), QStringLiteral("T_STAFFN"),
                               QStringLiteral("T_DEPART"), QStringLiteral("T_TITLE")};
    return c;
}

// Zero-pads to six digits, e.g. 42 gives "000042", so text order matches number order and the
// PostgreSQL lpad rows carry the same card numbers.
QString cardNo(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Throws DbError on failure; main catches it and exits with 1.
void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
}

// Both engines load rows 0..rows-1 inside one transaction, then ANALYZE runs after the commit so
// the planner has statistics on the indexes before anything is timed.
void fill(Database& db, int rows)
{
    createMissingTables(db);
    Transaction tx(db);
    // PostgreSQL builds the rows on the server: for rows = 1000, generate_series(0, 999) yields
    // 1000 rows with the same card numbers that cardNo gives.
    if (db.engine() == Engine::PostgreSQL) {
        exec(db, QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFC, T_STAFFN, T_DEPART, T_TITLE, T_ACTIVE) "
                                "SELECT lpad(i::text, 6, '0'), 'STAFF' || i, 'NAME' || i, 'EDP', 'SManager', 'Y' "
                                "FROM generate_series(0, %1) AS i")
                     .arg(rows - 1));
    } else {
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFC, T_STAFFN, T_DEPART, T_TITLE, T_ACTIVE) "
                                 "VALUES (?, ?, ?, 'EDP', 'SManager', 'Y')"));
        for (int i = 0; i < rows; ++i) {
            q.bindValue(0, cardNo(i));
            q.bindValue(1, QStringLiteral("STAFF%1").arg(i));
            q.bindValue(2, QStringLiteral("NAME%1").arg(i));
            if (!q.exec())
                throw DbError(q.lastError().text());
        }
    }
    tx.commit();
    // PostgreSQL analyzes only CUSERCS; SQLite's bare ANALYZE covers the whole file.
    exec(db, db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE CUSERCS") : QStringLiteral("ANALYZE"));
}

// One database per engine and size.
struct Databases {
    // Holds the SQLite files. It is declared first, so it is destroyed last, after the databases
    // in it are closed.
    QTemporaryDir dir;
    // Keyed by (engine, rows), with engine 0 for SQLite and 1 for PostgreSQL.
    std::map<std::pair<int, int>, std::unique_ptr<Database>> dbs;  // (engine, rows)
    // Schemas created by this run, all dropped by the destructor.
    QStringList pgSchemas;
    DataSource pgAdmin;

    Databases()
    {
        // PostgreSQL is used only when GV_TEST_PG_HOST is non-empty; the other variables are read
        // without checks, and an unset port reads as 0.
        const bool pg = !qEnvironmentVariableIsEmpty("GV_TEST_PG_HOST");
        if (pg) {
            pgAdmin.engine = Engine::PostgreSQL;
            pgAdmin.host = qEnvironmentVariable("GV_TEST_PG_HOST");
            pgAdmin.port = qEnvironmentVariableIntValue("GV_TEST_PG_PORT");
            pgAdmin.user = qEnvironmentVariable("GV_TEST_PG_USER");
            pgAdmin.database = qEnvironmentVariable("GV_TEST_PG_DB");
        }
        // Builds two SQLite databases, plus two PostgreSQL ones when configured, one per size.
        for (int rows : {kSmall, kLarge}) {
            DataSource s;
            s.engine = Engine::SQLite;
            s.database = dir.filePath(QStringLiteral("bench%1.db").arg(rows));
            auto db = std::make_unique<Database>(s);
            fill(*db, rows);
            dbs[{0, rows}] = std::move(db);
            if (pg) {
                // "gvbench_" plus 16 hex characters of a fresh UUID, so each run gets its own
                // schema.
                const QString schema = QStringLiteral("gvbench_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
                {
                    Database admin(pgAdmin);
                    exec(admin, QStringLiteral("CREATE SCHEMA ") + schema);
                }
                pgSchemas << schema;
                DataSource p = pgAdmin;
                p.schema = schema;
                auto pdb = std::make_unique<Database>(p);
                fill(*pdb, rows);
                dbs[{1, rows}] = std::move(pdb);
            }
        }
    }

    // Clearing dbs first closes every benchmark connection before the schemas they use are
    // dropped.
    ~Databases()
    {
        dbs.clear();
        if (pgSchemas.isEmpty())
            return;
        Database admin(pgAdmin);
        // Keeps the notices that DROP ... CASCADE prints about dependent objects out of the
        // output.
        exec(admin, QStringLiteral("SET client_min_messages TO WARNING"));
        for (const QString& s : pgSchemas)
            exec(admin, QStringLiteral("DROP SCHEMA ") + s + QStringLiteral(" CASCADE"));
    }

    // Returns nullptr for an engine that was not set up; the benchmarks turn that into a skipped
    // run.
    Database* get(int engine, int rows)
    {
        const auto it = dbs.find({engine, rows});
        return it == dbs.end() ? nullptr : it->second.get();
    }
};

// Set by main only while the benchmarks run.
Databases* g_dbs = nullptr;

// Each ModelColumn names only its field; the other members stay value-initialized.
std::vector<ModelColumn> modelColumns()
{
    std::vector<ModelColumn> cols;
    for (const QString& c : gridColumns())
        cols.push_back({c, {}, 0, {}});
    return cols;
}

// Returns the table already open, on the given index and limited to the grid columns.
std::unique_ptr<Table> openUsers(Database& db, const QString& index = QStringLiteral("I_CARDNO"))
{
    auto t = std::make_unique<Table>(db, QStringLiteral("CUSERCS"));
    t->setIndexName(index);
    t->setFieldNames(gridColumns());
    t->open();
    return t;
}

// Arguments: engine (0 SQLite, 1 PostgreSQL), rows in the table.
void BM_OpenFirstScreen(benchmark::State& state)
{
    // range(0) selects the engine and range(1) the table size.
    Database* db = g_dbs->get(int(state.range(0)), int(state.range(1)));
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    // Each iteration opens the table and builds the model from scratch, then reads all 40 × 5 =
    // 200 cells, so the time covers the open and the first screen.
    for (auto _ : state) {
        auto users = openUsers(*db);
        TableModel model(*users, modelColumns());
        // The model must hold one screen whatever the table size; this is what makes the 100,000 /
        // 1,000 ratio meaningful.
        if (model.rowCount() != kScreen)
            state.SkipWithError("short first screen");
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
}

// "Sort Order" on the open card-user list (100,000 rows): the table to the
// name index and the grid's first screen, then back to the card number.
void BM_SortByName(benchmark::State& state)
{
    Database* db = g_dbs->get(int(state.range(0)), kLarge);
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    // Opened once outside the loop, so only the index switches and reloads are timed.
    auto users = openUsers(*db);
    TableModel model(*users, modelColumns());
    const auto screen = [&] {
        if (model.rowCount() != kScreen)
            state.SkipWithError("short first screen");
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    };
    for (auto _ : state) {
        // Each iteration switches to the name index and back, so every iteration starts in card
        // order.
        users->setIndexName(QStringLiteral("I_STAFFN"));
        model.reload();
        screen();
        users->setIndexName(QStringLiteral("I_CARDNO"));
        model.reload();
        screen();
    }
}

// Its baseline: the same two first screens by bare prepared SELECTs.
void BM_BareSorts(benchmark::State& state)
{
    Database* db = g_dbs->get(int(state.range(0)), kLarge);
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    // Builds, for example, "SELECT T_CARDNO, T_STAFFC, T_STAFFN, T_DEPART, T_TITLE FROM CUSERCS
    // ORDER BY T_CARDNO LIMIT 40" as a forward-only prepared query.
    const auto prepare = [&](const QString& order) {
        auto q = std::make_unique<QSqlQuery>(db->connection());
        q->setForwardOnly(true);
        q->prepare(QStringLiteral("SELECT %1 FROM CUSERCS ORDER BY %2 LIMIT %3")
                       .arg(gridColumns().join(QStringLiteral(", ")), order)
                       .arg(kScreen));
        return q;
    };
    const auto byName = prepare(QStringLiteral("T_STAFFN, T_CARDNO"));
    const auto byCard = prepare(QStringLiteral("T_CARDNO"));
    // Reads each value as a string, as a grid would, and requires 40 rows; finish() releases the
    // result so the same prepared query can run again.
    const auto screen = [&](QSqlQuery& q) {
        if (!q.exec())
            state.SkipWithError("select failed");
        int rows = 0;
        for (; q.next(); ++rows)
            for (int c = 0; c < int(gridColumns().size()); ++c)
                benchmark::DoNotOptimize(q.value(c).toString());
        if (rows < kScreen)
            state.SkipWithError("short screen");
        q.finish();
    };
    for (auto _ : state) {
        screen(*byName);
        screen(*byCard);
    }
}

// Finds random cards in the 100,000 rows through a model opened once.
void BM_ModelFind(benchmark::State& state)
{
    Database* db = g_dbs->get(int(state.range(0)), kLarge);
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    auto users = openUsers(*db);
    TableModel model(*users, modelColumns());
    // Seed 1 in this benchmark and in both baselines, so the model and the bare SELECTs look up
    // the same sequence of cards.
    std::mt19937 rng(1);
    for (auto _ : state) {
        // rng() % 100000 gives 0..99999, and every such card exists.
        const QString card = cardNo(int(rng() % kLarge));
        const int row = model.find({card});
        // A row index alone is not trusted: the row must also hold the card that was asked for.
        if (row < 0 || model.text(row, QStringLiteral("T_CARDNO")) != card)
            state.SkipWithError("card not found");
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.data(model.index(row, c)));
    }
}

// Finding a card and then filling the screen below it, as the grid does.
void BM_ModelFindScreen(benchmark::State& state)
{
    Database* db = g_dbs->get(int(state.range(0)), kLarge);
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    auto users = openUsers(*db);
    TableModel model(*users, modelColumns());
    std::mt19937 rng(1);
    for (auto _ : state) {
        // The range is 0..99959, so at least 40 rows follow the found card; e.g. 99959 reads rows
        // 99959..99998.
        const int row = model.find({cardNo(int(rng() % (kLarge - kScreen)))});
        // The parent is the invalid root index, so more rows are loaded when the found row sits
        // near the end of what the model holds.
        if (model.canFetchMore({}))
            model.fetchMore({});
        if (model.rowCount() < row + kScreen)
            state.SkipWithError("short screen");
        for (int r = row; r < row + kScreen; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
}

// The baseline of a screen: the card and the rows after it by one indexed SELECT.
void BM_BareScreen(benchmark::State& state)
{
    Database* db = g_dbs->get(int(state.range(0)), kLarge);
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    // The limit is kScreen + 1 = 41 rows starting at the card; at least 40 must come back.
    q.prepare(QStringLiteral("SELECT %1 FROM CUSERCS WHERE T_CARDNO >= ? ORDER BY T_CARDNO LIMIT %2")
                  .arg(gridColumns().join(QStringLiteral(", ")))
                  .arg(kScreen + 1));
    std::mt19937 rng(1);
    for (auto _ : state) {
        q.bindValue(0, cardNo(int(rng() % (kLarge - kScreen))));
        if (!q.exec())
            state.SkipWithError("select failed");
        int rows = 0;
        for (; q.next(); ++rows)
            for (int c = 0; c < int(gridColumns().size()); ++c)
                benchmark::DoNotOptimize(q.value(c).toString());
        if (rows < kScreen)
            state.SkipWithError("short screen");
        q.finish();
    }
}

// The baseline: the same columns of the card by a prepared indexed SELECT.
void BM_BareSelect(benchmark::State& state)
{
    Database* db = g_dbs->get(int(state.range(0)), kLarge);
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM CUSERCS WHERE T_CARDNO = ?").arg(gridColumns().join(QStringLiteral(", "))));
    std::mt19937 rng(1);
    for (auto _ : state) {
        q.bindValue(0, cardNo(int(rng() % kLarge)));
        // A failed query or a missing row marks the run as an error.
        if (!q.exec() || !q.next())
            state.SkipWithError("card not found");
        for (int c = 0; c < int(gridColumns().size()); ++c)
            benchmark::DoNotOptimize(q.value(c).toString());
        q.finish();
    }
}

// ArgsProduct makes four runs, named like "BM_OpenFirstScreen/pg:0/rows:1000"; printRatios looks
// up those exact names.
BENCHMARK(BM_OpenFirstScreen)->ArgsProduct({{0, 1}, {kSmall, kLarge}})->ArgNames({"pg", "rows"});
BENCHMARK(BM_SortByName)->Arg(0)->Arg(1)->ArgName("pg");
BENCHMARK(BM_BareSorts)->Arg(0)->Arg(1)->ArgName("pg");
BENCHMARK(BM_ModelFind)->Arg(0)->Arg(1)->ArgName("pg");
BENCHMARK(BM_BareSelect)->Arg(0)->Arg(1)->ArgName("pg");
BENCHMARK(BM_ModelFindScreen)->Arg(0)->Arg(1)->ArgName("pg");
BENCHMARK(BM_BareScreen)->Arg(0)->Arg(1)->ArgName("pg");

// Keeps the real time of each run to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Runs that had errors are left out. A later entry under the same name replaces an earlier one
    // before the normal console output.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                m_times[r.run_name.str()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints four ratios per engine; a pair with a missing run, such as an unconfigured
    // PostgreSQL, prints nothing.
    void printRatios() const
    {
        for (const char* pg : {"0", "1"}) {
            const std::string p = pg;
            ratio("open + first screen, 100,000 / 1,000 rows", "BM_OpenFirstScreen/pg:" + p + "/rows:100000",
                  "BM_OpenFirstScreen/pg:" + p + "/rows:1000", p);
            ratio("sort by name and back, first screens, model / bare SELECTs", "BM_SortByName/pg:" + p,
                  "BM_BareSorts/pg:" + p, p);
            ratio("find a card, model / bare SELECT", "BM_ModelFind/pg:" + p, "BM_BareSelect/pg:" + p, p);
            ratio("find a card and fill the screen, model / bare SELECT", "BM_ModelFindScreen/pg:" + p,
                  "BM_BareScreen/pg:" + p, p);
        }
    }

private:
    void ratio(const char* what, const std::string& a, const std::string& b, const std::string& pg) const
    {
        const auto x = m_times.find(a);
        const auto y = m_times.find(b);
        // A missing time or a zero denominator prints no line, which also avoids dividing by zero.
        if (x == m_times.end() || y == m_times.end() || y->second <= 0)
            return;
        // E.g. a model time of 3.0 against a bare time of 2.0 prints "SQLite find a card, model /
        // bare SELECT: 1.50 (goal <= 1.5)".
        std::printf("%s %s: %.2f (goal <= 1.5)\n", pg == "1" ? "PostgreSQL" : "SQLite", what, x->second / y->second);
    }

    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    // The Qt application object exists before any database or query is created.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The databases are built inside the try, so a failing setup reports its DbError and exits
    // with 1; leaving the block drops the PostgreSQL schemas before the ratios are printed.
    try {
        Databases dbs;
        g_dbs = &dbs;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_dbs = nullptr;
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_table_model: %s\n", qPrintable(e.message()));
        return 1;
    }
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
