/*
 * Presents the slot table as a read-only Qt table, with one row per slot and eight text columns
 * taken from the last GridRows given to setRows. Header texts pass through a translator when one
 * is set. setRows replaces the whole snapshot and signals one change over every cell, while
 * setTranslator signals only a change of the headers.
 */
#include "link/server/ClientGridModel.h"

namespace gv::link {

namespace {
const char* const Headers[8] = {"Slot No",         "User Name",       "Computer", "IP Address",
                                "Connected Since", "Logged On Since", "Time Out", "Secured"};
}

int ClientGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : SlotCount;
}

int ClientGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant ClientGridModel::data(const QModelIndex& index, int role) const
{
    // Only display text is served; an invalid index or an out-of-range row or column gives an
    // empty QVariant instead of reading past the arrays.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= SlotCount || index.column() >= 8)
        return {};
    return m_rows[std::size_t(index.row())][std::size_t(index.column())];
}

QVariant ClientGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 8)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString h = QString::fromLatin1(Headers[section]);
    // Without a translator the header text is returned as it stands.
    return m_tr ? m_tr(h) : h;
}

void ClientGridModel::setRows(const GridRows& rows)
{
    // An identical snapshot emits nothing, so repeated refreshes of an unchanged grid cause no
    // repaint.
    if (rows == m_rows)
        return;
    m_rows = rows;
    Q_EMIT dataChanged(index(0, 0), index(SlotCount - 1, 7));
}

void ClientGridModel::setTranslator(std::function<QString(const QString&)> tr)
{
    m_tr = std::move(tr);
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 7);
}

}  // namespace gv::link
