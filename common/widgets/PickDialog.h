#pragma once

#include "common/widgets/TableModel.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QTableView;

namespace gv::ui {

// A picker: a read-only grid over a table in its index order with OK and
// Cancel; a double-click on a row chooses it. The caller positions it on a
// key and reads the chosen row's columns after OK.
class PickDialog : public QDialog {
    Q_OBJECT
public:
    PickDialog(const QString& caption, db::Table& table, std::vector<ModelColumn> columns, QWidget* parent = nullptr);
    ~PickDialog() override;

    QTableView* grid() const { return m_grid; }
    TableModel& model() const { return *m_model; }
    // Makes the row of the key (or the nearest) current.
    void positionOn(const QStringList& keyValues);
    // A column of the current row, trimmed; empty without a row.
    QString chosen(const QString& column) const;
    int currentRow() const;

private:
    std::unique_ptr<TableModel> m_model;
    QTableView* m_grid;
};

}  // namespace gv::ui
