/*
 * Provides the floor zone list: a table model over the FloorZone table, an add and modify dialog,
 * a list window that ties them to config::TFloorZones, and a picker dialog. The list window hands
 * Add and Modify to edit. For Modify, edit loads the stored record, then reruns the dialog until
 * the rules accept it or the user cancels, and returns the key the list should show. Delete passes
 * the row's T_NAME straight to the rules. The picker reuses the same model builder under another
 * caption and preselects the code it was given.
 */
#include "client/ui/FloorZoneWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"
#include "download/Lines.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::client {

namespace {

constexpr int kDescriptionWidth = 30;

// Looks up the code2 form of the given text. Text that is not in the list selects the first entry.
void selectText(QComboBox* box, const QString& text)
{
    const int at = box->findText(download::lines::code2(text));
    box->setCurrentIndex(at >= 0 ? at : 0);
}

}  // namespace

// Opens the table on first use. Besides name and description, the model has six computed range
// columns, each joining that row's START and END fields with suffix number2(i) through rangeText.
// n is captured by value, so each lambda keeps its own suffix.
std::unique_ptr<ui::TableModel> makeFloorZoneModel(TGardovaDB& module, const QString& codeCaption)
{
    db::Table& table = module.table(ClientTable::FloorZone);
    if (!table.isOpen())
        module.openTable(ClientTable::FloorZone);
    std::vector<ui::ModelColumn> columns{{QStringLiteral("T_NAME"), codeCaption, 13, {}},
                                         {QStringLiteral("T_DESC"), QStringLiteral("Description"), 30, {}}};
    for (int i = 1; i <= 6; ++i) {
        const QString n = download::lines::number2(i);
        columns.push_back({QStringLiteral("Range%1").arg(i), QStringLiteral("Range #%1").arg(i), 9,
                           [n](const ui::TableModelRow& r) {
                               return config::TFloorZones::rangeText(r.text(QStringLiteral("START") + n),
                                                                     r.text(QStringLiteral("END") + n));
                           }});
    }
    return std::make_unique<ui::TableModel>(table, std::move(columns));
}

// --- dialog ---------------------------------------------------------------

FloorZoneDialog::FloorZoneDialog(const config::FloorZoneInput& input, bool adding, QWidget* parent)
    : QDialog(parent), m_number(new QSpinBox(this)), m_description(new QLineEdit(input.description, this))
{
    setWindowTitle(adding ? QStringLiteral("Add Floor Zone List") : QStringLiteral("Modify Floor Zone List"));
    m_number->setRange(0, 99);
    // The spin box allows 0 to 99. A code that is not a number starts it at 0.
    m_number->setValue(input.code.trimmed().toInt());
    // Arrows only; fixed when modifying.
    if (auto* text = m_number->findChild<QLineEdit*>())
        text->setReadOnly(true);
    m_number->setEnabled(adding);
    m_description->setMaxLength(kDescriptionWidth);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Floor Zone No."), m_number);
    form->addRow(QStringLiteral("Description"), m_description);
    layout->addLayout(form);
    auto* ranges = new QGridLayout;
    const QStringList floors = config::TFloorZones::floorTexts();
    // The six ranges are laid out in two rows of three, at row i/3 and column i%3. For example,
    // Range 5 (i=4) lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        auto* group = new QGroupBox(QStringLiteral("Range %1").arg(i + 1), this);
        auto* row = new QFormLayout(group);
        m_from[i] = new QComboBox(group);
        m_to[i] = new QComboBox(group);
        for (QComboBox* box : {m_from[i], m_to[i]})
            box->addItems(floors);
        selectText(m_from[i], input.from[i]);
        selectText(m_to[i], input.to[i]);
        row->addRow(QStringLiteral("From"), m_from[i]);
        row->addRow(QStringLiteral("To"), m_to[i]);
        ranges->addWidget(group, i / 3, i % 3);
    }
    layout->addLayout(ranges);
    layout->addWidget(ui::okCancelButtons(this));
}

// cleanText gives the number without prefix or suffix. The floor texts are returned as shown in
// the boxes.
config::FloorZoneInput FloorZoneDialog::input() const
{
    config::FloorZoneInput in;
    in.code = m_number->cleanText();
    in.description = m_description->text();
    for (int i = 0; i < 6; ++i) {
        in.from[i] = m_from[i]->currentText();
        in.to[i] = m_to[i]->currentText();
    }
    return in;
}

// --- list window ----------------------------------------------------------

FloorZoneWindow::FloorZoneWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                                 QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes(), send)
{
    m_model = makeFloorZoneModel(module, QStringLiteral("Floor Zone No"));
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Floor Zone"), *m_model, m_ui, parent);
    m_window->resize(900, 480);
    // Both actions run edit. The returned list is handed to the list window as the key of the
    // edited row.
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& key) { return m_rules.remove(key); });
}

FloorZoneWindow::~FloorZoneWindow() = default;

int FloorZoneWindow::exec()
{
    return m_ui.exec(*m_window);
}

// For Modify, beginModify loads the record by the row's T_NAME, or by an empty key when no row is
// given. If it fails, edit returns nullopt and nothing changes. The same dialog reopens after a
// refusal by the rules, keeping the typed values. Success returns the code2 form of the typed
// code, and cancel returns nullopt.
std::optional<QStringList> FloorZoneWindow::edit(int row, bool adding)
{
    config::FloorZoneInput start;
    if (!adding) {
        const auto stored = m_rules.beginModify(row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")) : QString());
        if (!stored)
            return std::nullopt;
        start = *stored;
    }
    FloorZoneDialog dialog(start, adding, m_window.get());
    while (m_ui.exec(dialog) == QDialog::Accepted) {
        const config::FloorZoneInput typed = dialog.input();
        if (adding ? m_rules.add(typed) : m_rules.modify(typed))
            return QStringList{download::lines::code2(typed.code)};
    }
    return std::nullopt;
}

// --- picker ---------------------------------------------------------------

SelectFloorZoneWindow::SelectFloorZoneWindow(TGardovaDB& module, const QString& code, QWidget* parent)
    : QDialog(parent), m_module(module), m_model(makeFloorZoneModel(module, QStringLiteral("Floor Zone"))),
      m_grid(ui::makeGrid(m_model.get(), this)), m_buttons(ui::okCancelButtons(this))
{
    setWindowTitle(QStringLiteral("Select Floor Zone"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_buttons);
    // Selects the row of the trimmed code. A code that is not found leaves no row selected.
    const int row = m_model->find({code.trimmed()});
    if (row >= 0)
        m_grid->selectRow(row);
    resize(900, 420);
}

// The grid goes before the model it shows.
SelectFloorZoneWindow::~SelectFloorZoneWindow()
{
    delete m_grid;
}

void SelectFloorZoneWindow::hideCancel()
{
    // Does nothing if the box has no Cancel button.
    if (QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel))
        cancel->hide();
}

// The trimmed T_NAME of the current row, or an empty string when there is no current index.
QString SelectFloorZoneWindow::selectedCode() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_model->text(i.row(), QStringLiteral("T_NAME")).trimmed() : QString();
}

// Calls findKey on the FloorZone table with the chosen code before closing. With no selection the
// dialog still accepts.
void SelectFloorZoneWindow::accept()
{
    const QString code = selectedCode();
    if (!code.isEmpty())
        m_module.table(ClientTable::FloorZone).findKey({code});
    QDialog::accept();
}

}  // namespace gv::client
