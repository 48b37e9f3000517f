#pragma once

#include "link/server/ClientManager.h"

#include <QAbstractTableModel>

namespace gv::link {

// The server window's client grid: 3 slots x 8 columns, refreshed from the
// manager's timer rows. Lives on the thread of the view; feed it with setRows
// on that thread (queue the call from the timer thread).
class ClientGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::array<int, 8> ColumnWidths{50, 150, 90, 80, 130, 130, 60, 60};

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(const GridRows& rows);
    // Header texts pass through the translator when one is set.
    void setTranslator(std::function<QString(const QString&)> tr);

private:
    GridRows m_rows{};
    std::function<QString(const QString&)> m_tr;
};

}  // namespace gv::link
