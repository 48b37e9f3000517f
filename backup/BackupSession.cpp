/*
 * Runs the operator's side of export and restore. connect opens a Database for a name resolved
 * through the program folder's data-source registry, and select picks an entry of backupTables().
 * exportSelected and restore then wrap exportTable and restoreTable with their questions and
 * message boxes. The session owns the Database and the selected index, and disconnect drops both,
 * so each new connection starts with no table chosen. Database and dBASE errors are shown through
 * IMessageBoxes and returned as an Outcome instead of being thrown.
 */
#include "backup/BackupSession.h"

#include "common/Dbf.h"
#include "common/MessageBoxes.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"

#include <QFileInfo>

namespace gv::backup {

BackupSession::BackupSession(QString programFolder, IMessageBoxes& boxes)
    : m_folder(std::move(programFolder)), m_boxes(boxes)
{
}

BackupSession::~BackupSession() = default;

bool BackupSession::connect(const QString& sourceName)
{
    // Disconnecting first means a failed connect leaves the session disconnected, not still on the
    // earlier source.
    disconnect();
    try {
        const db::DataSource source = db::DataSourceRegistry(m_folder).resolve(sourceName);
        m_db = std::make_unique<db::Database>(source);
        // The name is recorded only after the Database was built, so a throw leaves the name and
        // the connection both cleared.
        m_sourceName = sourceName;
        return true;
    } catch (const db::DbError& e) {
        m_boxes.error(Title, QString::fromLatin1(db::kConnectFailedText), e.message());
        return false;
    }
}

void BackupSession::disconnect()
{
    m_db.reset();
    m_sourceName.clear();
    // The choice of table goes with the connection, and select refuses any index while
    // disconnected.
    m_selected = -1;
}

QString BackupSession::connectionStatus() const
{
    return connected() ? QStringLiteral("Connected to ") + m_sourceName : QString();
}

QString BackupSession::engineName() const
{
    if (!m_db)
        return {};
    switch (m_db->engine()) {
    case db::Engine::SQLite:
        return QStringLiteral("SQLite");
    case db::Engine::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case db::Engine::Firebird:
        return QStringLiteral("InterBase");
    case db::Engine::Odbc:
        // An ODBC source whose tables are owner-prefixed is shown as SQL Server. Any other ODBC
        // source is shown as plain ODBC.
        return m_db->source().ownerPrefixed() ? QStringLiteral("MS-SQL Server") : QStringLiteral("ODBC");
    }
    // Reached only for an engine value that none of the listed cases matches.
    return {};
}

bool BackupSession::select(int index)
{
    if (!connected() || index < 0 || index >= static_cast<int>(backupTables().size()))
        return false;
    m_selected = index;
    return true;
}

const BackupTable* BackupSession::selected() const
{
    // m_selected is only ever -1 or an index that select checked against the list, so this lookup
    // stays in range.
    return m_selected >= 0 ? &backupTables()[static_cast<size_t>(m_selected)] : nullptr;
}

BackupSession::Outcome BackupSession::exportSelected(const Progress& progress)
{
    const BackupTable* t = selected();
    if (!t || !m_db)
        return Outcome::Refused;
    try {
        // An empty table is refused before exportTable runs, so no file is written and an earlier
        // backup stays as it was.
        if (countRows(*m_db, t->table) == 0) {
            m_boxes.error(Title, QStringLiteral("No Record Found !!!"));
            return Outcome::Empty;
        }
        // Only the card-holder table asks first, because its file leaves out the photo and memo.
        // Declining writes nothing.
        if (t->table == CardUserTable
            && !m_boxes.ask(Title, QStringLiteral("Card Users' Photo AND Memo CANNOT be exported due to different "
                                                  "structure. Continue??"))) {
            m_boxes.notice(Title, QStringLiteral("Card User table export aborted!"));
            return Outcome::Aborted;
        }
        exportTable(*m_db, t->table, m_folder, progress);
    } catch (const db::DbError& e) {
        m_boxes.error(Title, e.message());
        return Outcome::Failed;
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message());
        return Outcome::Failed;
    }
    m_boxes.notice(Title, QStringLiteral("Table Backup successful!"));
    return Outcome::Done;
}

int BackupSession::fileRows(const QString& filePath, QString* error)
{
    try {
        const dbf::Table in = dbf::Table::open(filePath);
        int n = 0;
        // Deleted records are skipped. For example, a file of 5 records with 2 marked deleted
        // counts 3.
        for (std::uint32_t r = 0; r < in.recordCount(); ++r)
            n += in.isDeleted(r) ? 0 : 1;
        return n;
    } catch (const dbf::DbfError& e) {
        if (error)
            *error = e.message();
        // -1 keeps an unreadable file apart from a readable file with no rows, which returns 0.
        return -1;
    }
}

BackupSession::Outcome BackupSession::restore(const QString& filePath, const Progress& progress)
{
    QString error;
    // The file is checked, then its name, then the connection, and only then is the operator
    // asked. An unusable file is refused without any prompt.
    const int rows = fileRows(filePath, &error);
    if (rows < 0) {
        m_boxes.error(Title, error);
        return Outcome::Failed;
    }
    if (rows == 0) {
        m_boxes.error(Title, QStringLiteral("No Record Found !!!"));
        return Outcome::Empty;
    }
    // A table name comes back only for a .DBF in the backup folder named after a listed table. Any
    // other file restores nothing.
    const QString table = restoreTarget(m_folder, filePath);
    if (table.isEmpty()) {
        m_boxes.error(Title, QStringLiteral("%1 is not a backup file of this tool.").arg(QFileInfo(filePath).fileName()),
                      QStringLiteral("Only files in %1 named after their table can be restored; nothing was changed.")
                          .arg(backupFolder(m_folder)));
        return Outcome::Refused;
    }
    if (!m_db) {
        m_boxes.error(Title, QStringLiteral("Not connected to a data source; nothing was changed."));
        return Outcome::Refused;
    }
    if (!m_boxes.ask(Title, QStringLiteral("This will overwrite the data inside %1!! Continue??").arg(engineName()))) {
        m_boxes.notice(Title, QStringLiteral("Data Restore Aborted!!!"));
        return Outcome::Aborted;
    }
    try {
        restoreTable(*m_db, table, filePath, progress);
    } catch (const db::DbError& e) {
        // restoreTable works in one transaction, so after a failure the message can say the table
        // is unchanged.
        m_boxes.error(Title, e.message(), QStringLiteral("Table %1 was left as it was.").arg(table));
        return Outcome::Failed;
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message(), QStringLiteral("Table %1 was left as it was.").arg(table));
        return Outcome::Failed;
    }
    m_boxes.notice(Title, QStringLiteral("Table Restore successful!"));
    return Outcome::Done;
}

}  // namespace gv::backup
