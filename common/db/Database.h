#pragma once

#include "common/db/DataSource.h"
#include "common/db/Dialect.h"

#include <QSqlDatabase>
#include <QString>

class QThread;

namespace gv::db {

// One open connection to a shared database, owned by the thread that opened
// it: a Qt SQL connection may only be used by that thread, so every thread
// that needs the database opens its own Database. Use from another thread
// throws DbError.
class Database {
public:
    // Connects; throws DbError carrying the driver's message on failure
    // (callers show kConnectFailedText).
    explicit Database(DataSource source);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const DataSource& source() const { return m_source; }
    Engine engine() const { return m_source.engine; }
    const Dialect& dialect() const { return m_dialect; }
    // The table name for this data source: "dbo." + bare on "MS-SQL Server".
    QString tableName(const QString& bare) const { return m_source.tableName(bare); }

    QSqlDatabase& connection();   // checks the calling thread
    QString connectionName() const { return m_name; }

    // A write transaction (SQLite takes the write lock at once). An exclusive
    // one also excludes every other exclusive one on the same database, for
    // check-then-create work such as the schema and the seed rows.
    void begin(bool exclusive = false);
    void commit();
    void rollback();  // never throws

    bool tableExists(const QString& bare);

    // Whether the server answers a trivial query now.
    bool answers();
    // Closes the connection and opens it again with the same settings, as
    // after the server went away and came back. Statements prepared before
    // fail once and are prepared again. False while it cannot connect.
    bool reopen();

private:
    void checkThread() const;
    void openConnection();  // open and set the session up; throws DbError

    DataSource m_source;
    Dialect m_dialect;
    QString m_name;
    QThread* m_thread = nullptr;
    QSqlDatabase m_db;
};

// Rolls back unless committed.
class Transaction {
public:
    enum Kind { Shared, Exclusive };
    explicit Transaction(Database& db, Kind kind = Shared) : m_db(db) { m_db.begin(kind == Exclusive); }
    ~Transaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

}  // namespace gv::db
