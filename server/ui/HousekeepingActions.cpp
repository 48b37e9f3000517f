/*
 * Connects the server's maintenance menu to THousekeeping. Each action asks for its input through
 * a dialog run by the parts' dialog runner and calls the matching housekeeping method. Progress
 * lines go to a ProgressLinesWindow that is created when the first line arrives. The two
 * attendance actions run inside m_errors, whose exception report shows an error box so the server
 * keeps running. Changes to the restriction are passed on through the restrictionChanged signal.
 */
#include "server/ui/HousekeepingActions.h"

#include "common/MessageBoxes.h"
#include "common/db/DbError.h"
#include "language/TTSLEngine.h"
#include "server/settings/SoftwareSetting.h"
#include "server/core/ServerCore.h"
#include "server/ui/HousekeepingDialogs.h"
#include "server/ui/ServerLogin.h"

#include <QCoreApplication>
#include <QApplication>

namespace gv::ui {
namespace {

// Copies the dialog's chosen start and end into the housekeeping range type.
server::DateRange chosen(const DateRangeDialog& d)
{
    return {d.range().start, d.range().end};
}

}  // namespace

HousekeepingActions::HousekeepingActions(core::TServerCore& core, IMessageBoxes& boxes,
                                         const ServerWindowParts& parts, QWidget* window)
    : QObject(window), m_core(core), m_boxes(boxes), m_parts(parts), m_window(window),
      m_hk(std::make_unique<server::THousekeeping>(
          boxes, core.transactionLog(), core.clients(), parts.clock ? *parts.clock : SystemClock::instance(),
          [&core] { return core.session().currentOperator().userId; }))
{
    // The housekeeping gets a translator only when the parts carry a language.
    if (parts.language)
        m_hk->setTranslator(parts.language->translator());
    // Exceptions caught by m_errors are reported in an error box titled with the server title.
    m_errors.setExceptionReport(errorBoxReport(boxes, QString::fromLatin1(server::kServerTitle)));
}

HousekeepingActions::~HousekeepingActions() = default;

const server::IRebuildStatus& HousekeepingActions::rebuildStatus() const
{
    // The parts may carry their own rebuild status; otherwise the core's is used.
    return m_parts.rebuildStatus ? *m_parts.rebuildStatus : m_core.rebuildStatus();
}

ProgressLinesWindow& HousekeepingActions::progressWindow(const QString& title)
{
    // Each call replaces and destroys the previous progress window, so only the last one stays
    // open. It is shown without being modal.
    m_progress = std::make_unique<ProgressLinesWindow>(title, m_window);
    m_progress->show();
    return *m_progress;
}

void HousekeepingActions::toggleRestriction()
{
    m_hk->toggleRestriction();
    Q_EMIT restrictionChanged(m_hk->restricted());
}

int HousekeepingActions::purgeTransactions()
{
    const server::DateRange preset = m_hk->purgeDefaultRange();
    DateRangeDialog d(QStringLiteral("Purge Daily Transaction Records"), {preset.start, preset.end}, m_window);
    // Reopens the same dialog, with the operator's choice kept, until purgeRangeValid accepts the
    // range. Only Cancel leaves early, and it returns -1.
    do {
        if (dialogRunner(m_parts).run(d) != QDialog::Accepted)
            return -1;
    } while (!m_hk->purgeRangeValid(chosen(d)));
    // The progress window opens only when the first line arrives, so a purge that reports nothing
    // opens no window.
    ProgressLinesWindow* shown = nullptr;
    const int n = m_hk->purgeTransactionFiles(m_core.logFolder(), chosen(d), [&](const QString& line) {
        if (!shown)
            shown = &progressWindow(QStringLiteral("Erase Transaction Files"));
        shown->addLine(line);
        // Lets paint and timer events through so the progress window redraws during the purge,
        // while user input stays blocked.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    return n;
}

int HousekeepingActions::purgeAttendance()
{
    db::Database* db = m_core.session().database();
    // With no open database the result is -1, the same as a cancel.
    if (!db)
        return -1;
    // The purge may change the restriction. The state before the purge is kept so that
    // restrictionChanged is emitted only on an actual change.
    const bool restrictedBefore = m_hk->restricted();
    ProgressLinesWindow* shown = nullptr;
    int n = -1;
    // If purgeDailyAttendance throws, n is never assigned and stays -1, while m_errors shows the
    // error.
    m_errors.deliverGuarded([&] {
        n = m_hk->purgeDailyAttendance(*db, rebuildStatus(), [&](const QString& line) {
            if (!shown)
                shown = &progressWindow(QStringLiteral("Deleting Time Attendance Data"));
            shown->addLine(line);
        });
        return true;
    });
    if (m_hk->restricted() != restrictedBefore)
        Q_EMIT restrictionChanged(m_hk->restricted());
    return n;
}

int HousekeepingActions::eraseAttendance()
{
    db::Database* db = m_core.session().database();
    // Erasing needs both an open database and maintenanceAllowed. If either is missing, -1 is
    // returned before any dialog shows.
    if (!db || !m_hk->maintenanceAllowed())
        return -1;
    const server::DateRange preset = m_hk->eraseAttendanceDefaultRange();
    DateRangeDialog d(QStringLiteral("Erase Attendance Records"), {preset.start, preset.end}, m_window);
    if (dialogRunner(m_parts).run(d) != QDialog::Accepted)
        return -1;
    int n = -1;
    ProgressLinesWindow* shown = nullptr;
    m_errors.deliverGuarded([&] {
        n = m_hk->eraseAttendance(*db, chosen(d), [&](const QString& line) {
            if (!shown)
                shown = &progressWindow(QStringLiteral("Erase Time Attendance"));
            shown->addLine(line);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        return true;
    });
    // Unlike purgeAttendance, this emits on every run that got past the dialog, whether or not the
    // restriction changed.
    Q_EMIT restrictionChanged(m_hk->restricted());
    return n;
}

bool HousekeepingActions::backup()
{
    // The backup program's path is resolved from the config setting against the application
    // folder.
    const QString program = server::THousekeeping::backupProgramPath(m_core.config().backupProgram,
                                                                     QCoreApplication::applicationDirPath());
    return m_hk->startBackup(*m_parts.processStarter, program, m_core.config().programFolder);
}

void HousekeepingActions::softwareSetting()
{
    db::Database* db = m_core.session().database();
    if (!db)
        return;
    SoftwareSettingWindow w(*db, m_boxes, dialogRunner(m_parts), m_window);
    // The export time takes effect at once; switching the export on or off
    // waits for the next start.
    w.setOnSaved([this](const server::SoftwareSetting& s) { m_core.setExportTime(s.exportTime); });
    dialogRunner(m_parts).run(w);
    // The beeper mode takes effect when the window closes.
    try {
        // The beep mode is read back from the database after the window closes, rather than from
        // any saved setting, so it matches whatever the parameter row now holds.
        m_core.beeper().setMode(server::loadSoftwareSetting(*db).beepMode);
    } catch (const db::DbError& e) {
        m_boxes.error(QString::fromLatin1(server::kServerTitle), e.message());
    }
}

void HousekeepingActions::sqlScript()
{
    // openSqlScript gets a prompt that opens the password dialog. When it returns false, no window
    // opens.
    if (!m_core.session().openSqlScript(passwordDialogPrompt(dialogRunner(m_parts), m_window)))
        return;
    // The database is read again after the password step, and the window opens only if one is set.
    if (db::Database* db = m_core.session().database()) {
        SqlScriptWindow w(*db, m_boxes, m_window);
        dialogRunner(m_parts).run(w);
    }
}

}  // namespace gv::ui
