// Backup files are restored from whatever an operator puts in the backup
// folder. Input: a byte choosing the table, then the file. A restore either
// fails and leaves the table's rows as they were, or replaces them with the
// file's rows; what was restored exports and restores again to the same rows.
#include "backup/BackupCopy.h"
#include "backup/BackupSession.h"
#include "backup/BackupTables.h"
#include "common/CodePage.h"
#include "common/Dbf.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Dialect.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace gv;

namespace {

struct Site {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/gv-fuzz-restore-XXXXXX")};
    QString folder = QDir(dir.path()).filePath(QStringLiteral("program"));
    QString again = QDir(dir.path()).filePath(QStringLiteral("again"));
    std::unique_ptr<db::Database> db;

    Site()
    {
        QDir().mkpath(backup::backupFolder(folder));
        QDir().mkpath(again);
        db::DataSource source;
        source.name = QStringLiteral("fuzz");
        source.engine = db::Engine::SQLite;
        source.database = QStringLiteral(":memory:");
        db = std::make_unique<db::Database>(source);
        db::createMissingTables(*db);
    }
};

// Every row, every column, in row order; binary columns as hex.
std::vector<QStringList> rowsOf(db::Database& db, const QString& table)
{
    const db::TableDef& def = db::requireTable(table);
    QStringList cols;
    for (const db::ColumnDef& c : def.columns)
        cols << c.name;
    db::Query q(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(cols.join(u','), def.name, QString::fromLatin1(db::Dialect::kRowId)));
    std::vector<QStringList> out;
    for (q.open(); !q.eof(); q.next()) {
        QStringList r;
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            const QVariant v = q.value(int(i));
            r << (def.columns[i].kind == db::ColumnKind::Binary ? QString::fromLatin1(v.toByteArray().toHex())
                                                                : v.toString());
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static Site site;
    const std::vector<backup::BackupTable>& tables = backup::backupTables();
    const QString table = tables[data[0] % tables.size()].table;
    const QString path = backup::backupFilePath(site.folder, table);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) != qint64(size - 1))
            return 0;
    }
    if (backup::restoreTarget(site.folder, path).compare(table, Qt::CaseInsensitive) != 0)
        std::abort();

    const std::vector<QStringList> before = rowsOf(*site.db, table);
    const int inFile = backup::BackupSession::fileRows(path);
    int restored = -1;
    try {
        restored = backup::restoreTable(*site.db, table, path);
    } catch (const db::DbError&) {
    } catch (const dbf::DbfError&) {
    }
    if (restored < 0) {
        if (rowsOf(*site.db, table) != before)
            std::abort();  // a failed restore changed the table
        return 0;
    }
    if (restored != inFile || backup::countRows(*site.db, table) != restored)
        std::abort();  // every row of the file, and only those

    // The export writes rows in its key order, each value as the code page
    // writes it (the five bytes Windows-1252 leaves undefined read as C1
    // controls but are written as '?'): compare such rows, not their order.
    const auto sorted = [](std::vector<QStringList> rows) {
        for (QStringList& r : rows)
            for (QString& v : r)
                v = codepage::current().decode(codepage::current().encode(v));
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const std::vector<QStringList> once = sorted(rowsOf(*site.db, table));
    if (backup::exportTable(*site.db, table, site.again) != restored)
        std::abort();
    if (backup::restoreTable(*site.db, table, backup::backupFilePath(site.again, table)) != restored
        || sorted(rowsOf(*site.db, table)) != once)
        std::abort();  // what was restored exports and restores the same
    return 0;
}
