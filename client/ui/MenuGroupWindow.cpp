/*
 * Edits menu-right groups through two pieces: a list window over the Menu table and a dialog that
 * shows one group's rights. The list window's Add, Modify and Delete actions go through
 * TMenuGroups. When the dialog is built, it turns each rights string into check states. input()
 * turns the check states of every list, in page order, back into strings, so m_lists must keep the
 * same shape as m_pages. The Add and Modify handlers return the changed group's code on success
 * and nothing when the user cancels or the rules refuse.
 */
#include "client/ui/MenuGroupWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gv::client {
namespace {

// Maximum length of the description field, in characters.
constexpr int kDescriptionWidth = 20;

// Builds one checkable list from the item captions of a RightCheckList. Item i is checked when
// checksFromRights marks position i of the rights string; checksFromRights is asked for exactly as
// many positions as the list has items.
QListWidget* makeCheckList(const RightCheckList& list, const QString& rights, QWidget* parent)
{
    auto* w = new QListWidget(parent);
    const std::vector<bool> checks = checksFromRights(rights, int(list.items.size()));
    for (qsizetype i = 0; i < list.items.size(); ++i) {
        auto* item = new QListWidgetItem(list.items.at(i), w);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(checks[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    return w;
}

}  // namespace

// When adding, the number can be edited within 0 to 99. When modifying, it is read-only, so the
// number passed to modify stays the group's own.
MenuGroupDialog::MenuGroupDialog(const MenuGroupInput& group, std::vector<RightPage> pages, bool adding,
                                 QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)), m_number(new QSpinBox(this)),
      m_description(new QLineEdit(group.description, this)), m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Edit Command Accessibility"));
    m_number->setRange(0, 99);
    m_number->setValue(group.number);
    m_number->setReadOnly(!adding);
    m_description->setMaxLength(kDescriptionWidth);

    for (const RightPage& page : m_pages) {
        auto* tab = new QWidget(m_tabs);
        auto* row = new QHBoxLayout(tab);
        std::vector<QListWidget*> lists;
        for (const RightCheckList& list : page.lists) {
            // Each list reads the rights string of its own column.
            QListWidget* w = makeCheckList(list, group.rights[list.column], tab);
            row->addWidget(w);
            lists.push_back(w);
        }
        // Keeps one vector per page, holding that page's lists in page.lists order; checkList()
        // and input() index by this nesting.
        m_lists.push_back(std::move(lists));
        m_tabs->addTab(tab, page.title);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Acc. No"), m_number);
    form->addRow(QStringLiteral("Description"), m_description);
    auto* checkAll = new QPushButton(QStringLiteral("Check All"), this);
    auto* uncheckAll = new QPushButton(QStringLiteral("Uncheck All"), this);
    // Check All and Uncheck All act on every list of every page, not only the visible tab.
    connect(checkAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(uncheckAll, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ActionRole buttons do not emit accepted or rejected, so these two never close the dialog.
    buttons->addButton(checkAll, QDialogButtonBox::ActionRole);
    buttons->addButton(uncheckAll, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    resize(640, 480);
}

// Returns nullptr for any page or list index outside the built lists, for example page 2 when only
// pages 0 and 1 exist.
QListWidget* MenuGroupDialog::checkList(int page, int list) const
{
    if (page < 0 || std::size_t(page) >= m_lists.size() || list < 0 || std::size_t(list) >= m_lists[std::size_t(page)].size())
        return nullptr;
    return m_lists[std::size_t(page)][std::size_t(list)];
}

void MenuGroupDialog::setAllChecked(bool checked)
{
    for (const auto& page : m_lists)
        for (QListWidget* w : page)
            for (int i = 0; i < w->count(); ++i)
                w->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Collects check states as page, then list, then box, in the nesting made by the constructor.
// rightsFromChecks, given the same pages, turns them back into rights strings per column.
MenuGroupInput MenuGroupDialog::input() const
{
    std::vector<std::vector<std::vector<bool>>> checks;
    for (const auto& page : m_lists) {
        std::vector<std::vector<bool>> lists;
        for (QListWidget* w : page) {
            std::vector<bool> boxes;
            for (int i = 0; i < w->count(); ++i)
                boxes.push_back(w->item(i)->checkState() == Qt::Checked);
            lists.push_back(std::move(boxes));
        }
        checks.push_back(std::move(lists));
    }
    MenuGroupInput g;
    g.number = m_number->value();
    g.description = m_description->text();
    g.rights = rightsFromChecks(m_pages, checks);
    return g;
}

MenuGroupWindow::MenuGroupWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent, Captions captions)
    : m_ui(ui), m_rules(module, ui.boxes()), m_captions(std::move(captions))
{
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::Menu),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Acc. No"), 8, {}},
                                     {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Command Accessibility"), *m_model, m_ui, parent);
    // Add and Modify share edit(); the flag picks which rule is applied.
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setHandler(ui::ListEditor::Action::Delete, [this](int row) -> std::optional<QStringList> {
        // A row below 0 means nothing is selected. Delete also fails when TMenuGroups refuses the
        // number read from T_NAME. On success it returns an empty list rather than a group code.
        if (row < 0 || !m_rules.remove(m_model->text(row, QStringLiteral("T_NAME")).trimmed().toInt()))
            return std::nullopt;
        return QStringList{};
    });
}

// Defined here so the unique_ptr members destroy complete TableModel and ListEditorWindow types.
MenuGroupWindow::~MenuGroupWindow() = default;

int MenuGroupWindow::exec()
{
    return m_ui.exec(*m_window);
}

// Starts from a group with no rights. For Modify, it fills the number, description and stored
// rights from the row, and keeps no rights when none are stored. It returns nullopt when no row is
// selected, the group may not be modified, the dialog is cancelled or the rule rejects the change;
// otherwise it returns the code of the typed number.
std::optional<QStringList> MenuGroupWindow::edit(int row, bool adding)
{
    MenuGroupInput group;
    group.rights = MenuRightStrings::none();
    if (!adding) {
        if (row < 0)
            return std::nullopt;
        // T_NAME holds the number as text; toInt gives 0 for text that is not a number.
        group.number = m_model->text(row, QStringLiteral("T_NAME")).trimmed().toInt();
        if (!m_rules.mayModify(group.number))
            return std::nullopt;
        group.description = m_model->text(row, QStringLiteral("T_DESC")).trimmed();
        if (auto stored = m_rules.rightsOf(group.number))
            group.rights = *stored;
    }
    // The pages are rebuilt for each dialog from the current captions.
    MenuGroupDialog dialog(group, menuGroupPages(m_captions), adding, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const MenuGroupInput typed = dialog.input();
    // Both rules take the dialog's values, so when adding, the group number is the one the user
    // typed.
    if (!(adding ? m_rules.add(typed) : m_rules.modify(typed)))
        return std::nullopt;
    return QStringList{TMenuGroups::code(typed.number)};
}

}  // namespace gv::client
