// The files that say where the database is: the registry "DataSources.ini"
// (any text) and the connection list "CClient.DBF" (any bytes). The first
// byte chooses which one the rest of the input is. Every registered name
// resolves or is refused with a DbError; the list reads or is refused with
// a DbfError, and a list that reads takes a new row and finds it again.
#include "common/Dbf.h"
#include "common/db/ConnectionList.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace gv::db;

namespace {

bool writeFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

void resolveAll(const QString& folder)
{
    const DataSourceRegistry registry(folder);
    for (const QString& name : registry.names()) {
        for (const QString& engine : {QString(), QString::fromLatin1(kMsSqlEngine)}) {
            try {
                const DataSource ds = registry.resolve(name, engine);
                if (ds.name != name || !ds.registered)
                    std::abort();
                // A SQLite file lies where the registry says, relative to the program folder.
                if (ds.engine == Engine::SQLite && (ds.database.isEmpty() || QDir::isRelativePath(ds.database)))
                    std::abort();
            } catch (const DbError&) {  // an unknown driver
            }
        }
    }
    const DataSource fallback = registry.resolve(QStringLiteral("   "));
    if (fallback.registered || fallback.database != registry.embeddedPath())
        std::abort();
}

void readList(const QString& folder)
{
    try {
        ConnectionList list(ConnectionList::Kind::Client, folder);
        const std::vector<Connection> rows = list.entries();
        for (const Connection& c : rows)
            if (!c.servId.isEmpty() && !list.find(c.servId))
                std::abort();  // every listed name is found
        const Connection added{QStringLiteral("FuzzAdded"), QStringLiteral("Added"), QStringLiteral("10.0.0.9"),
                               QStringLiteral("Interbase"), QStringLiteral("gv")};
        const bool had = list.find(added.servId).has_value();
        if (list.add(added) == had)
            std::abort();  // a new name is added, a taken one refused
        const auto back = list.find(added.servId);
        if (!back)
            std::abort();
        if (!had) {  // each field the list has holds what was added
            const gv::dbf::Table t = gv::dbf::Table::open(list.path());
            const bool hasIp = t.fieldIndex(QStringLiteral("IP_Addr")) >= 0;
            const bool hasName = t.fieldIndex(QStringLiteral("DBname")) >= 0;
            if ((hasIp && back->ipAddr != added.ipAddr) || (hasName && back->dbName != added.dbName))
                std::abort();
        }
    } catch (const gv::dbf::DbfError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gv-fuzz-sources-XXXXXX"));
    const QString folder = dir.path();
    QFile::remove(QDir(folder).filePath(QLatin1String(DataSourceRegistry::kFileName)));
    gv::dbf::removeTable(QDir(folder).filePath(ConnectionList::fileName(ConnectionList::Kind::Client)));
    if (data[0] & 1) {
        if (writeFile(QDir(folder).filePath(ConnectionList::fileName(ConnectionList::Kind::Client)), data + 1, size - 1))
            readList(folder);
    } else if (writeFile(QDir(folder).filePath(QLatin1String(DataSourceRegistry::kFileName)), data + 1, size - 1)) {
        resolveAll(folder);
    }
    return 0;
}
