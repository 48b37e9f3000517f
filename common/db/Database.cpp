/*
 * Opens one Qt SQL connection per Database, sets it up per engine, and gives SQLite and the server
 * engines one transaction interface. The constructor registers the connection, then openConnection
 * opens it and applies the session settings, which is the step reopen repeats. Methods that run
 * statements call checkThread first; rollback returns quietly instead, since Transaction calls it
 * from its destructor.
 */
#include "common/db/Database.h"

#include "common/FileModes.h"
#include "common/db/DbError.h"

#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace gv::db {

namespace {

// Qt replaces a connection whose name is reused, so each Database gets its own number; atomic
// because several threads open connections.
std::atomic<int> g_counter{0};
constexpr qint64 kExclusiveLockKey = 0x47617264;  // any constant shared by our programs

QString errorText(const QSqlError& e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}

void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(errorText(q.lastError()));
}

}  // namespace

Database::Database(DataSource source)
    : m_source(std::move(source)), m_dialect(m_source.engine), m_thread(QThread::currentThread())
{
    m_name = QStringLiteral("GardovaDB#%1").arg(++g_counter);
    const QString driver = driverName(m_source.engine);
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(QStringLiteral("The database driver %1 is not installed").arg(driver));
    m_db = QSqlDatabase::addDatabase(driver, m_name);
    m_db.setDatabaseName(m_source.database);
    // An empty owner-only file made before the driver opens it stops SQLite from creating one with
    // default permissions; NewOnly leaves alone a file that another program made meanwhile.
    if (m_source.engine == Engine::SQLite && !m_source.database.isEmpty() && m_source.database != u":memory:" &&
        !QFileInfo::exists(m_source.database)) {
        // A new embedded database holds every operator's password hash: owner only.
        QFile file(m_source.database);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
            file.close();
    }
    if (m_source.engine != Engine::SQLite) {
        m_db.setHostName(m_source.host);
        if (m_source.port > 0)
            m_db.setPort(m_source.port);
        m_db.setUserName(m_source.user);
        m_db.setPassword(m_source.password);
    }
    QString options = m_source.options;
    // A caller's own timeout is kept; otherwise options "X=1" become
    // "QSQLITE_BUSY_TIMEOUT=10000;X=1", so a writer waits up to ten seconds for another program's
    // lock.
    if (m_source.engine == Engine::SQLite && !options.contains(QLatin1String("QSQLITE_BUSY_TIMEOUT")))
        options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000") + (options.isEmpty() ? QString() : QStringLiteral(";") + options);
    m_db.setConnectOptions(options);

    // No destructor runs after a throwing constructor, so the connection is closed and its name
    // removed here; m_db is reset first so removeDatabase finds it unused.
    try {
        openConnection();
    } catch (...) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

void Database::openConnection()
{
    if (!m_db.open())
        throw DbError(errorText(m_db.lastError()));
    if (m_source.engine == Engine::SQLite) {
        // Several programs share the file: readers do not block the writer.
        run(m_db, QStringLiteral("PRAGMA journal_mode=WAL"));
        run(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    if (m_source.engine == Engine::PostgreSQL && !m_source.schema.isEmpty()) {
        // The schema enters the SQL text unbound, so only a plain identifier of 1 to 63 characters
        // passes: "gv_main" does, "a;b" throws.
        static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        if (!ident.match(m_source.schema).hasMatch())
            throw DbError(QStringLiteral("Invalid schema name \"%1\"").arg(m_source.schema));
        run(m_db, QStringLiteral("SET search_path TO ") + m_source.schema);
    }
}

bool Database::answers()
{
    checkThread();
    if (!m_db.isOpen())
        return false;
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("SELECT 1"));
}

bool Database::reopen()
{
    checkThread();
    m_db.close();
    try {
        openConnection();
        return true;
    } catch (const DbError&) {
        m_db.close();
        return false;
    }
}

Database::~Database()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Database::checkThread() const
{
    if (QThread::currentThread() != m_thread)
        throw DbError(QStringLiteral("Connection %1 used outside the thread that opened it").arg(m_name));
}

QSqlDatabase& Database::connection()
{
    checkThread();
    return m_db;
}

void Database::begin(bool exclusive)
{
    checkThread();
    if (m_source.engine == Engine::SQLite) {
        // Taking the write lock at begin makes a second writer wait here on the busy timeout;
        // since only one writer holds it at a time, exclusive needs nothing more.
        run(m_db, QStringLiteral("BEGIN IMMEDIATE"));  // one writer at a time anyway
        return;
    }
    if (!m_db.transaction())
        throw DbError(errorText(m_db.lastError()));
    // The advisory lock lasts until commit or rollback; if taking it fails, the just-begun
    // transaction is rolled back. Other server engines take no extra lock.
    if (exclusive && m_source.engine == Engine::PostgreSQL) {
        try {
            run(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kExclusiveLockKey));
        } catch (...) {
            m_db.rollback();
            throw;
        }
    }
}

void Database::commit()
{
    checkThread();
    if (m_source.engine == Engine::SQLite) {
        run(m_db, QStringLiteral("COMMIT"));
        return;
    }
    if (!m_db.commit())
        throw DbError(errorText(m_db.lastError()));
}

void Database::rollback()
{
    // Runs from Transaction's destructor, possibly during unwinding, so a wrong thread or a failed
    // ROLLBACK is ignored rather than thrown.
    if (QThread::currentThread() != m_thread)
        return;
    if (m_source.engine == Engine::SQLite) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
        return;
    }
    m_db.rollback();
}

bool Database::tableExists(const QString& bare)
{
    checkThread();
    QSqlQuery q(m_db);
    q.prepare(m_dialect.tableExistsSql());
    // ODBC is given the owner-qualified name, other engines the catalogue spelling; any returned
    // row means the table exists.
    q.addBindValue(m_source.engine == Engine::Odbc ? tableName(bare) : m_dialect.catalogueName(bare));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    return q.next();
}

}  // namespace gv::db
