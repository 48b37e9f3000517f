#pragma once

#include "common/db/Table.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace gv::ui {

// A loaded row of a TableModel, as calculated columns read it.
class TableModelRow {
public:
    TableModelRow(const db::TableDef& def, const db::Table::PageRow& row) : m_def(def), m_row(row) {}
    qint64 id() const { return m_row.id; }
    // The column's text ("" for a column the table does not read).
    QString text(const QString& column) const { return m_row.values.value(m_def.columnIndex(column)); }

private:
    const db::TableDef& m_def;
    const db::Table::PageRow& m_row;
};

// One column of a TableModel: a column of the table, or a calculated one.
struct ModelColumn {
    using Calculate = std::function<QString(const TableModelRow&)>;

    QString name;      // the table's column, or the calculated column's own name
    QString caption;   // header text; empty: the name
    int width = 0;     // in characters; 0: the schema's width (calculated: the caption's)
    Calculate calculate;  // set: a calculated column
};

// The rows of a db::Table in its index order, for a grid: a window of rows
// loaded a page at a time as the grid scrolls down (fetchMore) or up
// (fetchBefore), so that opening a large table reads one page. The table must
// be open; the model reads through it without moving its current row.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Translator = std::function<QString(const QString&)>;
    static constexpr int DefaultPageSize = 40;

    // Unknown column names throw db::DbError.
    TableModel(db::Table& table, std::vector<ModelColumn> columns, QObject* parent = nullptr);

    db::Table& table() const { return m_table; }
    const std::vector<ModelColumn>& columns() const { return m_columns; }
    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : DefaultPageSize; }
    int pageSize() const { return m_pageSize; }
    void setTranslator(Translator tr) { m_tr = std::move(tr); }
    // The column's width in characters.
    int columnWidth(int column) const;

    // Reads the first page again: the window starts at the first row.
    void reload();
    // The model row of the first row whose key is at or after the values (a
    // leading part of the key may be given). Outside the loaded rows the
    // window starts again at that row alone; the rows after it come as the
    // grid fetches more, the rows before it with fetchBefore. Past the last
    // row: the last row. -1 when the table is empty.
    int find(const QStringList& keyValues);
    // Reads again and returns the model row of the row with this id, else
    // of the nearest row at or after the key (the row was deleted or its key
    // changed); -1 when the table is empty.
    int refreshAt(qint64 id, const QStringList& keyValues);
    // refreshAt for a loaded row (after the table changed); reload for -1.
    int refresh(int keepRow);

    // Rows before the window exist (the window does not start at the first row).
    bool canFetchBefore() const { return !m_atStart; }
    // Loads a page of rows before the window; the number of rows added at the top.
    int fetchBefore();

    qint64 rowId(int row) const;
    int rowOfId(qint64 id) const;  // -1 when not loaded
    QStringList keyValues(int row) const;
    // The row's text of a table or calculated column; "" outside the rows.
    QString text(int row, const QString& column) const;
    // Every column the table reads, by name: the copy an editor starts from.
    std::map<QString, QString> rowTexts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void resetTo(std::vector<db::Table::PageRow> rows, bool atStart);
    QString cell(const db::Table::PageRow& row, int column) const;

    db::Table& m_table;
    std::vector<ModelColumn> m_columns;
    std::vector<int> m_tableColumn;  // per model column: the table's column, -1 when calculated
    std::vector<int> m_keyColumns;   // the table's key columns
    std::vector<db::Table::PageRow> m_rows;
    int m_pageSize = DefaultPageSize;
    bool m_atStart = true;
    bool m_atEnd = true;
    bool m_inserting = false;  // a page is going in: a fetch from a slot of ours waits
    Translator m_tr;
};

}  // namespace gv::ui
