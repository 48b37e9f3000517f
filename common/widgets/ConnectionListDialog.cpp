/*
 * Implements the connection list editor and its single-entry dialog over a db::ConnectionList. The
 * list dialog rebuilds its grid from the list after every action. Add, Modify and Delete each open
 * a dialog or question through the WindowContext, then change the list by the Data Source Name
 * taken from the grid's first column. The edit dialog starts from a copy of an entry and writes
 * only the shown fields back into it. The IP Address column and field appear only for a client
 * list, so the header, row and form layouts must change together.
 */
#include "common/widgets/ConnectionListDialog.h"

#include "common/widgets/RowsModel.h"
#include "common/widgets/UiBits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace gv::ui {

ConnectionEditDialog::ConnectionEditDialog(const db::Connection& c, bool adding, bool withIpAddr, QWidget* parent)
    : QDialog(parent), m_base(c), m_servId(new QLineEdit(c.servId, this)), m_desc(new QLineEdit(c.desc, this)),
      m_engine(new QComboBox(this))
{
    setWindowTitle(adding ? QStringLiteral("Add Connection Setting List")
                          : QStringLiteral("Modify Connection Setting List"));
    m_servId->setMaxLength(30);
    // When modifying, the name is the key the list is updated under, so it cannot be edited.
    m_servId->setReadOnly(!adding);
    m_desc->setMaxLength(40);
    m_engine->addItems({QStringLiteral("Interbase"), QStringLiteral("MS-SQL Server")});
    // Any stored engine other than the second item shows the first, and connection() then returns
    // that first item's text.
    m_engine->setCurrentIndex(c.dbEngine == QStringLiteral("MS-SQL Server") ? 1 : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Data Source Name"), m_servId);
    form->addRow(QStringLiteral("Description"), m_desc);
    if (withIpAddr) {
        m_ipAddr = new QLineEdit(c.ipAddr, this);
        m_ipAddr->setMaxLength(15);
        form->addRow(QStringLiteral("IP Address"), m_ipAddr);
    }
    form->addRow(QStringLiteral("Database Engine"), m_engine);
    form->addRow(buttons);
}

db::Connection ConnectionEditDialog::connection() const
{
    db::Connection c = m_base;
    // Name and address are trimmed; the description is kept as typed.
    c.servId = m_servId->text().trimmed();
    c.desc = m_desc->text();
    if (m_ipAddr)
        c.ipAddr = m_ipAddr->text().trimmed();
    c.dbEngine = m_engine->currentText();
    return c;
}

ConnectionListDialog::ConnectionListDialog(db::ConnectionList& list, const WindowContext& ui, QWidget* parent)
    : QDialog(parent), m_list(list), m_ui(ui), m_model(new RowsModel({}, this)), m_grid(makeGrid(m_model, this))
{
    QStringList headers{QStringLiteral("Data Source Name"), QStringLiteral("Description")};
    // Column order must match the order in which refresh builds each row.
    if (withIpAddr())
        headers << QStringLiteral("IP Address");
    headers << QStringLiteral("Database Engine");
    m_model->setHeaders(headers);
    setWindowTitle(QStringLiteral("Connection Setting List"));
    connect(m_grid, &QTableView::doubleClicked, this, [this] { modifyEntry(); });
    auto* buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("&Add"), [this] { addEntry(); });
    addButton(buttons, QStringLiteral("&Modify"), [this] { modifyEntry(); });
    addButton(buttons, QStringLiteral("&Delete"), [this] { deleteEntry(); });
    addButton(buttons, QStringLiteral("&Refresh"), [this] { refresh(); });
    addButton(buttons, QStringLiteral("&Close"), [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(560, 300);
    refresh();
}

void ConnectionListDialog::refresh()
{
    std::vector<QStringList> rows;
    for (const db::Connection& c : m_list.entries()) {
        QStringList row{c.servId, c.desc};
        if (withIpAddr())
            row << c.ipAddr;
        row << c.dbEngine;
        rows.push_back(row);
    }
    m_model->setRows(std::move(rows));
    // Selecting the first row after each rebuild gives Modify and Delete a current row; any
    // earlier selection is lost.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

QString ConnectionListDialog::currentId() const
{
    const QModelIndex i = m_grid->currentIndex();
    // Column 0 holds the Data Source Name.
    return i.isValid() ? m_model->cell(i.row(), 0) : QString();
}

bool ConnectionListDialog::checked(const db::Connection& c)
{
    if (c.servId.isEmpty()) {
        m_ui.error(QStringLiteral("Can not leave blank in the Server ID field!"));
        return false;
    }
    return true;
}

void ConnectionListDialog::addEntry()
{
    db::Connection preset;
    preset.servId = QStringLiteral("GardovaCS");
    preset.desc = QStringLiteral("Gardova CS Data Source Name");
    preset.dbEngine = QStringLiteral("Interbase");
    ConnectionEditDialog d(preset, true, withIpAddr(), this);
    // Cancel or a blank name leaves the list untouched; connection() reads the widgets afresh on
    // each call.
    if (m_ui.exec(d) != QDialog::Accepted || !checked(d.connection()))
        return;
    // add returns false when the name is already in the list, and the error message names it.
    if (!m_list.add(d.connection()))
        m_ui.error(QStringLiteral("[") + d.connection().servId + QStringLiteral(" ] already exist in the list!"));
    refresh();
}

void ConnectionListDialog::modifyEntry()
{
    const auto c = m_list.find(currentId());
    // With no current row or no matching entry there is nothing to edit, and the grid is left as
    // it is.
    if (!c)
        return;
    ConnectionEditDialog d(*c, false, withIpAddr(), this);
    if (m_ui.exec(d) == QDialog::Accepted && checked(d.connection()))
        m_list.update(c->servId, d.connection());
    refresh();
}

void ConnectionListDialog::deleteEntry()
{
    // An empty list gets an error instead of the delete question.
    if (m_list.entries().empty()) {
        m_ui.error(QStringLiteral("No record found in the Connection Setting List!"));
        return;
    }
    const QString id = currentId();
    if (!id.isEmpty() && m_ui.ask(QStringLiteral("Confirm delete this record?")))
        m_list.remove(id);
    refresh();
}

}  // namespace gv::ui
