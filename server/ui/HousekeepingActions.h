#pragma once

#include "common/ExceptionGuard.h"
#include "server/housekeeping/Housekeeping.h"
#include "server/ui/ServerWindowParts.h"

#include <QObject>

#include <memory>

class QWidget;

namespace gv {
class IMessageBoxes;
}
namespace gv::core {
class TServerCore;
}

namespace gv::ui {

class ProgressLinesWindow;

// The server's maintenance menu items: each opens its dialog and hands the
// operator's choice to THousekeeping (or the software setting and SQL
// script logic). The last progress window stays open for a look.
class HousekeepingActions : public QObject {
    Q_OBJECT
public:
    HousekeepingActions(core::TServerCore& core, IMessageBoxes& boxes, const ServerWindowParts& parts,
                        QWidget* window);
    ~HousekeepingActions() override;

    server::THousekeeping& logic() { return *m_hk; }
    ProgressLinesWindow* lastProgress() const { return m_progress.get(); }

    void toggleRestriction();
    int purgeTransactions();
    int purgeAttendance();
    int eraseAttendance();
    bool backup();
    void softwareSetting();
    void sqlScript();

Q_SIGNALS:
    void restrictionChanged(bool restricted);

private:
    ProgressLinesWindow& progressWindow(const QString& title);
    const server::IRebuildStatus& rebuildStatus() const;

    core::TServerCore& m_core;
    IMessageBoxes& m_boxes;
    const ServerWindowParts& m_parts;
    QWidget* m_window;
    std::unique_ptr<server::THousekeeping> m_hk;
    std::unique_ptr<ProgressLinesWindow> m_progress;
    // A database error of an action shows the error box; the server goes on.
    ExceptionGuard m_errors;
};

}  // namespace gv::ui
