/*
 * Small builders for dialogs: a read-only grid that selects one whole row at a time, extra action
 * buttons that run a callback, and an OK/Cancel row bound to a dialog's accept and reject. Each
 * returns the new widget, placed under the parent, box or dialog it was given.
 */
#include "common/widgets/UiBits.h"

#include <QDialog>
#include <QHeaderView>

namespace gv::ui {

QTableView* makeGrid(QAbstractItemModel* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    // Rows are a fixed 20 pixels high, and the last column stretches to fill the width.
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QPushButton* addButton(QDialogButtonBox* box, const QString& text, std::function<void()> fn)
{
    auto* b = box->addButton(text, QDialogButtonBox::ActionRole);
    // The button is not auto-default, so Enter in the dialog does not press it when it has focus.
    b->setAutoDefault(false);
    // The box is the connection's context, so the callback stops running once the box is
    // destroyed; fn is moved into the lambda, which keeps it alive.
    QObject::connect(b, &QPushButton::clicked, box, [fn = std::move(fn)] { fn(); });
    return b;
}

QDialogButtonBox* okCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace gv::ui
