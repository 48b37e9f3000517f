#pragma once

#include "common/db/ConnectionList.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

class QLineEdit;
class QComboBox;
class QTableView;

namespace gv::ui {

class RowsModel;

// One entry of a connection list: "Add Connection Setting List" / "Modify
// Connection Setting List". The client's list also shows "IP Address".
// The entry returned is the one given with the shown fields changed, so
// fields the dialog does not show (DBname) keep their values.
class ConnectionEditDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionEditDialog(const db::Connection& c, bool adding, bool withIpAddr, QWidget* parent = nullptr);
    db::Connection connection() const;
    QLineEdit* servIdEdit() const { return m_servId; }
    QLineEdit* descEdit() const { return m_desc; }
    QLineEdit* ipAddrEdit() const { return m_ipAddr; }  // null without "IP Address"
    QComboBox* engineBox() const { return m_engine; }

private:
    db::Connection m_base;
    QLineEdit* m_servId;
    QLineEdit* m_desc;
    QLineEdit* m_ipAddr = nullptr;
    QComboBox* m_engine;
};

// The connection list editor of the log-in window: "Data Source Name",
// "Description", ["IP Address",] "Database Engine"; Add, Modify, Delete,
// Refresh, Close.
class ConnectionListDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionListDialog(db::ConnectionList& list, const WindowContext& ui, QWidget* parent = nullptr);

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
    bool withIpAddr() const { return m_list.kind() == db::ConnectionList::Kind::Client; }

    db::ConnectionList& m_list;
    WindowContext m_ui;
    RowsModel* m_model;
    QTableView* m_grid;
};

}  // namespace gv::ui
