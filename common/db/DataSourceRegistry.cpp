#include "common/db/DataSourceRegistry.h"

#include "common/FileModes.h"
#include "common/IniFile.h"
#include "common/db/DbError.h"

#include <QDir>

namespace gv::db {

namespace {
constexpr const char* kDefaultUser = "SYSDBA";
constexpr const char* kDefaultPassword = "plumtrees";
constexpr const char* kMsSqlUser = "sa";
}  // namespace

DataSourceRegistry::DataSourceRegistry(QString programFolder) : m_folder(std::move(programFolder)) {}

QString DataSourceRegistry::registryPath() const
{
    return QDir(m_folder).filePath(QLatin1String(kFileName));
}

QString DataSourceRegistry::embeddedPath() const
{
    return QDir(m_folder).filePath(QLatin1String(kEmbeddedFileName));
}

QStringList DataSourceRegistry::names() const
{
    return TIniFile(registryPath()).ReadSections();
}

DataSource DataSourceRegistry::resolve(const QString& name, const QString& dbEngine, QStringList* warnings) const
{
    const auto warn = [warnings](const QString& w) {
        if (warnings && !w.isEmpty())
            warnings->append(w);
    };
    warn(exposedFileWarning(registryPath(), QStringLiteral("The data source registry")));
    DataSource ds;
    ds.name = name;
    ds.dbEngine = dbEngine;
    if (ds.ownerPrefixed()) {
        ds.user = QLatin1String(kMsSqlUser);
    } else {
        ds.user = QLatin1String(kDefaultUser);
        ds.password = QLatin1String(kDefaultPassword);
    }

    const TIniFile ini(registryPath());
    if (name.trimmed().isEmpty() || !ini.SectionExists(name)) {
        ds.engine = Engine::SQLite;
        ds.database = embeddedPath();
        return ds;
    }

    ds.registered = true;
    const QString driver = ini.ReadString(name, QStringLiteral("Driver"), QStringLiteral("SQLite"));
    if (!parseEngine(driver, &ds.engine))
        throw DbError(QStringLiteral("Data source %1: unknown driver \"%2\"").arg(name, driver));
    ds.database = ini.ReadString(name, QStringLiteral("Database"), QString());
    if (ds.engine == Engine::SQLite && ds.database.isEmpty())
        ds.database = embeddedPath();
    else if (ds.engine == Engine::SQLite && QDir::isRelativePath(ds.database))
        ds.database = QDir(m_folder).filePath(ds.database);
    ds.host = ini.ReadString(name, QStringLiteral("Host"), QString());
    ds.port = ini.ReadInteger(name, QStringLiteral("Port"), 0);
    const bool userGiven = ini.ValueExists(name, QStringLiteral("User"));
    const bool passwordGiven = ini.ValueExists(name, QStringLiteral("Password"));
    if (userGiven)
        ds.user = ini.ReadString(name, QStringLiteral("User"), QString());
    if (passwordGiven)
        ds.password = ini.ReadString(name, QStringLiteral("Password"), QString());
    if (ds.engine != Engine::SQLite && (!userGiven || !passwordGiven))
        warn(QStringLiteral("Data source %1 uses the engine's default %2: set User and Password in %3")
                 .arg(name, !userGiven && !passwordGiven ? QStringLiteral("credentials")
                            : userGiven                  ? QStringLiteral("password")
                                                         : QStringLiteral("user"),
                      QLatin1String(kFileName)));
    ds.schema = ini.ReadString(name, QStringLiteral("Schema"), QString());
    ds.options = ini.ReadString(name, QStringLiteral("Options"), QString());
    return ds;
}

}  // namespace gv::db
