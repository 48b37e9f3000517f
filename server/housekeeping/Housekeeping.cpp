/*
 * Carries out the server operator's maintenance actions, each guarded by error boxes and
 * confirmations through IMessageBoxes. toggleRestriction keeps a local flag in step with the
 * client manager, and maintenanceAllowed checks that flag and the live client count. Only when
 * both pass do the attendance purges and the backup start go ahead. Actions that change data log a
 * start code and an end code with the operator id from the callback. The transaction-file purge
 * walks calendar days as yyyymmdd integer keys instead of QDate arithmetic.
 */
#include "server/housekeeping/Housekeeping.h"

#include <QDir>

#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/model/DailyFile.h"

#include <QFile>
#include <QFileInfo>

namespace gv::server {
namespace {

const QString kTitle = QString::fromLatin1(kServerTitle);

// Packs a date into yyyymmdd so that integer comparison follows day order. Month 12 day 31 of one
// year gives a key below month 1 day 1 of the next, because the year term adds 10000.
int dayKey(int y, int m, int d)
{
    return y * 10000 + m * 100 + d;
}

int dayKey(const QDate& day)
{
    return dayKey(day.year(), day.month(), day.day());
}

}  // namespace

THousekeeping::THousekeeping(IMessageBoxes& boxes, ITransactionLog& log, IClientManager& clients,
                             const IClock& clock, OperatorId operatorId)
    : m_boxes(boxes), m_log(log), m_clients(clients), m_clock(clock), m_operatorId(std::move(operatorId))
{
}

void THousekeeping::addEvent(const char* code)
{
    // With no operator-id callback set, the event is logged with an empty id.
    m_log.addEvent(QString::fromLatin1(code), m_operatorId ? m_operatorId() : QString());
}

void THousekeeping::toggleRestriction()
{
    // The flag is flipped before the client manager is told and the code chosen, so "S8" or "S9"
    // always names the new state.
    m_restricted = !m_restricted;
    m_clients.setConnectionsRestricted(m_restricted);
    addEvent(m_restricted ? "S8" : "S9");
}

bool THousekeeping::maintenanceAllowed()
{
    // The restriction is checked first, so an unrestricted server shows that error even while
    // clients are connected.
    if (!m_restricted) {
        m_boxes.error(kTitle, QStringLiteral("You have to terminate all client"),
                      QStringLiteral("AND restrict connection first!"));
        return false;
    }
    if (m_clients.connectedClientCount() > 0) {
        m_boxes.error(kTitle, QStringLiteral("You have to terminate all connections first"),
                      QStringLiteral("before this operation!"));
        return false;
    }
    return true;
}

void THousekeeping::askAllowConnections(const QString& question)
{
    // The question is always shown. A yes only lifts an active restriction and never turns
    // restriction on.
    if (m_boxes.ask(kTitle, question) && m_restricted)
        toggleRestriction();
}

// --- Purge daily transaction files ---------------------------------------

DateRange THousekeeping::purgeDefaultRange() const
{
    const QDate yesterday = m_clock.now().date().addDays(-1);
    return {yesterday, yesterday};
}

bool THousekeeping::purgeRangeValid(const DateRange& range)
{
    const QDate yesterday = m_clock.now().date().addDays(-1);
    // An invalid date gets the same message as a late one. The end-after-start rule is only
    // checked once both dates pass.
    if (!range.start.isValid() || !range.end.isValid() || range.start > yesterday || range.end > yesterday) {
        m_boxes.error(kTitle, QStringLiteral("Date can not be later than yesterday!"));
        return false;
    }
    if (range.start > range.end) {
        m_boxes.error(kTitle, QStringLiteral("Start date can not be later than end date!"));
        return false;
    }
    return true;
}

int THousekeeping::purgeTransactionFiles(const QString& logFolder, const DateRange& range,
                                         const ProgressLine& progress)
{
    if (!purgeRangeValid(range))
        return -1;
    if (!m_boxes.ask(kTitle, QStringLiteral("This will permanently clear the transactions in these dates!"),
                     QStringLiteral("Are you sure?")))
        return -1;
    // "Sc" is logged only after validation and confirmation, so a refused purge leaves no log
    // events.
    addEvent("Sc");
    const int deleted = eraseTransactionFiles(logFolder, range, progress);
    // Only the label goes through the translator; the count is appended afterwards.
    m_boxes.notice(kTitle, tr(QStringLiteral("No of files deleted :")) + u' ' + QString::number(deleted));
    addEvent("Sk");
    return deleted;
}

int THousekeeping::eraseTransactionFiles(const QString& logFolder, const DateRange& range,
                                         const ProgressLine& progress)
{
    // The range order is not checked here. If start is after end, the first key already exceeds
    // endKey, the loop never runs, and the result is 0.
    if (!range.start.isValid() || !range.end.isValid())
        return 0;
    const int endKey = dayKey(range.end);
    // The walk stops before today's key even when the range ends today or later, so today's file
    // is never erased here.
    const int todayKey = dayKey(m_clock.now().date());
    int deleted = 0;
    int y = range.start.year(), m = range.start.month(), d = range.start.day();
    while (dayKey(y, m, d) <= endKey && dayKey(y, m, d) < todayKey) {
        // Every month has days 1..31 here; the names of days that do not
        // exist are simply never found.
        const QString name = QString::asprintf("Tr%04d%02d%02d.DBF", y, m, d);
        const QString path = gv::findFileNoCase(logFolder, name);
        if (QFileInfo::exists(path)) {
            if (progress)
                progress(QStringLiteral("Erasing ") + path);
            // Only successful removals are counted. A file that exists but cannot be removed adds
            // nothing.
            if (QFile::remove(path))
                ++deleted;
        } else if (progress) {
            progress(QStringLiteral("Searching [") + path + QStringLiteral("]"));
        }
        // Days roll over after 31 regardless of month length. Month 1 day 31 steps to month 2 day
        // 1, and month 12 day 31 steps to month 1 day 1 of the next year.
        if (++d > 31) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    return deleted;
}

// --- Attendance ------------------------------------------------------------

int THousekeeping::purgeDailyAttendance(db::Database& db, const IRebuildStatus& rebuild,
                                        const ProgressLine& progress)
{
    if (!maintenanceAllowed())
        return -1;
    // A busy rebuild is checked only after the restriction and client checks pass.
    if (rebuild.rebuildBusy()) {
        m_boxes.error(kTitle, QStringLiteral("Time Attendance Rebuild in progress!"));
        return -1;
    }
    if (!m_boxes.ask(kTitle, QStringLiteral("Confirm to purge daily attendance records?")))
        return -1;
    addEvent("Sy");
    if (progress)
        progress(QStringLiteral("Deleting Time Attendance Data"));
    // The statement has no WHERE clause, so every row of the attendance table is deleted.
    db::Query q(db, QStringLiteral("DELETE FROM ") + db.tableName(QStringLiteral("CCTIMECS")));
    const int rows = q.execute();
    m_boxes.notice(kTitle, QStringLiteral("Time Attendance Table Cleared!"));
    askAllowConnections(QStringLiteral("Do you want to allow remote connection now?"));
    return rows;
}

DateRange THousekeeping::eraseAttendanceDefaultRange() const
{
    const QDate today = m_clock.now().date();
    return {today, today};
}

int THousekeeping::eraseAttendance(db::Database& db, const DateRange& range, const ProgressLine& progress)
{
    if (!maintenanceAllowed())
        return -1;
    if (!m_boxes.ask(kTitle, QStringLiteral("This will permanently clear the attendance in these dates!"),
                     QStringLiteral("Are you sure?")))
        return -1;
    addEvent("Sc");
    // The bounds are zero-padded year/month/day text, so comparing that format as text follows
    // date order.
    const QString format = QStringLiteral("yyyy/MM/dd");
    int rows = 0;
    if (progress)
        progress(QStringLiteral("Erasing attendance records from %1 to %2")
                     .arg(range.start.toString(format), range.end.toString(format)));
    // The delete runs while the transaction log's builder lock is held. rows is captured by
    // reference and set inside the callback.
    m_log.withBuilderLocked([&] {
        db::Query q(db, QStringLiteral("DELETE FROM ") + db.tableName(QStringLiteral("CCTIMECS")) +
                            QStringLiteral(" WHERE (T_DATE >= :start) AND (T_DATE <= :end)"));
        q.bind(QStringLiteral(":start"), range.start.toString(format));
        q.bind(QStringLiteral(":end"), range.end.toString(format));
        rows = q.execute();
    });
    if (progress)
        progress(QStringLiteral("%1 rows deleted").arg(rows));
    addEvent("Sk");
    askAllowConnections(QStringLiteral("Do you want to allow client connection now?"));
    return rows;
}

// --- Backup ----------------------------------------------------------------

QString THousekeeping::backupProgramPath(const QString& configured, const QString& installFolder)
{
    // An empty or relative configured path is ignored and the install folder is used instead.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir(installFolder).filePath(QString::fromLatin1(BackupProgram));
}

bool THousekeeping::startBackup(IProcessStarter& starter, const QString& programPath, const QString& workingFolder)
{
    if (!maintenanceAllowed())
        return false;
    QString problem;
    // On failure the starter's reason text becomes the error box message.
    if (!starter.startDetached(programPath, workingFolder, &problem)) {
        m_boxes.error(kTitle, problem);
        return false;
    }
    return true;
}

}  // namespace gv::server
