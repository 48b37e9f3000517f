#pragma once

#include "common/widgets/WindowContext.h"
#include "server/housekeeping/DuplicateCards.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;

namespace gv {
class IMessageBoxes;
}
namespace gv::db {
class Database;
}
namespace gv::core {
class TServerCore;
}

namespace gv::ui {

// The lines the "Reload Card User List" window shows for a check's outcome.
QStringList duplicateCheckLines(const server::DuplicateCheckResult& result);

// "Reload Card User List": runs the duplicate card check, shows what it
// found and deleted, and closes itself CloseDelayMs later.
class DuplicateCardsWindow : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<server::DuplicateCheckResult()>;
    static constexpr int CloseDelayMs = 500;

    DuplicateCardsWindow(Check check, IMessageBoxes& boxes, QWidget* parent = nullptr);

    // The check; a database error is shown in the error box. The window
    // closes itself afterwards either way.
    server::DuplicateCheckResult run();
    QStringList lines() const;

private:
    Check m_check;
    IMessageBoxes& m_boxes;
    QListWidget* m_lines;
};

// Opens the window modally on the database; the check starts once it shows.
void openDuplicateCardsWindow(db::Database& db, const WindowContext& ui, QWidget* parent = nullptr);

// Makes the core run its duplicate card checks in that window.
void useDuplicateCardsWindow(core::TServerCore& core, const WindowContext& ui);

}  // namespace gv::ui
