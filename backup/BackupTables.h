#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace gv::backup {

// One table the tool backs up: its "Select.." menu item, the status-bar text
// shown when it is chosen, the shared table and the column order of the
// export (empty: natural order).
struct BackupTable {
    QString menuCaption;
    QString statusText;
    QString table;
    QStringList order;
};

// The tables of the "Select.." menu, in menu order.
const std::vector<BackupTable>& backupTables();
// The entry of a table (any letter case); nullptr when the tool does not back it up.
const BackupTable* findBackupTable(const QString& table);

// The card-holder file CUSERCS.DBF holds these columns of CUSERCS, all
// character, in this order (photo and memo are left out).
const QStringList& cardUserFileColumns();
inline const QString CardUserTable = QStringLiteral("CUSERCS");

inline const QString BackupFolderName = QStringLiteral("Bak");

// <programFolder>/Bak.
QString backupFolder(const QString& programFolder);
// <programFolder>/Bak/<TABLE>.DBF.
QString backupFilePath(const QString& programFolder, const QString& table);

// The table a backup file restores: a file in the backup folder named after a
// table of backupTables() (letter case ignored, as file look-ups are).
// Empty for any other file: it restores nothing and nothing is emptied.
QString restoreTarget(const QString& programFolder, const QString& filePath);

}  // namespace gv::backup
