#pragma once

#include "backup/BackupCopy.h"
#include "backup/BackupTables.h"

#include <QString>

#include <memory>

namespace gv {
class IMessageBoxes;
}

namespace gv::db {
class Database;
}

namespace gv::backup {

// The tool's state and its conversation with the operator: the connection
// made through the data-source registry of the program folder, the table
// chosen for backup, and the export and restore with their questions and
// messages. Windows bind to it.
class BackupSession {
public:
    static inline const QString Title = QStringLiteral("Data Backup & Restore");
    static inline const QString DefaultSourceName = QStringLiteral("GvcsServer");

    enum class Outcome { Done, Empty, Aborted, Refused, Failed };

    BackupSession(QString programFolder, IMessageBoxes& boxes);
    ~BackupSession();

    const QString& programFolder() const { return m_folder; }

    // Connects to the data source of that name (an unregistered name is the
    // embedded database); a failure is an error box and leaves the session
    // disconnected.
    bool connect(const QString& sourceName);
    void disconnect();
    bool connected() const { return m_db != nullptr; }
    db::Database* database() const { return m_db.get(); }
    QString sourceName() const { return m_sourceName; }
    // "Connected to <name>" while connected, else empty.
    QString connectionStatus() const;
    // The engine the connection writes into, as the restore warning names it.
    QString engineName() const;

    // Chooses the table of backupTables() at that index (needs a connection).
    bool select(int index);
    void clearSelection() { m_selected = -1; }
    const BackupTable* selected() const;

    // Exports the selected table to Bak/<TABLE>.DBF.
    Outcome exportSelected(const Progress& progress = {});

    // Restores a backup file into the table it was exported from.
    Outcome restore(const QString& filePath, const Progress& progress = {});
    // Rows of a backup file not marked deleted; -1 when it cannot be read.
    static int fileRows(const QString& filePath, QString* error = nullptr);

private:
    QString m_folder;
    IMessageBoxes& m_boxes;
    std::unique_ptr<db::Database> m_db;
    QString m_sourceName;
    int m_selected = -1;
};

}  // namespace gv::backup
