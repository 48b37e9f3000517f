/*
 * Shows a window of a table's rows in index order, read a page at a time through the table's
 * paging calls. The constructor maps each model column to a table column or a calculation, then
 * reload reads the first page; fetchMore appends and fetchBefore prepends a page, while find and
 * refreshAt restart the window around a row. m_atStart and m_atEnd record whether unread rows lie
 * beyond either edge.
 */
#include "common/widgets/TableModel.h"

#include "common/db/DbError.h"

#include <algorithm>

namespace gv::ui {

TableModel::TableModel(db::Table& table, std::vector<ModelColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
    const db::TableDef& def = m_table.definition();
    for (const ModelColumn& c : m_columns) {
        // Calculated columns get -1 so cell calls their function instead of reading the row.
        const int i = c.calculate ? -1 : def.columnIndex(c.name);
        if (!c.calculate && i < 0)
            throw db::DbError(QStringLiteral("Table %1 has no column %2").arg(def.name, c.name));
        m_tableColumn.push_back(i);
    }
    reload();
}

int TableModel::columnWidth(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return 0;
    const ModelColumn& c = m_columns[std::size_t(column)];
    if (c.width > 0)
        return c.width;
    const int i = m_tableColumn[std::size_t(column)];
    const int captionWidth = int((c.caption.isEmpty() ? c.name : c.caption).size());
    // Width order: the column's own width, else the schema's width (at least 1), else for a
    // calculated column its caption or name length, so "Total" gives 5.
    return i < 0 ? captionWidth : std::max(m_table.definition().columns[std::size_t(i)].width, 1);
}

void TableModel::resetTo(std::vector<db::Table::PageRow> rows, bool atStart)
{
    m_inserting = true;
    beginResetModel();
    // A page shorter than the page size means the table ended: 12 rows with page size 40 sets
    // m_atEnd.
    m_atEnd = int(rows.size()) < m_pageSize;
    m_rows = std::move(rows);
    m_atStart = atStart;
    endResetModel();
    m_inserting = false;
}

void TableModel::reload()
{
    // The table's index may have changed since the last reload.
    m_keyColumns.clear();
    for (const QString& k : m_table.keyColumns())
        m_keyColumns.push_back(m_table.definition().columnIndex(k));
    resetTo(m_table.pageAfter(nullptr, m_pageSize), true);
}

int TableModel::find(const QStringList& keyValues)
{
    // One row: the rows after it come as the grid asks for them (fetchMore).
    std::vector<db::Table::PageRow> page = m_table.pageFrom(keyValues, 1);
    if (page.empty()) {
        // Past the last row: the last row, and the rows before it.
        if (m_atEnd && !m_rows.empty())
            return int(m_rows.size()) - 1;
        std::vector<db::Table::PageRow> tail = m_table.pageBefore(nullptr, m_pageSize);
        if (tail.empty()) {
            resetTo({}, true);
            return -1;
        }
        // A tail shorter than a page holds the whole table, so nothing lies before it.
        const bool whole = int(tail.size()) < m_pageSize;
        resetTo(std::move(tail), whole);
        m_atEnd = true;
        return int(m_rows.size()) - 1;
    }
    // A row already in the window is returned in place, keeping the loaded rows.
    const int loaded = rowOfId(page.front().id);
    if (loaded >= 0)
        return loaded;
    // Otherwise the window restarts at the found row, with unread rows possible on both sides.
    resetTo(std::move(page), false);
    m_atEnd = false;
    return 0;
}

int TableModel::refreshAt(qint64 id, const QStringList& keyValues)
{
    reload();
    const int loaded = rowOfId(id);
    if (loaded >= 0 || m_rows.empty())
        return loaded;
    // Without a key there is nothing to search by, so the first row is chosen.
    if (keyValues.isEmpty())
        return 0;
    const int nearest = find(keyValues);
    // find may have loaded the row itself; when its key changed, the nearest row at or after the
    // old key is used.
    const int exact = rowOfId(id);
    return exact >= 0 ? exact : nearest;
}

int TableModel::refresh(int keepRow)
{
    // An index outside the loaded rows has no row to keep, so the window restarts at the top.
    if (keepRow < 0 || keepRow >= int(m_rows.size())) {
        reload();
        return m_rows.empty() ? -1 : 0;
    }
    return refreshAt(rowId(keepRow), keyValues(keepRow));
}

int TableModel::fetchBefore()
{
    // Nothing is read at the top edge, with no rows, or while a reset or insert is under way.
    if (m_atStart || m_rows.empty() || m_inserting)
        return 0;
    std::vector<db::Table::PageRow> page = m_table.pageBefore(&m_rows.front(), m_pageSize);
    // A short page marks the start, so canFetchBefore turns false.
    if (int(page.size()) < m_pageSize)
        m_atStart = true;
    if (page.empty())
        return 0;
    const int n = int(page.size());
    m_inserting = true;
    // Rows go in at the top, so existing model rows shift down by n; the caller gets n to move its
    // position.
    beginInsertRows({}, 0, n - 1);
    m_rows.insert(m_rows.begin(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
    m_inserting = false;
    return n;
}

qint64 TableModel::rowId(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].id : 0;
}

int TableModel::rowOfId(qint64 id) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [id](const auto& r) { return r.id == id; });
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

QStringList TableModel::keyValues(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    QStringList out;
    for (int k : m_keyColumns)
        out << m_rows[std::size_t(row)].values.value(k);
    return out;
}

QString TableModel::cell(const db::Table::PageRow& row, int column) const
{
    const int i = m_tableColumn[std::size_t(column)];
    if (i >= 0)
        return row.values.value(i);
    // A calculated column gets a view of the row and the definition, built for this call only.
    return m_columns[std::size_t(column)].calculate(TableModelRow(m_table.definition(), row));
}

QString TableModel::text(int row, const QString& column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].name.compare(column, Qt::CaseInsensitive) == 0)
            return cell(m_rows[std::size_t(row)], int(c));
    // A name that is no model column falls back to the table's column; an unknown name gives index
    // -1 and so an empty string.
    return m_rows[std::size_t(row)].values.value(m_table.definition().columnIndex(column));
}

std::map<QString, QString> TableModel::rowTexts(int row) const
{
    std::map<QString, QString> out;
    if (row < 0 || row >= int(m_rows.size()))
        return out;
    const db::TableDef& def = m_table.definition();
    for (std::size_t i = 0; i < def.columns.size(); ++i)
        if (def.columns[i].kind == db::ColumnKind::Char)
            out[def.columns[i].name] = m_rows[std::size_t(row)].values.value(int(i));
    return out;
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return cell(m_rows[std::size_t(index.row())], index.column());
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= int(m_columns.size()))
        return {};
    const ModelColumn& c = m_columns[std::size_t(section)];
    const QString h = c.caption.isEmpty() ? c.name : c.caption;
    return m_tr ? m_tr(h) : h;
}

bool TableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void TableModel::fetchMore(const QModelIndex& parent)
{
    // A view may ask for more while rows are going in; m_inserting makes that call do nothing.
    if (parent.isValid() || m_atEnd || m_inserting)
        return;
    std::vector<db::Table::PageRow> page =
        m_table.pageAfter(m_rows.empty() ? nullptr : &m_rows.back(), m_pageSize);
    if (int(page.size()) < m_pageSize)
        m_atEnd = true;
    if (page.empty())
        return;
    const int first = int(m_rows.size());
    m_inserting = true;
    beginInsertRows({}, first, first + int(page.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
    m_inserting = false;
}

}  // namespace gv::ui
