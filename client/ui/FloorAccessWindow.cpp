/*
 * Manages floor access levels. A ListEditorWindow lists the FloorAccess table, and a grid below it
 * shows each panel and its floor zone for the current level, as the rules report them. Add asks
 * for a number and a description, Modify for a new description, and double-clicking a panel row
 * opens SelectFloorZoneWindow to change that panel's zone. makeFloorAccessPicker reuses the same
 * model and panel captions in a LevelPickerDialog.
 */
#include "client/ui/FloorAccessWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "client/ui/FloorZoneWindow.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "download/Lines.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gv::client {

namespace {

QStringList panelCaptions()
{
    return {QStringLiteral("Panel#"),  QStringLiteral("Panel Name"), QStringLiteral("Bus No"),
            QStringLiteral("Unit No"), QStringLiteral("Panel Addr"), QStringLiteral("Floor Zone")};
}

}  // namespace

// The table is opened first if it is closed, since the model is built over it.
std::unique_ptr<ui::TableModel> makeFloorAccessModel(TGardovaDB& module)
{
    db::Table& table = module.table(ClientTable::FloorAccess);
    if (!table.isOpen())
        module.openTable(ClientTable::FloorAccess);
    return std::make_unique<ui::TableModel>(
        table, std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Floor Access No"), 15, {}},
                                            {QStringLiteral("T_DESC"), QStringLiteral("Description"), 30, {}}});
}

std::unique_ptr<LevelPickerDialog> makeFloorAccessPicker(TGardovaDB& module, const ui::WindowContext& ui,
                                                         const QString& code, QWidget* parent)
{
    return std::make_unique<LevelPickerDialog>(
        QStringLiteral("Floor Access"), makeFloorAccessModel(module), panelCaptions(),
        [&module](const QString& c) { return config::floorPanelRows(module, c); },
        [&module, ui](const config::LevelDoorRow& panel, QWidget* owner) {
            // In the picker, a panel opens SelectFloorZoneWindow on number2 of the panel's code;
            // the result is ignored, so nothing is stored from here.
            SelectFloorZoneWindow zone(module, download::lines::number2(panel.code), owner);
            ui.exec(zone);
        },
        code, parent);
}

FloorAccessWindow::FloorAccessWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                                     QWidget* parent)
    : m_module(module), m_ui(ui), m_rules(module, ui.boxes(), send)
{
    m_model = makeFloorAccessModel(module);
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Floor Access"), *m_model, m_ui, parent);
    auto* panel = new QWidget(m_window.get());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panels = makeLevelDoorGrid(panelCaptions(), panel);
    layout->addWidget(m_panels);
    m_window->addPanel(panel);
    m_window->resize(760, 560);

    QObject::connect(m_window->grid()->selectionModel(), &QItemSelectionModel::currentChanged, m_panels,
                     [this] { showPanels(); });
    // The panel rows are also rebuilt when the model resets, so they follow the grid after a
    // reload.
    QObject::connect(m_model.get(), &QAbstractItemModel::modelReset, m_panels, [this] { showPanels(); });
    QObject::connect(m_panels, &QTableWidget::cellDoubleClicked, m_panels,
                     [this](int row, int) { changePanel(row); });

    m_window->setHandler(ui::ListEditor::Action::Add, [this](int) { return add(); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return modify(row); });
    m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& key) { return m_rules.remove(key); });
    showPanels();
}

FloorAccessWindow::~FloorAccessWindow() = default;

int FloorAccessWindow::exec()
{
    return m_ui.exec(*m_window);
}

QString FloorAccessWindow::currentCode() const
{
    const int row = m_window->currentRow();
    return row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")).trimmed() : QString();
}

void FloorAccessWindow::showPanels()
{
    // m_rows keeps the rows on show so changePanel can map a clicked grid row back to its panel;
    // with no current row, an empty code is passed.
    m_rows = m_rules.panelRows(currentCode());
    fillLevelDoorGrid(m_panels, m_rows);
}

std::optional<QStringList> FloorAccessWindow::add()
{
    AccessLevelDialog level(m_window.get());
    if (m_ui.exec(level) != QDialog::Accepted)
        return std::nullopt;
    // The number comes from the dialog's spin box, and the key returned is number2 of it.
    const int number = level.numberBox()->value();
    if (!m_rules.add(number, level.descriptionEdit()->text()))
        return std::nullopt;
    return QStringList{download::lines::number2(number)};
}

std::optional<QStringList> FloorAccessWindow::modify(int row)
{
    // With no current row an empty code goes to beginModify; if it gives nothing, or the
    // description is cancelled or refused, the edit returns nothing.
    const QString code = row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")).trimmed() : QString();
    const auto stored = m_rules.beginModify(code);
    if (!stored)
        return std::nullopt;
    const auto description = askDescription(m_ui, *stored, m_window.get());
    if (!description || !m_rules.modify(code, *description))
        return std::nullopt;
    return QStringList{download::lines::code2(code)};
}

void FloorAccessWindow::changePanel(int panelRow)
{
    // Ignores double-clicks on rows outside m_rows.
    if (panelRow < 0 || panelRow >= int(m_rows.size()))
        return;
    const QString code = currentCode();
    // Copied out of m_rows, which showPanels replaces further down.
    const config::LevelDoorRow panel = m_rows[panelRow];
    const auto zone = m_rules.beginPanelChange(code, panel);
    if (!zone)
        return;
    SelectFloorZoneWindow picker(m_module, download::lines::number2(*zone), m_window.get());
    if (m_ui.exec(picker) != QDialog::Accepted)
        return;
    // The picked code goes through codeNumber before it is stored. The grid is then rebuilt, and
    // the same row is reselected if it still exists.
    m_rules.setPanelZone(code, panel, download::lines::codeNumber(picker.selectedCode()));
    showPanels();
    if (panelRow < m_panels->rowCount())
        m_panels->selectRow(panelRow);
}

}  // namespace gv::client
