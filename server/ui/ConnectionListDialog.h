#pragma once

#include "common/db/ConnectionList.h"

#include <QDialog>

class QLineEdit;
class QComboBox;
class QTableView;

namespace gv {
class IMessageBoxes;
}

namespace gv::ui {

class RowsModel;

// One entry of "CServer.DBF": "Add Connection Setting List" / "Modify Connection Setting List".
class ConnectionEditDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionEditDialog(const db::Connection& c, bool adding, QWidget* parent = nullptr);
    db::Connection connection() const;
    QLineEdit* servIdEdit() const { return m_servId; }
    QLineEdit* descEdit() const { return m_desc; }
    QComboBox* engineBox() const { return m_engine; }

private:
    QLineEdit* m_servId;
    QLineEdit* m_desc;
    QComboBox* m_engine;
};

// The connection list editor of the log-in window: "Data Source Name",
// "Description", "Database Engine"; Add, Modify, Delete, Refresh, Close.
class ConnectionListDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionListDialog(db::ConnectionList& list, IMessageBoxes& boxes, QWidget* parent = nullptr);

    void refresh();
    void addEntry();
    void modifyEntry();
    void deleteEntry();
    QTableView* grid() const { return m_grid; }
    RowsModel* model() const { return m_model; }

private:
    // Blank names are refused; false keeps the dialog's data unposted.
    bool checked(const db::Connection& c);
    QString currentId() const;

    db::ConnectionList& m_list;
    IMessageBoxes& m_boxes;
    RowsModel* m_model;
    QTableView* m_grid;
};

}  // namespace gv::ui
