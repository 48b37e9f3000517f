#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

namespace gv::db {

class Database;

// SQL text with bound parameters (":name" or "?"). Values always go in as
// parameters; only names from the schema may be part of the text.
class Query {
public:
    explicit Query(Database& db);
    Query(Database& db, const QString& sql);
    ~Query();

    void setSql(const QString& sql);  // prepares; throws DbError on bad SQL
    const QString& sql() const { return m_sql; }
    void bind(const QString& placeholder, const QVariant& value);
    void bind(int position, const QVariant& value);

    // Runs a statement that returns rows and goes to the first one.
    void open();
    bool eof() const { return m_eof; }
    void next();
    void close();
    QVariant value(const QString& column) const;  // column name in any letter case
    QVariant value(int column) const;
    QString fieldText(const QString& column) const { return value(column).toString(); }
    QSqlRecord record() const;

    // Runs a statement that returns no rows; the number of rows affected.
    int execute();

private:
    void run();

    Database& m_db;
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_q;
    bool m_eof = true;
};

}  // namespace gv::db
