#pragma once

#include <QString>

namespace gv::db {

// The SQL engines the layer speaks to.
enum class Engine { SQLite, PostgreSQL, Firebird, Odbc };

// Everything needed to open one shared database.
struct DataSource {
    QString name;        // the data source name (Serv_Id)
    QString dbEngine;    // the DBEngine text of the connection list row
    Engine engine = Engine::SQLite;
    QString database;    // file (SQLite), database name, or ODBC connection string
    QString host;
    int port = 0;        // 0: the driver's default
    QString user;
    QString password;
    QString schema;      // PostgreSQL: search_path schema; empty: the server's default
    QString options;     // extra Qt connect options, passed as they are
    bool registered = false;  // false: the embedded fallback

    // "MS-SQL Server" names tables "dbo.X"; every other engine text uses bare names.
    bool ownerPrefixed() const;
    QString tableName(const QString& bare) const;
};

// The DBEngine value that selects the "dbo." owner prefix and the sa user.
inline constexpr const char* kMsSqlEngine = "MS-SQL Server";

// The Qt driver name of an engine ("QSQLITE", "QPSQL", "QIBASE", "QODBC").
QString driverName(Engine engine);

// Parses the Driver key of the registry: SQLite, PostgreSQL, Firebird, ODBC or
// the Qt driver names; false when unknown.
bool parseEngine(const QString& text, Engine* engine);

}  // namespace gv::db
