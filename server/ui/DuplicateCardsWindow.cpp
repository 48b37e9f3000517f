/*
 * Shows the result of a duplicate card number check in a modal list window.
 * openDuplicateCardsWindow builds the window around a check on the given database and queues run()
 * to fire once ui.exec starts the dialog's event loop. run fills the list with the result lines or
 * the database error, then closes the window after CloseDelayMs. useDuplicateCardsWindow installs
 * this as the core's duplicate check.
 */
#include "server/ui/DuplicateCardsWindow.h"

#include "common/MessageBoxes.h"
#include "common/db/DbError.h"
#include "server/ServerInterfaces.h"
#include "server/core/ServerCore.h"

#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace gv::ui {

QStringList duplicateCheckLines(const server::DuplicateCheckResult& result)
{
    // No duplicates gives a single line. Otherwise there is one line per card plus the deleted-row
    // count, so two cards give three lines.
    if (result.duplicated.isEmpty())
        return {QStringLiteral("No duplicated card number found.")};
    QStringList lines;
    for (const QString& card : result.duplicated)
        lines << QStringLiteral("Duplicated card number : %1").arg(card);
    lines << QStringLiteral("Card user rows deleted : %1").arg(result.deleted);
    return lines;
}

DuplicateCardsWindow::DuplicateCardsWindow(Check check, IMessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_check(std::move(check)), m_boxes(boxes), m_lines(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Reload Card User List"));
    m_lines->setProperty("tag", 99);  // card numbers, not captions
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Checking the card user list for duplicated card numbers"), this));
    layout->addWidget(m_lines);
    resize(420, 220);
}

server::DuplicateCheckResult DuplicateCardsWindow::run()
{
    server::DuplicateCheckResult result;
    try {
        result = m_check();
        m_lines->addItems(duplicateCheckLines(result));
    } catch (const db::DbError& e) {
        m_lines->addItem(e.message());
        m_boxes.error(QString::fromLatin1(server::kServerTitle), e.message());
    }
    // The close is queued on both the success and the error path.
    QTimer::singleShot(CloseDelayMs, this, &QDialog::accept);
    return result;
}

QStringList DuplicateCardsWindow::lines() const
{
    QStringList out;
    for (int i = 0; i < m_lines->count(); ++i)
        out << m_lines->item(i)->text();
    return out;
}

void openDuplicateCardsWindow(db::Database& db, const WindowContext& ui, QWidget* parent)
{
    IMessageBoxes& boxes = ui.boxes();
    // The lambda holds db and boxes by reference, which works because w lives only inside this
    // function.
    DuplicateCardsWindow w([&db, &boxes] { return server::checkDuplicateCards(db, boxes); }, boxes, parent);
    QTimer::singleShot(0, &w, [&w] { w.run(); });
    ui.exec(w);
}

void useDuplicateCardsWindow(core::TServerCore& core, const WindowContext& ui)
{
    // ui is captured by copy, so the stored callback keeps its own WindowContext.
    core.setDuplicateCheck([ui](db::Database& db) { openDuplicateCardsWindow(db, ui); });
}

}  // namespace gv::ui
