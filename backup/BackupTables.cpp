/*
 * Holds the fixed list of tables the tool backs up and ties each backup file name to its table.
 * backupTables builds the list once on first use. findBackupTable and restoreTarget both search
 * it, so a file named after an unlisted table restores nothing. restoreTarget reverses
 * backupFilePath: it accepts a file only in the folder, and under the name, where backupFilePath
 * would put it.
 */
#include "backup/BackupTables.h"

#include <QDir>
#include <QFileInfo>

namespace gv::backup {

const std::vector<BackupTable>& backupTables()
{
    // The list is a function-local static built on the first call. The reference returned here,
    // and the pointers findBackupTable hands out, stay valid for the rest of the run.
    static const std::vector<BackupTable> tables = [] {
        const auto t = [](const char* caption, const char* status, const char* table, QStringList order) {
            return BackupTable{QString::fromLatin1(caption), QString::fromLatin1(status), QString::fromLatin1(table),
                               std::move(order)};
        };
        // Most tables export ordered by T_NAME. The others name their own key columns, and
        // CCTASET's empty order means natural order.
        const QStringList name{QStringLiteral("T_NAME")};
        return std::vector<BackupTable>{
            t("Time Set", "Time Set Table", "CTIMESET", name),
            t("Time Zone", "Time Zone Table", "CTZ", name),
            t("Controller", "Controller Table", "CCONTCS", name),
            t("Door", "Door Table", "CDOORCS", name),
            t("Door Access", "Door Access Table", "CACCESS", name),
            t("Card User", "Card Holder Table", "CUSERCS", {QStringLiteral("T_CARDNO")}),  // I_CARDNO
            t("Job", "Job Table", "CJOB", name),
            t("Department", "Department Table", "CDEPART", name),
            t("Time Attendance", "Time Attendance Table", "CCTIMECS", {QStringLiteral("ICFIELD")}),
            t("Monthly Attendance", "Time Attendance Monthly Table", "CMTIME", {QStringLiteral("ICFIELD")}),
            t("Floor Zone", "Floor Zone Table", "CFZ", name),
            t("Floor Access", "Floor Access Table", "CFACC", name),
            t("Leave", "Leave Table", "CLEAVECS", name),
            t("Leave Type", "Leave Tyle Table", "CLTYPECS", name),
            t("Holiday 1", "Holiday 1 Table", "CHOL1", {QStringLiteral("T_DATE")}),
            t("Holiday 2", "Holiday 2 Table", "CHOL2", {QStringLiteral("T_DATE")}),
            t("Site", "Site Table", "CSITE", name),
            t("Attendance Setting", "Time Attendance Setting Table", "CCTASET", {}),
            t("Attendace Setting List", "Time Attendance Setting List Table", "CCTASETL", name),
            t("Menu", "Menu Table", "CMENUCS", name),
            t("System User", "System User Table", "CSUSERCS", {QStringLiteral("T_USERID")}),
            t("Transaction", "Transaction Table", "CTRANSCS", {QStringLiteral("TDATE"), QStringLiteral("TTIME")}),  // I_TDATE
        };
    }();
    return tables;
}

const BackupTable* findBackupTable(const QString& table)
{
    // This is a linear scan that ignores letter case, so "cusercs" finds the CUSERCS entry.
    for (const BackupTable& t : backupTables())
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const QStringList& cardUserFileColumns()
{
    // This order is the field order of CUSERCS.DBF, so changing it changes the layout of files
    // written afterwards.
    static const QStringList columns{
        QStringLiteral("T_CARDNO"), QStringLiteral("T_STAFFC"), QStringLiteral("T_STAFFN"), QStringLiteral("T_ACCESS"),
        QStringLiteral("T_DEPART"), QStringLiteral("T_TITLE"),  QStringLiteral("T_LDATE"),  QStringLiteral("T_Nationality"),
        QStringLiteral("T_ICNO"),   QStringLiteral("T_DOB"),    QStringLiteral("T_SEX"),    QStringLiteral("T_MISC1"),
        QStringLiteral("T_MISC2"),  QStringLiteral("T_MISC3"),  QStringLiteral("T_MISC4"),  QStringLiteral("T_CARNO"),
        QStringLiteral("T_FLRACC"), QStringLiteral("T_LTIME"),  QStringLiteral("T_SDATE"),  QStringLiteral("T_EDATE"),
        QStringLiteral("T_ACTIVE"), QStringLiteral("T_SHIFT"),  QStringLiteral("T_CTRL"),   QStringLiteral("T_DOOR"),
        QStringLiteral("T_PIN")};
    return columns;
}

QString backupFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(BackupFolderName);
}

QString backupFilePath(const QString& programFolder, const QString& table)
{
    // The table name is upper-cased. For example, "ctz" under /srv gives /srv/Bak/CTZ.DBF.
    return QDir(backupFolder(programFolder)).filePath(table.toUpper() + QStringLiteral(".DBF"));
}

QString restoreTarget(const QString& programFolder, const QString& filePath)
{
    const QFileInfo file(filePath);
    // canonicalFilePath is empty when the folder does not exist, and that refuses every file.
    // Links and ".." are resolved on both sides, so a file counts only if it really lies in the
    // folder.
    const QString folder = QFileInfo(backupFolder(programFolder)).canonicalFilePath();
    if (folder.isEmpty() || file.canonicalPath() != folder)
        return {};
    // The suffix check ignores case, so ctz.dbf is accepted as well as CTZ.DBF.
    if (file.suffix().compare(QStringLiteral("DBF"), Qt::CaseInsensitive) != 0)
        return {};
    // completeBaseName keeps everything before the last dot. So CTZ.OLD.DBF looks up "CTZ.OLD" and
    // finds no table.
    const BackupTable* t = findBackupTable(file.completeBaseName());
    return t ? t->table : QString();
}

}  // namespace gv::backup
