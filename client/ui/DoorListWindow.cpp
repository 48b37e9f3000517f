/*
 * Edits the door table. DoorListWindow puts a ListEditorWindow over a TableModel of the Door
 * table. Its Add and Modify handlers open a DoorDialog seeded from TDoorList and pass the typed
 * DoorInput back to TDoorList's add or modify, while Delete hands the row's name to TDoorList's
 * remove. A label below the grid repeats the hidden timing columns of the current row; it is
 * refreshed on each row change and after each accepted edit. exec tells the rules once the list
 * has been closed.
 */
#include "client/ui/DoorListWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::client {

using config::DoorInput;

// Every widget is parented to the dialog. The controller button and the door number can be changed
// only when adding, and the name is read-only when modifying because the rules look the door up by
// it.
DoorDialog::DoorDialog(const DoorInput& door, bool adding, NamePicker pickController, ControllerOf controllerOf,
                       QWidget* parent)
    : QDialog(parent), m_controllerOf(std::move(controllerOf)), m_door(door), m_name(new QLineEdit(door.name, this)),
      m_description(new QLineEdit(door.description, this)), m_controller(new QPushButton(this)),
      m_bus(new QLabel(this)), m_unit(new QLabel(this)), m_doorNo(new QSpinBox(this)), m_lock(new QSpinBox(this)),
      m_open(new QSpinBox(this)), m_master(new QLineEdit(door.masterPin, this))
{
    setWindowTitle(QStringLiteral("Edit Door Setting"));
    m_name->setMaxLength(12);
    m_name->setReadOnly(!adding);
    m_description->setMaxLength(30);
    // The range stays 0..0 until a controller is chosen, so no door number can be entered before
    // that controller's highest door is known.
    m_doorNo->setRange(0, 0);
    m_lock->setRange(0, 15);
    m_lock->setValue(door.lockRelease);
    m_open->setRange(0, 99);
    m_open->setValue(door.doorOpen);
    m_master->setMaxLength(6);
    // The validator accepts zero to six digits, so an empty pin is allowed.
    m_master->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_master));
    m_controller->setEnabled(adding);
    m_doorNo->setEnabled(adding);
    // The picker gives a name, or nothing on cancel; with no picker set, the button does nothing.
    connect(m_controller, &QPushButton::clicked, this, [this, pickController] {
        if (!pickController)
            return;
        if (const auto name = pickController(this))
            chooseController(*name);
    });
    // An existing door shows its stored controller's bus, unit and door range at once.
    if (!door.controller.isEmpty())
        chooseController(door.controller);
    // This is set only after chooseController has widened the range; before that the spin box
    // would clamp a stored door 3 to 0.
    m_doorNo->setValue(door.doorNo);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Tag Name"), m_name);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Select Controller"), m_controller);
    form->addRow(QStringLiteral("Bus No"), m_bus);
    form->addRow(QStringLiteral("Unit No"), m_unit);
    form->addRow(QStringLiteral("Door No"), m_doorNo);
    form->addRow(QStringLiteral("Lock Release Time"), m_lock);
    form->addRow(QStringLiteral("Door Open Time"), m_open);
    form->addRow(QStringLiteral("Emergency Master Pin"), m_master);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void DoorDialog::chooseController(const QString& name)
{
    // With no lookup function, or a name the lookup does not know, nothing changes, and the
    // previous controller and range stay in place.
    const auto c = m_controllerOf ? m_controllerOf(name) : std::nullopt;
    if (!c)
        return;
    // The dialog has no edit for the controller, so the name is kept in m_door and input() carries
    // it from there.
    m_door.controller = c->name;
    m_controller->setText(c->name);
    m_bus->setText(QString::number(c->bus));
    m_unit->setText(QString::number(c->unit));
    // The door number stays within the model's doors.
    m_doorNo->setRange(0, c->highestDoor);
}

DoorInput DoorDialog::input() const
{
    // Starting from m_door keeps fields that have no editor, such as the controller; the typed
    // fields then overwrite the rest.
    DoorInput d = m_door;
    d.name = m_name->text();
    d.description = m_description->text();
    d.doorNo = m_doorNo->value();
    d.lockRelease = m_lock->value();
    d.doorOpen = m_open->value();
    d.masterPin = m_master->text();
    return d;
}

DoorListWindow::DoorListWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                               config::IControllerNotices& notices, QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes(), sendData, notices)
{
    // The picker's names come from column I_DNAME of table CCONTCS.
    m_pickController = listPicker(m_ui, QStringLiteral("Select Controller"), [&module] {
        return tableNames(module, QStringLiteral("CCONTCS"), QStringLiteral("I_DNAME"));
    });
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::Door),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Door Name"), 0, {}},
                                     {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}},
                                     {QStringLiteral("T_BUS"), QStringLiteral("Bus No"), 6, {}},
                                     {QStringLiteral("T_ADDR"), QStringLiteral("Addr"), 6, {}},
                                     {QStringLiteral("T_DOORNO"), QStringLiteral("Door No"), 7, {}},
                                     {QStringLiteral("T_LOCK"), QStringLiteral("Lock Release Time"), 0, {}},
                                     {QStringLiteral("T_OPEN"), QStringLiteral("Door Open Time"), 0, {}},
                                     {QStringLiteral("T_MASTER"), QStringLiteral("Emergency Master Pin"), 0, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("View Door List"), *m_model, m_ui, parent);
    // Columns 5 to 7 are T_LOCK, T_OPEN and T_MASTER. They are hidden in the grid, and the panel
    // label shows them for the current row instead.
    for (int c = 5; c < 8; ++c)
        m_window->grid()->setColumnHidden(c, true);
    m_panel = new QLabel(m_window.get());
    // Index 1 puts the label just after the first item of the window's layout; if that layout is
    // not a QVBoxLayout, the label is never placed.
    if (auto* layout = qobject_cast<QVBoxLayout*>(m_window->layout()))
        layout->insertWidget(1, m_panel);
    QObject::connect(m_window->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, m_panel,
            [this] { showPanel(); });
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& key) { return m_rules.remove(key); });
    showPanel();
}

DoorListWindow::~DoorListWindow() = default;

void DoorListWindow::showPanel()
{
    const int row = m_window->currentRow();
    // With no current row every value is empty, so the panel shows its captions with blanks.
    const auto text = [&](const char* column) {
        return row >= 0 ? m_model->text(row, QLatin1String(column)).trimmed() : QString();
    };
    m_panel->setText(QStringLiteral("Lock Release Time: %1    Door Open Time: %2    Emergency Master Pin: %3")
                         .arg(text("T_LOCK"), text("T_OPEN"), text("T_MASTER")));
}

int DoorListWindow::exec()
{
    const int result = m_ui.exec(*m_window);
    // This runs once the window's event loop has returned, however it was closed.
    m_rules.listClosed();
    return result;
}

std::optional<QStringList> DoorListWindow::edit(int row, bool adding)
{
    // Adding starts from the rules' blank door. Modifying replaces it with the stored door, and a
    // missing row or a name the rules cannot read ends the edit with nothing.
    DoorInput d = config::TDoorList::newDoor();
    if (!adding) {
        if (row < 0)
            return std::nullopt;
        const auto stored = m_rules.read(m_model->text(row, QStringLiteral("T_NAME")));
        if (!stored)
            return std::nullopt;
        d = *stored;
    }
    // Controller lookups in the dialog go through m_rules.controller, which supplies the bus, the
    // unit and the highest door.
    DoorDialog dialog(d, adding, m_pickController, [this](const QString& n) { return m_rules.controller(n); },
                      m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const DoorInput typed = dialog.input();
    // If the rules refuse the input, nothing is returned, so the grid gets no key and the panel is
    // not refreshed.
    if (!(adding ? m_rules.add(typed) : m_rules.modify(typed)))
        return std::nullopt;
    showPanel();
    // The key handed back is the name trimmed, cut to 12 characters and trimmed again; for example
    // " Gate 1 " becomes "Gate 1".
    return QStringList{typed.name.trimmed().left(12).trimmed()};
}

}  // namespace gv::client
