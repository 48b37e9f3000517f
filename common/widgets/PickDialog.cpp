/*
 * Builds the picker: it owns a TableModel over the given table and columns, shows it in a grid,
 * and a double-click accepts the dialog. The first row starts selected, positionOn moves to a
 * key's row, and chosen reads a column of the selected row after OK.
 */
#include "common/widgets/PickDialog.h"

#include "common/widgets/UiBits.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::ui {

PickDialog::PickDialog(const QString& caption, db::Table& table, std::vector<ModelColumn> columns, QWidget* parent)
    : QDialog(parent), m_model(std::make_unique<TableModel>(table, std::move(columns))),
      m_grid(makeGrid(m_model.get(), this))
{
    setWindowTitle(caption);
    // With rows present, OK without a click chooses the first row.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
    connect(m_grid, &QTableView::doubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(okCancelButtons(this));
    resize(560, 360);
}

PickDialog::~PickDialog() = default;

void PickDialog::positionOn(const QStringList& keyValues)
{
    const int row = m_model->find(keyValues);
    // A key that finds no row (-1) leaves the selection as it was.
    if (row >= 0)
        m_grid->selectRow(row);
}

int PickDialog::currentRow() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // The selected row comes first; the grid's current index is used when nothing is selected.
    const QModelIndex i = rows.isEmpty() ? m_grid->currentIndex() : rows.front();
    return i.isValid() ? i.row() : -1;
}

QString PickDialog::chosen(const QString& column) const
{
    const int row = currentRow();
    return row >= 0 ? m_model->text(row, column).trimmed() : QString();
}

}  // namespace gv::ui
