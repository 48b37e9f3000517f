/*
 * Edits the system user table through a list window. SystemUserWindow shows user ID, name, menu
 * level and server access columns and sends Add, Modify and Delete by ID to TSystemUsers. Add and
 * Modify open SystemUserDialog with the menu level codes read from the menu table, and the
 * dialog's input() returns the typed user. A successful add or modify returns the trimmed user ID
 * as a one-item list.
 */
#include "client/ui/SystemUserWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace gv::client {
namespace {

constexpr int kUserIdWidth = 8;
constexpr int kNameWidth = 30;

}  // namespace

SystemUserDialog::SystemUserDialog(const SystemUserInput& user, const QStringList& menuLevels, bool adding,
                                   QWidget* parent)
    : QDialog(parent), m_userId(new QLineEdit(user.userId, this)), m_name(new QLineEdit(user.fullName, this)),
      m_menuLevel(new QComboBox(this)), m_serverAccess(new QCheckBox(QStringLiteral("Server Access"), this)),
      m_changePin(new QCheckBox(QStringLiteral("Can Change Pin"), this))
{
    setWindowTitle(adding ? QStringLiteral("Add System User") : QStringLiteral("Edit System User"));
    m_userId->setMaxLength(kUserIdWidth);
    // The user ID is the key, so it is editable only when adding.
    m_userId->setReadOnly(!adding);
    m_name->setMaxLength(kNameWidth);
    m_menuLevel->addItems(menuLevels);
    // The menu group number is shown as its code; a code absent from the list falls back to the
    // first entry.
    const int at = m_menuLevel->findText(TMenuGroups::code(user.menuGroup));
    m_menuLevel->setCurrentIndex(at >= 0 ? at : 0);
    m_serverAccess->setChecked(user.serverAccess);
    m_changePin->setChecked(user.canChangePin);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("User ID"), m_userId);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Menu Level"), m_menuLevel);
    form->addRow(QString(), m_serverAccess);
    form->addRow(QString(), m_changePin);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

SystemUserInput SystemUserDialog::input() const
{
    SystemUserInput u;
    u.userId = m_userId->text();
    u.fullName = m_name->text();
    // The menu level text is read back as a number; text that is not a number gives 0.
    u.menuGroup = m_menuLevel->currentText().toInt();
    u.serverAccess = m_serverAccess->isChecked();
    u.canChangePin = m_changePin->isChecked();
    return u;
}

SystemUserWindow::SystemUserWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent)
    : m_module(module), m_ui(ui), m_rules(module, ui.boxes())
{
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::SysUser),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_USERID"), QStringLiteral("User ID"), 0, {}},
                                     {QStringLiteral("T_USERN"), QStringLiteral("Name"), 0, {}},
                                     {QStringLiteral("T_MENU"), QStringLiteral("Menu Level"), 12, {}},
                                     {QStringLiteral("T_REMOTE"), QStringLiteral("Server Access"), 13, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Software User List"), *m_model, m_ui, parent);
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    // Delete passes the row's T_USERID value to remove.
    m_window->setDeleteByKey(QStringLiteral("T_USERID"), [this](const QString& id) { return m_rules.remove(id); });
}

SystemUserWindow::~SystemUserWindow() = default;

int SystemUserWindow::exec()
{
    return m_ui.exec(*m_window);
}

QStringList SystemUserWindow::menuLevels()
{
    QStringList codes;
    // Lists every menu row's trimmed name in table order; an empty menu table still offers the
    // code for group 0.
    db::Table& t = m_module.table(ClientTable::Menu);
    for (t.first(); !t.eof(); t.next())
        codes << t.fieldText(QStringLiteral("T_NAME")).trimmed();
    if (codes.isEmpty())
        codes << TMenuGroups::code(0);
    return codes;
}

std::optional<QStringList> SystemUserWindow::edit(int row, bool adding)
{
    SystemUserInput user;
    if (!adding) {
        // Modify with no current row shows a notice instead of opening the dialog.
        if (row < 0) {
            m_ui.boxes().notice(TSystemUsers::Title, QStringLiteral("No record found in the System User List!"));
            return std::nullopt;
        }
        user.userId = m_model->text(row, QStringLiteral("T_USERID")).trimmed();
        user.fullName = m_model->text(row, QStringLiteral("T_USERN")).trimmed();
        user.menuGroup = m_model->text(row, QStringLiteral("T_MENU")).trimmed().toInt();
        user.serverAccess = m_model->text(row, QStringLiteral("T_REMOTE")).trimmed() == u"Y";
        // Can Change Pin is not a grid column, so it is read from the user's record in the table;
        // a user the key lookup misses gets it unchecked.
        db::Table& t = m_module.table(ClientTable::SysUser);
        user.canChangePin = t.findKey({user.userId}) && t.fieldText(QStringLiteral("T_CHGPIN")).trimmed() == u"Y";
    }
    SystemUserDialog dialog(user, menuLevels(), adding, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const SystemUserInput typed = dialog.input();
    if (!(adding ? m_rules.add(typed) : m_rules.modify(typed)))
        return std::nullopt;
    // The trimmed ID is the result; cancelling or a refusal by the rules returns nothing.
    return QStringList{typed.userId.trimmed()};
}

}  // namespace gv::client
