/*
 * Builds the read-only list window: a top layout for a subclass's own widgets, a grid over a
 * RowsModel the window parents, and a button box that subclasses extend through addAction, all
 * stacked in one vertical layout. Errors and notices go through the window context.
 */
#include "common/widgets/ListWindow.h"

#include "common/widgets/UiBits.h"

#include <QVBoxLayout>

namespace gv::ui {

ListWindow::ListWindow(const QString& caption, const QStringList& headers, const WindowContext& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_model(new RowsModel(headers, this)), m_grid(makeGrid(m_model, this)),
      m_top(new QVBoxLayout), m_buttons(new QDialogButtonBox(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_buttons);
    // Close has the reject role and rejects the dialog; it is kept from becoming the default
    // button, so Enter does not close the window.
    QPushButton* close = m_buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 460);
}

QPushButton* ListWindow::addAction(const QString& text, std::function<void()> fn)
{
    return addButton(m_buttons, text, std::move(fn));
}

QPushButton* ListWindow::button(const QString& text) const
{
    // The match is on the exact text, mnemonic included; null when no button has it.
    for (QAbstractButton* b : m_buttons->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

int ListWindow::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListWindow::error(const QString& text)
{
    m_ui.error(text);
}

void ListWindow::notice(const QString& text)
{
    m_ui.notice(text);
}

}  // namespace gv::ui
