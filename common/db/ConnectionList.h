#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace gv::dbf {
class Table;
}

namespace gv::db {

// A row of a connection list.
struct Connection {
    QString servId;    // data source name
    QString desc;
    QString ipAddr;    // "CClient.DBF" only
    QString dbEngine;  // "Interbase" or "MS-SQL Server"
    QString dbName;
};

// The local connection lists "CServer.DBF" (server) and "CClient.DBF"
// (client), dBASE files in the program folder. Opening creates a missing list
// with its seed row, after deleting a stale index file. Rows are kept in
// Serv_Id order; Serv_Id is matched without regard to case.
class ConnectionList {
public:
    enum class Kind { Server, Client };

    // Throws gv::dbf::DbfError when the file is damaged or cannot be written.
    ConnectionList(Kind kind, const QString& programFolder);

    Kind kind() const { return m_kind; }
    static QString fileName(Kind kind);  // "CServer.DBF" / "CClient.DBF"
    static Connection seed(Kind kind);
    QString path() const { return m_path; }

    std::vector<Connection> entries() const;
    std::optional<Connection> find(const QString& servId) const;

    // Adding or renaming onto an existing Serv_Id, or a blank Serv_Id, returns false.
    bool add(const Connection& c);
    bool update(const QString& servId, const Connection& c);
    // Deletes the row and packs the file.
    bool remove(const QString& servId);

private:
    int rowOf(const QString& servId) const;  // record number, -1 when absent
    // The row's values in the table's field order: the connection's fields
    // over row (the record as it was; fields not ours keep their values).
    QStringList values(const dbf::Table& t, const Connection& c, QStringList row) const;

    Kind m_kind;
    QString m_path;
};

}  // namespace gv::db
