// Looking up a card by I_CARDNO in a 100,000-row CUSERCS and updating its
// last-seen columns: through Table, and through bare prepared statements of
// the same driver. PostgreSQL runs when GV_TEST_PG_* are set.
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"

#include "common/db/bench/BenchEngines.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <random>

using namespace gv::db;

using gv::test::execSql;

namespace {

// Card numbers run from 000000 to 099999.
constexpr int kRows = 100000;

// Pads to six digits, so 42 becomes "000042"; the PostgreSQL fill's lpad gives the same text.
QString cardNo(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}


struct Engines : gv::test::BenchEngines {
    // Creates the tables, then inserts kRows rows in one transaction. PostgreSQL builds them
    // server-side with generate_series; other engines run the prepared insert once per row.
    static void fill(Database& db)
    {
        createMissingTables(db);
        Transaction tx(db);
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFC, T_STAFFN, T_DEPART, T_TITLE, T_SHIFT, "
                                 "T_ACCESS, T_ACTIVE) VALUES (?, ?, ?, 'EDP', 'SManager', 'Default', '01', 'Y')"));
        if (db.engine() == Engine::PostgreSQL) {
            execSql(db, QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFC, T_STAFFN, T_DEPART, T_TITLE, T_SHIFT, "
                                    "T_ACCESS, T_ACTIVE) SELECT lpad(i::text, 6, '0'), 'STAFF' || i, 'NAME' || i, "
                                    "'EDP', 'SManager', 'Default', '01', 'Y' FROM generate_series(0, %1) AS i")
                            .arg(kRows - 1));
        } else {
            for (int i = 0; i < kRows; ++i) {
                q.bindValue(0, cardNo(i));
                q.bindValue(1, QStringLiteral("STAFF%1").arg(i));
                q.bindValue(2, QStringLiteral("NAME%1").arg(i));
                if (!q.exec())
                    throw DbError(q.lastError().text());
            }
        }
        tx.commit();
        // Runs after the commit, so the planner statistics cover the filled rows.
        execSql(db, db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE CUSERCS") : QStringLiteral("ANALYZE"));
    }

    Engines() : BenchEngines(fill) {}
};

// Set in main for the length of the run; the benchmarks read it to pick an engine.
Engines* g_engines = nullptr;

// Each iteration looks up a random card on I_CARDNO, reads four columns, then edits four others
// and posts the row. range(0) picks the engine and range(1) picks whether a field list is set.
void BM_Layer(benchmark::State& state)
{
    Database* db = g_engines->get(static_cast<int>(state.range(0)));
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    // A fixed seed gives every variant the same sequence of cards, so their timings compare.
    std::mt19937 rng(1);
    Table users(*db, QStringLiteral("CUSERCS"));
    users.setIndexName(QStringLiteral("I_CARDNO"));
    // With this list, only these and the index columns are read; the columns set below can still
    // be written.
    if (state.range(1) == 0)  // the columns the transaction builder reads
        users.setFieldNames({QStringLiteral("T_STAFFN"), QStringLiteral("T_TITLE"), QStringLiteral("T_DEPART"),
                             QStringLiteral("T_SHIFT")});
    users.open();
    for (auto _ : state) {
        const QString card = cardNo(static_cast<int>(rng() % kRows));
        if (!users.findKey({card}))
            state.SkipWithError("card not found");
        benchmark::DoNotOptimize(users.fieldText(QStringLiteral("T_STAFFN")));
        benchmark::DoNotOptimize(users.fieldText(QStringLiteral("T_TITLE")));
        benchmark::DoNotOptimize(users.fieldText(QStringLiteral("T_DEPART")));
        benchmark::DoNotOptimize(users.fieldText(QStringLiteral("T_SHIFT")));
        users.edit();
        users.setFieldText(QStringLiteral("T_CTRL"), QStringLiteral("CTRL01"));
        users.setFieldText(QStringLiteral("T_DOOR"), QStringLiteral("DOOR01"));
        users.setFieldText(QStringLiteral("T_LDATE"), QStringLiteral("20040309"));
        users.setFieldText(QStringLiteral("T_LTIME"), QStringLiteral("0815"));
        users.post();
    }
}

// The same look-up and update as BM_Layer, through two prepared statements of the same connection;
// it reads the first n columns of `cols`.
void bare(benchmark::State& state, const QString& cols, int n)
{
    Database* db = g_engines->get(static_cast<int>(state.range(0)));
    if (!db) {
        state.SkipWithError("PostgreSQL not configured (GV_TEST_PG_*)");
        return;
    }
    std::mt19937 rng(1);
    QSqlQuery sel(db->connection());
    sel.setForwardOnly(true);
    sel.prepare(QStringLiteral("SELECT %1 FROM CUSERCS WHERE T_CARDNO = ?").arg(cols));
    QSqlQuery upd(db->connection());
    upd.prepare(QStringLiteral(
        "UPDATE CUSERCS SET T_CTRL = ?, T_DOOR = ?, T_LDATE = ?, T_LTIME = ? WHERE T_CARDNO = ?"));
    for (auto _ : state) {
        const QString card = cardNo(static_cast<int>(rng() % kRows));
        sel.bindValue(0, card);
        if (!sel.exec() || !sel.next())
            state.SkipWithError("card not found");
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(sel.value(i).toString());
        // Releases the select's result before the update runs on the same connection.
        sel.finish();
        upd.bindValue(0, QStringLiteral("CTRL01"));
        upd.bindValue(1, QStringLiteral("DOOR01"));
        upd.bindValue(2, QStringLiteral("20040309"));
        upd.bindValue(3, QStringLiteral("0815"));
        upd.bindValue(4, card);
        if (!upd.exec())
            state.SkipWithError("update failed");
    }
}

// The four columns that the BM_Layer field list reads.
void BM_Bare(benchmark::State& state)
{
    bare(state, QStringLiteral("T_STAFFN, T_TITLE, T_DEPART, T_SHIFT"), 4);
}

// Every character column of CUSERCS from the schema, to match BM_Layer reading whole rows.
void BM_BareAll(benchmark::State& state)
{
    QStringList cols;
    for (const ColumnDef& c : requireTable(QStringLiteral("CUSERCS")).columns)
        if (c.kind == ColumnKind::Char)
            cols << c.name;
    bare(state, cols.join(QStringLiteral(", ")), static_cast<int>(cols.size()));
}

// Argument 0: SQLite, 1: PostgreSQL.
// Layer: second argument 0 reads the builder's columns, 1 whole rows.
BENCHMARK(BM_Layer)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"pg", "wholerow"});
BENCHMARK(BM_Bare)->Arg(0)->Arg(1)->ArgName("pg");
BENCHMARK(BM_BareAll)->Arg(0)->Arg(1)->ArgName("pg");

}  // namespace

int main(int argc, char** argv)
{
    // Qt SQL drivers load as plugins, which need an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Both databases are built and filled once for every benchmark; a DbError from the fill or
        // the run is printed, and the program exits with 1.
        Engines engines;
        g_engines = &engines;
        benchmark::RunSpecifiedBenchmarks();
        // Cleared before `engines` is destroyed at the end of the block.
        g_engines = nullptr;
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_card_lookup: %s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
