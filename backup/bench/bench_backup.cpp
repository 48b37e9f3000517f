// Backup and restore of 1,000,000 CTRANSCS rows on SQLite, each against a
// bare baseline of the same rows in the same run: the backup against the
// dBASE writer alone, the restore against a bare bulk insert (one prepared
// INSERT in one transaction). Goal: both within 2x.
#include "backup/BackupCopy.h"
#include "backup/BackupTables.h"
#include "common/Dbf.h"
#include "common/db/BatchCopy.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "common/db/TextRows.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace gv;

namespace {

constexpr int kRows = 1000000;
constexpr int kDistinct = 1000;  // rows cycle through these values

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::vector<QStringList> rows;  // kDistinct rows of every CTRANSCS column
    QStringList dates;              // TDATE of each day
    QStringList times;              // TTIME of each second of a day
    QStringList columns;

    // Row i: the values of a template row with the date and time of a
    // transaction log written in time order, 40,000 swipes a day.
    QStringList row(int i) const
    {
        QStringList r = rows[static_cast<size_t>(i % kDistinct)];
        r[0] = dates[i / 40000];
        r[1] = times[(i % 40000) * 2];
        return r;
    }

    Fixture()
    {
        const db::TableDef& def = db::requireTable(QStringLiteral("CTRANSCS"));
        for (const db::ColumnDef& c : def.columns)
            columns << c.name;
        for (int i = 0; i < kDistinct; ++i) {
            QStringList r;
            for (size_t c = 0; c < def.columns.size(); ++c)
                r << QStringLiteral("%1%2").arg(def.columns[c].name.left(2)).arg(i * 31 + int(c)).left(def.columns[c].width);
            rows.push_back(r);
        }
        for (int d = 0; d <= kRows / 40000; ++d)
            dates << QDate(2026, 11, 1).addDays(d).toString(QStringLiteral("yyyy/MM/dd"));
        for (int t = 0; t < 86400; ++t)
            times << QTime(0, 0).addSecs(t).toString(QStringLiteral("HH:mm:ss"));
        db::DataSource s;
        s.engine = db::Engine::SQLite;
        s.database = dir.filePath(QStringLiteral("bench.db"));
        db = std::make_unique<db::Database>(s);
        db::createMissingTables(*db);
        bulkInsert();
    }

    // The bare baseline of a restore: empty the table, one prepared INSERT per row, one transaction.
    void bulkInsert()
    {
        db::Transaction tx(*db);
        QSqlQuery del(db->connection());
        del.exec(QStringLiteral("DELETE FROM CTRANSCS"));
        QSqlQuery q(db->connection());
        QStringList marks(columns.size(), QStringLiteral("?"));
        q.prepare(QStringLiteral("INSERT INTO CTRANSCS (%1) VALUES (%2)")
                      .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (int i = 0; i < kRows; ++i) {
            const QStringList r = row(i);
            for (int c = 0; c < r.size(); ++c)
                q.bindValue(c, r[c]);
            if (!q.exec())
                throw db::DbError(q.lastError().text());
        }
        tx.commit();
    }

    QString folder() const { return dir.path(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_DbfWriterAlone(benchmark::State& state)
{
    Fixture& f = fixture();
    const db::TableDef& def = db::requireTable(QStringLiteral("CTRANSCS"));
    const QStringList names = db::dbfFieldNames(def);
    std::vector<dbf::Field> fields;
    for (size_t c = 0; c < def.columns.size(); ++c)
        fields.push_back({names[int(c)], dbf::FieldType::Character, def.columns[c].width, 0});
    for (auto _ : state) {
        dbf::Table out = dbf::Table::create(f.dir.filePath(QStringLiteral("plain.dbf")), fields);
        for (int i = 0; i < kRows; ++i)
            out.append(f.row(i));
        out.close();
    }
    state.counters["rows"] = kRows;
}

void BM_Backup(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(backup::exportTable(*f.db, QStringLiteral("CTRANSCS"), f.folder()));
    state.counters["rows"] = kRows;
}

// Reading alone: the export's SELECT with nothing done per row.
void BM_ScanOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString order = state.range(0) ? QStringLiteral("TDATE, TTIME, GV_ROWID") : QStringLiteral("GV_ROWID");
    for (auto _ : state)
        benchmark::DoNotOptimize(db::scanTextRows(*f.db,
                                                  QStringLiteral("SELECT %1 FROM CTRANSCS ORDER BY %2")
                                                      .arg(f.columns.join(QStringLiteral(", ")), order),
                                                  {}, [](std::span<const QByteArrayView>) { return true; }));
    state.counters["rows"] = kRows;
}

void BM_BareBulkInsert(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        f.bulkInsert();
    state.counters["rows"] = kRows;
}

void BM_Restore(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString file = backup::backupFilePath(f.folder(), QStringLiteral("CTRANSCS"));
    if (!QFile::exists(file))
        backup::exportTable(*f.db, QStringLiteral("CTRANSCS"), f.folder());
    for (auto _ : state)
        benchmark::DoNotOptimize(backup::restoreTable(*f.db, QStringLiteral("CTRANSCS"), file));
    state.counters["rows"] = kRows;
}

}  // namespace

BENCHMARK(BM_DbfWriterAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime()->Arg(0)->Arg(1)->ArgName("indexorder");
BENCHMARK(BM_BareBulkInsert)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
