/*
 * Turns a data source name into a DataSource by reading its section of the registry INI file in
 * the program folder. resolve fills in default credentials first, using the "sa" user when the
 * DBEngine text is the MS-SQL one. A blank name, or one with no section, falls back to the
 * embedded SQLite file. Otherwise the driver, database, connection values and any keys present in
 * the section override the defaults. Warnings collect in the caller's list as resolution proceeds.
 */
#include "common/db/DataSourceRegistry.h"

#include "common/FileModes.h"
#include "common/IniFile.h"
#include "common/db/DbError.h"

#include <QDir>

namespace gv::db {

namespace {
// Used when the registry gives no User or Password. The MS-SQL case takes only the user and keeps
// an empty password.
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
    return TIniFile(registryPath()).readSections();
}

DataSource DataSourceRegistry::resolve(const QString& name, const QString& dbEngine, QStringList* warnings) const
{
    // Empty messages and a null list are ignored, so a check with nothing to report adds nothing.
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
    // The fallback returns with registered still false and skips the credential warning.
    if (name.trimmed().isEmpty() || !ini.sectionExists(name)) {
        ds.engine = Engine::SQLite;
        ds.database = embeddedPath();
        return ds;
    }

    ds.registered = true;
    const QString driver = ini.readString(name, QStringLiteral("Driver"), QStringLiteral("SQLite"));
    if (!parseEngine(driver, &ds.engine))
        throw DbError(QStringLiteral("Data source %1: unknown driver \"%2\"").arg(name, driver));
    ds.database = ini.readString(name, QStringLiteral("Database"), QString());
    // An empty SQLite database means the embedded file; a relative SQLite path is taken from the
    // program folder.
    if (ds.engine == Engine::SQLite && ds.database.isEmpty())
        ds.database = embeddedPath();
    else if (ds.engine == Engine::SQLite && QDir::isRelativePath(ds.database))
        ds.database = QDir(m_folder).filePath(ds.database);
    ds.host = ini.readString(name, QStringLiteral("Host"), QString());
    ds.port = ini.readInteger(name, QStringLiteral("Port"), 0);
    const bool userGiven = ini.valueExists(name, QStringLiteral("User"));
    const bool passwordGiven = ini.valueExists(name, QStringLiteral("Password"));
    if (userGiven)
        ds.user = ini.readString(name, QStringLiteral("User"), QString());
    if (passwordGiven)
        ds.password = ini.readString(name, QStringLiteral("Password"), QString());
    // Only engines other than SQLite warn. For example, giving User without Password names the
    // "password" as the default in use.
    if (ds.engine != Engine::SQLite && (!userGiven || !passwordGiven))
        warn(QStringLiteral("Data source %1 uses the engine's default %2: set User and Password in %3")
                 .arg(name, !userGiven && !passwordGiven ? QStringLiteral("credentials")
                            : userGiven                  ? QStringLiteral("password")
                                                         : QStringLiteral("user"),
                      QLatin1String(kFileName)));
    ds.schema = ini.readString(name, QStringLiteral("Schema"), QString());
    ds.options = ini.readString(name, QStringLiteral("Options"), QString());
    return ds;
}

}  // namespace gv::db
