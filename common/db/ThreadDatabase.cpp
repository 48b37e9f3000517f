#include "common/db/ThreadDatabase.h"

#include <QStringList>

#include <map>
#include <memory>

namespace gv::db {

namespace {

QString keyOf(const DataSource& s)
{
    return QStringList{s.name, driverName(s.engine), s.database, s.host, QString::number(s.port), s.user, s.schema}
        .join(QChar(0x1F));
}

std::map<QString, std::unique_ptr<Database>>& connections()
{
    thread_local std::map<QString, std::unique_ptr<Database>> perThread;
    return perThread;
}

}  // namespace

Database& threadDatabase(const DataSource& source)
{
    auto& map = connections();
    const QString key = keyOf(source);
    auto it = map.find(key);
    // A connection whose server went away stays broken (the driver reports it
    // closed after the failing call): open a new one, so the thread recovers
    // when the server is back.
    if (it != map.end() && !it->second->connection().isOpen()) {
        map.erase(it);
        it = map.end();
    }
    if (it == map.end())
        it = map.emplace(key, std::make_unique<Database>(source)).first;
    return *it->second;
}

void closeThreadDatabase(const DataSource& source)
{
    connections().erase(keyOf(source));
}

}  // namespace gv::db
