#pragma once

#include "common/Dbf.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>

namespace gv::backup::ui {

// A read-only grid over a dBASE file: rows are read when the grid paints
// them, so a backup of a million rows opens at once. Rows marked deleted are
// shown with their flag in the header.
class DbfFileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbfFileModel(QObject* parent = nullptr);
    ~DbfFileModel() override;

    // Throws dbf::DbfError for a file that cannot be read.
    void open(const QString& path);
    void close();
    QString path() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::unique_ptr<dbf::Table> m_table;
    mutable std::optional<std::pair<int, dbf::Row>> m_cache;
};

}  // namespace gv::backup::ui
