/*
 * Two dialogs over the attendance rebuild: one edits the daily auto-rebuild time kept by
 * AutoRebuildSchedule, and the other watches a rebuild through RebuildProgress. Each polls its
 * source with its own QTimer, every second and every 250 ms, and redraws only what changed.
 * Cancelling a rebuild goes through the Cancel callback handed in, after the operator confirms.
 * The open functions show a notice instead of a window when their source pointer is null.
 */
#include "server/ui/RebuildWindows.h"

#include "attendance/rebuild/AutoRebuildSchedule.h"
#include "common/MessageBoxes.h"
#include "server/ServerInterfaces.h"
#include "common/widgets/UiBits.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gv::ui {

AutoRebuildWindow::AutoRebuildWindow(attendance::rebuild::AutoRebuildSchedule& schedule, QString userName,
                                     IMessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_schedule(schedule), m_user(std::move(userName)), m_boxes(boxes), m_hour(new QSpinBox(this)),
      m_minute(new QSpinBox(this)), m_status(new QLabel(this)), m_memo(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Auto Rebuild"));
    m_hour->setRange(0, 23);
    m_minute->setRange(0, 59);
    // The spin boxes start at the schedule's stored time, already limited to 0..23 and 0..59 by
    // the ranges set just above.
    m_hour->setValue(schedule.hour());
    m_minute->setValue(schedule.minute());
    m_status->setProperty("tag", 99);
    m_memo->setProperty("tag", 99);
    m_memo->setReadOnly(true);
    m_memo->setStyleSheet(QStringLiteral("QPlainTextEdit { color: lime; background: black; }"));
    auto* onAuto = new QCheckBox(QStringLiteral("On Auto Rebuild"), this);
    onAuto->setChecked(true);
    // A click on the check box saves the current hour and minute, the same as "&Save".
    connect(onAuto, &QCheckBox::clicked, this, [this] { save(); });
    auto* time = new QHBoxLayout;
    time->addWidget(new QLabel(QStringLiteral("Rebuild Schedule"), this));
    time->addWidget(m_hour);
    time->addWidget(new QLabel(QStringLiteral("hh"), this));
    time->addWidget(m_minute);
    time->addWidget(new QLabel(QStringLiteral("mm"), this));
    time->addWidget(onAuto);
    auto* buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("&Save"), [this] { save(); });
    addButton(buttons, QStringLiteral("&Abort"), [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(time);
    layout->addWidget(m_status);
    layout->addWidget(m_memo);
    layout->addWidget(buttons);
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
    // Polls each second so that the status label and the memo follow the schedule while the dialog
    // is open.
    m_timer.start(1000);
    refresh();
}

bool AutoRebuildWindow::save()
{
    // A failed save returns false with no message and leaves the status label as it was.
    if (!m_schedule.save(m_hour->value(), m_minute->value(), m_user))
        return false;
    // The notice is shown before refresh, so the new label appears once the box is closed.
    m_boxes.notice(QStringLiteral("Gardova"), QStringLiteral("Auto-Rebuild is scheduled to run."));
    refresh();
    return true;
}

void AutoRebuildWindow::refresh()
{
    m_status->setText(m_schedule.label());
    const QString memo = m_schedule.memo().join(u'\n');
    // Replaces the memo's text only when it differs, because setPlainText would otherwise reset
    // the cursor and scroll position every second.
    if (m_memo->toPlainText() != memo)
        m_memo->setPlainText(memo);
}

RebuildProgressWindow::RebuildProgressWindow(attendance::rebuild::RebuildProgress& progress, Cancel cancel,
                                             QString userName, IMessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_progress(progress), m_cancel(std::move(cancel)), m_user(std::move(userName)), m_boxes(boxes)
{
    setWindowTitle(QStringLiteral("Rebuild Time Attendance Transaction"));
    auto* layout = new QVBoxLayout(this);
    // Creates one sunken label per progress panel, as many as RebuildProgress::PanelCount.
    for (auto& p : m_panels) {
        p = new QLabel(this);
        p->setProperty("tag", 99);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setMinimumWidth(380);
        layout->addWidget(p);
    }
    auto* buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("&OK"), [this] { accept(); });
    auto* cancelButton = addButton(buttons, QStringLiteral("&Cancel"), [this] { cancelJob(); });
    // Without a cancel callback the "&Cancel" button stays disabled.
    cancelButton->setEnabled(bool(m_cancel));
    layout->addWidget(buttons);
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
    m_timer.start(250);
    refresh();
}

void RebuildProgressWindow::refresh()
{
    // The version changes only when the panels change, so most 250 ms ticks return here without
    // touching the labels.
    const std::uint64_t v = m_progress.version();
    if (v == m_version)
        return;
    m_version = v;
    const auto panels = m_progress.snapshot();
    for (std::size_t i = 0; i < panels.size(); ++i)
        m_panels[i]->setText(panels[i]);
}

bool RebuildProgressWindow::cancelJob()
{
    // With no callback, or when the operator answers no, the dialog stays open and the job keeps
    // running.
    if (!m_cancel || !m_boxes.ask(QString::fromLatin1(server::kServerTitle), QStringLiteral("Confirm to cancel process?")))
        return false;
    // The window closes whatever the callback returns, and its result is passed back to the
    // caller.
    const bool cancelled = m_cancel(m_user);
    hide();
    reject();
    return cancelled;
}

void openAutoRebuildWindow(attendance::rebuild::AutoRebuildSchedule* schedule, const QString& userName,
                           const WindowContext& ui, QWidget* parent)
{
    // A null schedule means auto-rebuild is not set up, so only a notice is shown.
    if (!schedule) {
        ui.notice(QStringLiteral("Auto-Rebuild is not available."));
        return;
    }
    AutoRebuildWindow w(*schedule, userName, ui.boxes(), parent);
    ui.exec(w);
}

void openRebuildProgressWindow(attendance::rebuild::RebuildProgress* progress, RebuildProgressWindow::Cancel cancel,
                               const QString& userName, const WindowContext& ui, QWidget* parent)
{
    if (!progress) {
        ui.notice(QStringLiteral("Auto-Rebuild is not available."));
        return;
    }
    RebuildProgressWindow w(*progress, std::move(cancel), userName, ui.boxes(), parent);
    ui.exec(w);
}

}  // namespace gv::ui
