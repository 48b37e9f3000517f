/*
 * Read-only Qt table model over one dbf::Table. open() swaps the table inside a model reset.
 * data() reads records on demand and keeps the last one read. headerData shows field names across
 * the top and record numbers down the side, marking deleted records with "*". A closed model has
 * no rows or columns and an empty path.
 */
#include "backup/widgets/DbfFileModel.h"

namespace gv::backup::ui {

DbfFileModel::DbfFileModel(QObject* parent) : QAbstractTableModel(parent) {}

DbfFileModel::~DbfFileModel() = default;

void DbfFileModel::open(const QString& path)
{
    // The file is opened before the reset begins, so if open() throws, the model keeps its
    // previous file and no reset is left unfinished.
    auto table = std::make_unique<dbf::Table>(dbf::Table::open(path));
    beginResetModel();
    m_table = std::move(table);
    m_cache.reset();
    endResetModel();
}

void DbfFileModel::close()
{
    beginResetModel();
    m_table.reset();
    m_cache.reset();
    endResetModel();
}

QString DbfFileModel::path() const
{
    return m_table ? m_table->path() : QString();
}

int DbfFileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : static_cast<int>(m_table->recordCount());
}

int DbfFileModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : static_cast<int>(m_table->fields().size());
}

QVariant DbfFileModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_table || !index.isValid())
        return {};
    // The cache holds one record, so consecutive requests for cells of the same row read the file
    // only once.
    if (!m_cache || m_cache->first != index.row())
        m_cache.emplace(index.row(), m_table->read(static_cast<std::uint32_t>(index.row())));
    // QList::value returns an empty QVariant for a column index outside the record.
    return m_cache->second.values.value(index.column());
}

QVariant DbfFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return {};
    if (orientation == Qt::Horizontal)
        return m_table->fields()[static_cast<size_t>(section)].name;
    return m_table->isDeleted(static_cast<std::uint32_t>(section)) ? QStringLiteral("*") : QString::number(section + 1);
}

}  // namespace gv::backup::ui
