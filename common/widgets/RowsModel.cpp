/*
 * Holds rows of text and optional per-row colours for a read-only grid; each setter resets the
 * whole model, so views reread everything after it.
 */
#include "common/widgets/RowsModel.h"

namespace gv::ui {

RowsModel::RowsModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), m_headers(std::move(headers))
{
}

void RowsModel::setHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

void RowsModel::setRows(std::vector<QStringList> rows, std::vector<QColor> colours)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_colours = std::move(colours);
    endResetModel();
}

QString RowsModel::cell(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    // QStringList::value gives an empty string past the row's end, so short rows show blank cells.
    return m_rows[std::size_t(row)].value(column);
}

int RowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    // A row is coloured only when the colour list reaches it and its colour is valid; otherwise
    // the view's default applies.
    if (role == Qt::ForegroundRole && std::size_t(index.row()) < m_colours.size() &&
        m_colours[std::size_t(index.row())].isValid())
        return m_colours[std::size_t(index.row())];
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString h = m_headers.value(section);
    return m_tr ? m_tr(h) : h;
}

}  // namespace gv::ui
