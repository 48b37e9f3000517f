/*
 * Declares the auto-rebuild schedule dialog, the rebuild progress dialog and the functions that
 * open each of them modally through a WindowContext. Both dialogs keep references to their source
 * object and their message boxes, and each owns a QTimer that polls the source. The source must
 * therefore outlive the dialog.
 */
#pragma once

#include "attendance/rebuild/RebuildProgress.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace gv {
class IMessageBoxes;
}
namespace gv::attendance::rebuild {
class AutoRebuildSchedule;
}

namespace gv::ui {

// "Auto Rebuild": the daily rebuild time, the time left and the message memo.
class AutoRebuildWindow : public QDialog {
    Q_OBJECT
public:
    AutoRebuildWindow(attendance::rebuild::AutoRebuildSchedule& schedule, QString userName, IMessageBoxes& boxes,
                      QWidget* parent = nullptr);
    QSpinBox* hourBox() const { return m_hour; }
    QSpinBox* minuteBox() const { return m_minute; }
    QLabel* statusLabel() const { return m_status; }
    bool save();
    void refresh();

private:
    attendance::rebuild::AutoRebuildSchedule& m_schedule;
    QString m_user;
    IMessageBoxes& m_boxes;
    QSpinBox* m_hour;
    QSpinBox* m_minute;
    QLabel* m_status;
    QPlainTextEdit* m_memo;
    // A member timer stops with the dialog, so polling ends when the dialog is destroyed.
    QTimer m_timer;
};

// The rebuild window: the worker's five progress panels, "&OK" and "&Cancel".
class RebuildProgressWindow : public QDialog {
    Q_OBJECT
public:
    using Cancel = std::function<bool(const QString& userName)>;

    RebuildProgressWindow(attendance::rebuild::RebuildProgress& progress, Cancel cancel, QString userName,
                          IMessageBoxes& boxes, QWidget* parent = nullptr);
    // Panels are numbered from 1: panel(1) is m_panels[0], so n must lie in 1..PanelCount.
    QLabel* panel(int n) const { return m_panels[std::size_t(n - 1)]; }
    void refresh();
    // "&Cancel": after "Confirm to cancel process?" the running job is aborted and the window hides.
    bool cancelJob();

private:
    attendance::rebuild::RebuildProgress& m_progress;
    // May be empty, in which case the "&Cancel" button is disabled and cancelJob returns false.
    Cancel m_cancel;
    // Passed to the cancel callback and to the schedule's save as the operator's name.
    QString m_user;
    IMessageBoxes& m_boxes;
    // Each slot is filled with a label in the constructor, in the order the panels appear.
    std::array<QLabel*, attendance::rebuild::RebuildProgress::PanelCount> m_panels{};
    // All bits set, so the first refresh sees a version different from this one and draws the
    // panels.
    std::uint64_t m_version = ~std::uint64_t(0);
    QTimer m_timer;
};

void openAutoRebuildWindow(attendance::rebuild::AutoRebuildSchedule* schedule, const QString& userName,
                           const WindowContext& ui, QWidget* parent);
void openRebuildProgressWindow(attendance::rebuild::RebuildProgress* progress, RebuildProgressWindow::Cancel cancel,
                               const QString& userName, const WindowContext& ui, QWidget* parent);

}  // namespace gv::ui
