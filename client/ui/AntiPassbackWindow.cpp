/*
 * Lets the user change each door's entry and exit location zone codes. The constructor builds a
 * list over the Door table with seven columns, removes Add and Delete from the list editor and
 * sends Modify to modify(). modify() reads the row's door name, asks the rules object for that
 * door's current zones, opens LocationZoneDialog on them and saves the accepted pair through the
 * rules. The list editor gets the door name back only after a successful save; every other path
 * returns nothing.
 */
#include "client/ui/AntiPassbackWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gv::client {

// The spin boxes are children of the dialog, so Qt deletes them with it; both use the range 0 to
// HighestZone.
LocationZoneDialog::LocationZoneDialog(int inZone, int outZone, QWidget* parent)
    : QDialog(parent), m_in(new QSpinBox(this)), m_out(new QSpinBox(this))
{
    setWindowTitle(QStringLiteral("Location Zone Code"));
    for (QSpinBox* s : {m_in, m_out})
        s->setRange(0, config::TAntiPassbackZones::HighestZone);
    // The values are set after the range, so QSpinBox clamps a stored zone outside the range to
    // the nearest bound.
    m_in->setValue(inZone);
    m_out->setValue(outZone);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("InLoc"), m_in);
    form->addRow(QStringLiteral("OutLoc"), m_out);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

AntiPassbackWindow::AntiPassbackWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                                       QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes(), sendData)
{
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::Door),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Door Name"), 0, {}},
                                     {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}},
                                     {QStringLiteral("T_BUS"), QStringLiteral("Bus No"), 6, {}},
                                     {QStringLiteral("T_ADDR"), QStringLiteral("Controller Addr"), 0, {}},
                                     {QStringLiteral("T_DOORNO"), QStringLiteral("Door No"), 7, {}},
                                     {QStringLiteral("T_INZONE"), QStringLiteral("Entry Location Zone Code"), 0, {}},
                                     {QStringLiteral("T_OUTZONE"), QStringLiteral("Exit Location Zone Code"), 0, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Antipassback Zone Code"), *m_model, m_ui, parent);
    // Only Modify stays, so doors can be edited here but not created or removed.
    m_window->removeAction(ui::ListEditor::Action::Add);
    m_window->removeAction(ui::ListEditor::Action::Delete);
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return modify(row); });
}

AntiPassbackWindow::~AntiPassbackWindow() = default;

int AntiPassbackWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> AntiPassbackWindow::modify(int row)
{
    // A negative row means there is no current row.
    if (row < 0)
        return std::nullopt;
    // The name is trimmed before it is used as the key for zones() and save(), so padding in the
    // table field is not passed on.
    const QString name = m_model->text(row, QStringLiteral("T_NAME")).trimmed();
    const auto zones = m_rules.zones(name);
    // When the rules find no zones for this name, the edit ends without showing the dialog.
    if (!zones)
        return std::nullopt;
    LocationZoneDialog dialog(zones->first, zones->second, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // A failed save returns nothing, the same as Cancel.
    if (!m_rules.save(name, dialog.inEdit()->value(), dialog.outEdit()->value()))
        return std::nullopt;
    return QStringList{name};
}

}  // namespace gv::client
