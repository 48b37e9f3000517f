/*
 * Gives a data source its table naming and maps the engine names used in the registry to Qt driver
 * names.
 */
#include "common/db/DataSource.h"

namespace gv::db {

bool DataSource::ownerPrefixed() const
{
    // The comparison is exact and case-sensitive, so only the text "MS-SQL Server" gets the "dbo."
    // prefix.
    return dbEngine == QLatin1String(kMsSqlEngine);
}

QString DataSource::tableName(const QString& bare) const
{
    return ownerPrefixed() ? QStringLiteral("dbo.") + bare : bare;
}

QString driverName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite: return QStringLiteral("QSQLITE");
    case Engine::PostgreSQL: return QStringLiteral("QPSQL");
    case Engine::Firebird: return QStringLiteral("QIBASE");
    case Engine::Odbc: return QStringLiteral("QODBC");
    }
    // Reached only by a value outside the enumerators; it yields an empty driver name.
    return QString();
}

bool parseEngine(const QString& text, Engine* engine)
{
    struct Name {
        const char* text;
        Engine engine;
    };
    static const Name names[] = {
        {"SQLite", Engine::SQLite},       {"QSQLITE", Engine::SQLite},
        {"PostgreSQL", Engine::PostgreSQL}, {"QPSQL", Engine::PostgreSQL},
        {"Firebird", Engine::Firebird},   {"InterBase", Engine::Firebird}, {"QIBASE", Engine::Firebird},
        {"ODBC", Engine::Odbc},           {"QODBC", Engine::Odbc},
    };
    const QString t = text.trimmed();
    for (const Name& n : names) {
        // The name is trimmed and compared without regard to case, and *engine is left unchanged
        // when nothing matches. "InterBase" and "QIBASE" both select Firebird.
        if (t.compare(QLatin1String(n.text), Qt::CaseInsensitive) == 0) {
            *engine = n.engine;
            return true;
        }
    }
    return false;
}

}  // namespace gv::db
