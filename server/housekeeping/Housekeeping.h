#pragma once

#include "common/MessageBoxes.h"
#include "server/ServerInterfaces.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace gv {
class IClock;
}  // namespace gv

namespace gv::db {
class Database;
}

namespace gv::server {

struct DateRange {
    QDate start;
    QDate end;
};

// The server operator's maintenance actions. Each leaves its transaction
// with the operator's id; the destructive ones require the connections to be
// restricted and no client connected.
class THousekeeping {
public:
    using OperatorId = std::function<QString()>;
    using ProgressLine = std::function<void(const QString&)>;

    THousekeeping(IMessageBoxes& boxes, ITransactionLog& log, IClientManager& clients, const IClock& clock,
                  OperatorId operatorId);

    // For texts that carry a value: the text is translated, then the value put in.
    void setTranslator(TextTranslator translator) { m_translate = std::move(translator); }

    // --- Restrict connection -------------------------------------------
    bool restricted() const { return m_restricted; }
    // Toggles the flag, tells the client manager, adds "S8" (restricted) or "S9".
    void toggleRestriction();

    // Restricted and no client connected, else the two-line error and false.
    bool maintenanceAllowed();

    // --- Purge daily transaction files ---------------------------------
    // Both dates yesterday.
    DateRange purgeDefaultRange() const;
    // Neither date later than yesterday, start not after end; else an error box.
    bool purgeRangeValid(const DateRange& range);
    // Confirmation, "Sc", the erase, the count notice, "Sk". The count of files
    // deleted, or -1 when refused or not confirmed.
    int purgeTransactionFiles(const QString& logFolder, const DateRange& range, const ProgressLine& progress = {});
    // The erase window's walk: days 1..31 of every month from start to end,
    // stopping before today; "Erasing <path>" or "Searching [<path>]" per day.
    int eraseTransactionFiles(const QString& logFolder, const DateRange& range, const ProgressLine& progress = {});

    // --- Purge daily attendance ----------------------------------------
    // The number of rows deleted, or -1 when refused or not confirmed.
    int purgeDailyAttendance(db::Database& db, const IRebuildStatus& rebuild, const ProgressLine& progress = {});

    // --- Erase attendance of a date range ------------------------------
    DateRange eraseAttendanceDefaultRange() const;
    // The number of rows deleted, or -1 when refused or not confirmed. The
    // erase window is told the range before the delete and the count after.
    int eraseAttendance(db::Database& db, const DateRange& range, const ProgressLine& progress = {});

    // --- Backup and restore --------------------------------------------
    static constexpr const char* BackupProgram = "gvbackup";
    // Where gvbackup is started from: the configured path when it is
    // absolute, else the programs' own install folder (that of the running
    // program) - never the program folder, which the service account may write.
    static QString backupProgramPath(const QString& configured, const QString& installFolder);
    // Starts the program at programPath in the working (program) folder.
    bool startBackup(IProcessStarter& starter, const QString& programPath, const QString& workingFolder);

private:
    void addEvent(const char* code);
    void askAllowConnections(const QString& question);
    QString tr(const QString& text) const { return m_translate ? m_translate(text) : text; }

    IMessageBoxes& m_boxes;
    ITransactionLog& m_log;
    IClientManager& m_clients;
    const IClock& m_clock;
    OperatorId m_operatorId;
    bool m_restricted = false;
    TextTranslator m_translate;
};

}  // namespace gv::server
