#pragma once

#include "common/db/DataSource.h"

#include <QString>
#include <QStringList>

namespace gv::db {

// Resolves data source names through the registry file "DataSources.ini" in
// the program folder. One section per name (matched without regard to case):
//   Driver, Database, Host, Port, User, Password, Schema, Options.
// A name that is not registered resolves to the embedded SQLite file
// "Gardova.db" in the same folder, which all programs of the installation
// share.
class DataSourceRegistry {
public:
    static constexpr const char* kFileName = "DataSources.ini";
    static constexpr const char* kEmbeddedFileName = "Gardova.db";

    explicit DataSourceRegistry(QString programFolder);

    QString registryPath() const;
    QString embeddedPath() const;
    QStringList names() const;

    // dbEngine is the DBEngine text of the chosen connection list row. Its
    // credentials are sa (no password) for "MS-SQL Server" and SYSDBA with
    // the database password otherwise; User and Password of the registry
    // override them. Throws DbError on an unknown Driver value. Warnings, when
    // asked for: the registry file is readable by other accounts; a server
    // data source runs on the engine's default credentials.
    DataSource resolve(const QString& name, const QString& dbEngine = QString(),
                       QStringList* warnings = nullptr) const;

private:
    QString m_folder;
};

}  // namespace gv::db
