/*
 * Sets up the controller list editor. A table model over the controller table feeds a list editor
 * window. Its Add, Modify and Delete handlers pass through the TControllerList rules, which read,
 * check and store each change. Editing runs an "Edit Controller" dialog whose site button opens a
 * picker filled from the site table. exec shows the window and then tells the rules the list was
 * closed.
 */
#include "client/ui/ControllerListWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/model/ControllerModels.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gv::client {

using config::ControllerInput;

// Opens the table under the module's full name for the bare name and walks it in the order of the
// given index. It collects each T_NAME with outer spaces trimmed, so an empty table yields an
// empty list.
QStringList tableNames(TGardovaDB& module, const QString& bareTable, const QString& index)
{
    db::Table t(module.database(), module.tableName(bareTable));
    t.setIndexName(index);
    t.open();
    QStringList names;
    for (; !t.eof(); t.next())
        names << t.fieldText(QStringLiteral("T_NAME")).trimmed();
    return names;
}

NamePicker listPicker(const ui::WindowContext& ui, const QString& title, std::function<QStringList()> names)
{
    // The names function is called each time the picker opens, not once when it is built, so the
    // list always shows the table's current rows.
    return [ui, title, names = std::move(names)](QWidget* parent) -> std::optional<QString> {
        QDialog d(parent);
        d.setWindowTitle(title);
        auto* list = new QListWidget(&d);
        list->addItems(names());
        // Preselecting the first row lets OK return a name without a click. With no rows,
        // currentItem stays null and OK still returns nothing.
        if (list->count() > 0)
            list->setCurrentRow(0);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
        auto* layout = new QVBoxLayout(&d);
        layout->addWidget(list);
        layout->addWidget(buttons);
        if (ui.exec(d) != QDialog::Accepted || !list->currentItem())
            return std::nullopt;
        return list->currentItem()->text();
    };
}

ControllerDialog::ControllerDialog(const ControllerInput& c, bool adding, NamePicker pickSite, QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(c.name, this)), m_description(new QLineEdit(c.description, this)),
      m_address(new QSpinBox(this)), m_type(new QComboBox(this)), m_bus(new QSpinBox(this)),
      m_site(new QPushButton(c.site, this))
{
    setWindowTitle(QStringLiteral("Edit Controller"));
    // These caps keep typed text within the record widths that TControllerList defines.
    m_name->setMaxLength(config::TControllerList::NameWidth);
    m_description->setMaxLength(config::TControllerList::DescriptionWidth);
    // QSpinBox clamps setValue to its range, so a stored address above 15 or a bus above 1 shows
    // as the nearest bound.
    m_address->setRange(0, 15);
    m_address->setValue(c.address);
    m_bus->setRange(0, 1);
    m_bus->setValue(c.bus);
    m_type->addItems(config::modelNames());
    m_type->setCurrentIndex(c.model);
    // Name, bus and address identify the controller once it exists.
    m_name->setReadOnly(!adding);
    m_address->setEnabled(adding);
    m_bus->setEnabled(adding);
    // pickSite is captured by value. An empty picker makes the button do nothing, and cancelling
    // the picker leaves the shown site unchanged.
    connect(m_site, &QPushButton::clicked, this, [this, pickSite] {
        if (!pickSite)
            return;
        if (const auto name = pickSite(this))
            m_site->setText(*name);
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Tag Name"), m_name);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Address"), m_address);
    form->addRow(QStringLiteral("Controller Type"), m_type);
    form->addRow(QStringLiteral("Bus No"), m_bus);
    form->addRow(QStringLiteral("Site Code"), m_site);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ControllerInput ControllerDialog::input() const
{
    // Braced initialisation follows ControllerInput's member order, so bus comes before address.
    // The model is the combo box index into modelNames.
    return {m_name->text(), m_description->text(), m_bus->value(), m_address->value(), m_type->currentIndex(),
            m_site->text()};
}

ControllerListWindow::ControllerListWindow(TGardovaDB& module, const ui::WindowContext& ui,
                                           config::IControllerNotices& notices, QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes(), notices)
{
    // The lambda holds module by reference, so the module must outlive this window.
    m_pickSite = listPicker(m_ui, QStringLiteral("Select Site"),
                            [&module] { return tableNames(module, QStringLiteral("CSITE"), QStringLiteral("I_ZNAME")); });
    // The Model column is computed from T_TYPE through modelPosition. QStringList::value gives an
    // empty string for a position outside modelNames.
    const auto modelName = [](const ui::TableModelRow& r) {
        return config::modelNames().value(config::modelPosition(r.text(QStringLiteral("T_TYPE"))));
    };
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::Controller),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Controller Name"), 16, {}},
                                     {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}},
                                     {QStringLiteral("T_BUSNO"), QStringLiteral("Bus No"), 6, {}},
                                     {QStringLiteral("T_ADDR"), QStringLiteral("Addr"), 6, {}},
                                     {QStringLiteral("T_SITE"), QStringLiteral("Site Code"), 0, {}},
                                     {QStringLiteral("Model"), QStringLiteral("Model"), 24, modelName}});
    // The window keeps a reference to *m_model. Declaring m_model before m_window makes the window
    // be destroyed first.
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("View Controller List"), *m_model, m_ui, parent);
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    // The handler returns nothing when there is no selected row (-1) or the rules refuse the
    // removal. It returns an empty list when the removal succeeds.
    m_window->setHandler(ui::ListEditor::Action::Delete, [this](int row) -> std::optional<QStringList> {
        if (row < 0 || !m_rules.remove(m_model->text(row, QStringLiteral("T_NAME"))))
            return std::nullopt;
        return QStringList{};
    });
}

ControllerListWindow::~ControllerListWindow() = default;

int ControllerListWindow::exec()
{
    const int result = m_ui.exec(*m_window);
    // Runs after the window closes, whatever result it returned.
    m_rules.listClosed();
    return result;
}

std::optional<QStringList> ControllerListWindow::edit(int row, bool adding)
{
    ControllerInput c;
    // Adding starts from a default ControllerInput. Modifying reloads the stored record by the
    // row's T_NAME and gives up if it is gone.
    if (!adding) {
        if (row < 0)
            return std::nullopt;
        const auto stored = m_rules.read(m_model->text(row, QStringLiteral("T_NAME")));
        if (!stored)
            return std::nullopt;
        c = *stored;
    }
    ControllerDialog dialog(c, adding, m_pickSite, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const ControllerInput typed = dialog.input();
    // If the rules reject the input, nothing is returned, even though the dialog was accepted.
    if (!(adding ? m_rules.add(typed) : m_rules.modify(typed)))
        return std::nullopt;
    // The name is trimmed, cut to NameWidth and trimmed again, because cutting can leave trailing
    // spaces. The result should match the name as the rules store it.
    return QStringList{typed.name.trimmed().left(config::TControllerList::NameWidth).trimmed()};
}

}  // namespace gv::client
