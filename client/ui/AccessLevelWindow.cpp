/*
 * Builds the access-level list window and its dialogs: a grid of levels from the access table,
 * with a second grid below it listing the doors of the selected level and their time-zone codes.
 * Moving the current level or resetting the model refills the door grid from m_rules.doorRows.
 * Double-clicking a door opens a time-zone picker and writes the choice back through m_rules. Add
 * asks for a number and description, checks that the number is free, then asks for a date range.
 * Modify edits the description and range of a record from m_rules.beginModify. A picker dialog
 * reuses the same two grids and, on OK, moves the table's cursor to the chosen level.
 */
#include "client/ui/AccessLevelWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "client/ui/TimeZoneWindow.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"
#include "download/Lines.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gv::client {

namespace {

// The same width limits the line edit and cuts the text in askDescription, so add and modify store
// descriptions of equal length.
constexpr int kDescriptionWidth = 30;
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Six captions, in the order fillLevelDoorGrid writes its cells.
QStringList doorCaptions()
{
    return {QStringLiteral("Door#"),   QStringLiteral("Door Name"), QStringLiteral("Bus No"),
            QStringLiteral("Unit No"), QStringLiteral("Door No"),   QStringLiteral("Time Zone")};
}

}  // namespace

// --- dialogs --------------------------------------------------------------

AccessLevelDialog::AccessLevelDialog(QWidget* parent)
    : QDialog(parent), m_number(new QSpinBox(this)), m_description(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Access Level"));
    // The spin box allows only numbers from 2 to 99 and starts at the lowest of them.
    m_number->setRange(2, 99);
    m_number->setValue(2);
    m_description->setMaxLength(kDescriptionWidth);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("No"), m_number);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(ui::okCancelButtons(this));
}

DateRangeDialog::DateRangeDialog(const config::DateRange& range, const QDate& today, QWidget* parent)
    : QDialog(parent), m_from(new QDateEdit(this)), m_to(new QDateEdit(this))
{
    setWindowTitle(QStringLiteral("Date Range"));
    for (QDateEdit* e : {m_from, m_to}) {
        e->setDisplayFormat(kDateFormat);
        e->setCalendarPopup(true);
        e->setMaximumDate(QDate(9999, 12, 31));
    }
    // An invalid stored start falls back to today, and an invalid end falls back to the start just
    // chosen, so neither edit opens on a null date.
    m_from->setDate(range.from.isValid() ? range.from : today);
    m_to->setDate(range.to.isValid() ? range.to : m_from->date());
    // When the start moves, config::followStart computes the new end from both dates; the end edit
    // is only written here, never read back into the start.
    connect(m_from, &QDateEdit::dateChanged, this, [this] {
        m_to->setDate(config::followStart({m_from->date(), m_to->date()}).to);
    });
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("From"), m_from);
    form->addRow(QStringLiteral("To"), m_to);
    form->addRow(ui::okCancelButtons(this));
}

config::DateRange DateRangeDialog::range() const
{
    // The caller gets the range as adjusted by config::limitedRange, not the raw dates from the
    // edits.
    return config::limitedRange({m_from->date(), m_to->date()});
}

std::optional<QString> askDescription(const ui::WindowContext& ui, const QString& text, QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Description"));
    dialog.setLabelText(QStringLiteral("Description"));
    dialog.setTextValue(text);
    if (ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Text longer than kDescriptionWidth is cut here, because the input dialog itself sets no
    // length limit.
    return dialog.textValue().left(kDescriptionWidth);
}

// --- door grid ------------------------------------------------------------

QTableWidget* makeLevelDoorGrid(const QStringList& captions, QWidget* parent)
{
    auto* grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setHorizontalHeaderLabels(captions);
    // Cells are read-only and whole single rows are selected, so a double-click names exactly one
    // door.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void fillLevelDoorGrid(QTableWidget* grid, const std::vector<config::LevelDoorRow>& rows)
{
    // The row count is set first so that setItem can fill every cell; the time zone appears as the
    // plain number in d.code.
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const config::LevelDoorRow& d = rows[r];
        const QStringList cells{QString::number(d.number), d.name, QString::number(d.bus), QString::number(d.unit),
                                QString::number(d.doorNo), QString::number(d.code)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

std::unique_ptr<ui::TableModel> makeAccessLevelModel(TGardovaDB& module)
{
    db::Table& table = module.table(ClientTable::Access);
    // The table is opened only when it is closed, since both the window and the picker build their
    // models through this function.
    if (!table.isOpen())
        module.openTable(ClientTable::Access);
    // Column widths follow the stored fields: the description width matches kDescriptionWidth.
    return std::make_unique<ui::TableModel>(
        table, std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Access No"), 9, {}},
                                            {QStringLiteral("T_DESC"), QStringLiteral("Description"), 30, {}},
                                            {QStringLiteral("T_SDATE"), QStringLiteral("Start Date"), 10, {}},
                                            {QStringLiteral("T_EDATE"), QStringLiteral("End Date"), 10, {}}});
}

// --- pickers --------------------------------------------------------------

LevelPickerDialog::LevelPickerDialog(const QString& caption, std::unique_ptr<ui::TableModel> model,
                                     const QStringList& captions, Rows rows, ShowDoor showDoor, const QString& code,
                                     QWidget* parent)
    : QDialog(parent), m_model(std::move(model)), m_rowsOf(std::move(rows)), m_showDoor(std::move(showDoor)),
      m_grid(ui::makeGrid(m_model.get(), this)), m_doors(makeLevelDoorGrid(captions, this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_doors, 1);
    layout->addWidget(ui::okCancelButtons(this));
    // Moving the current level refills the door grid; a double-click hands that door to the
    // showDoor callback with this dialog as owner.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showDoors(); });
    connect(m_doors, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { this->showDoor(row); });
    // If the trimmed code is not found, no level row becomes current and the door grid shows the
    // doors of an empty code.
    const int row = m_model->find({code.trimmed()});
    if (row >= 0)
        m_grid->selectRow(row);
    // Called directly so the door grid is filled even when no selection change fires.
    showDoors();
    resize(760, 640);
}

// The grid goes before the model it shows.
LevelPickerDialog::~LevelPickerDialog()
{
    // m_grid is a child widget and would otherwise be deleted by the QDialog destructor, which
    // runs only after the members, m_model included, are gone.
    delete m_grid;
}

QString LevelPickerDialog::selectedCode() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_model->text(i.row(), QStringLiteral("T_NAME")).trimmed() : QString();
}

void LevelPickerDialog::showDoors()
{
    // m_rows is kept so showDoor can map a grid row back to its door.
    m_rows = m_rowsOf(selectedCode());
    fillLevelDoorGrid(m_doors, m_rows);
}

void LevelPickerDialog::showDoor(int doorRow)
{
    // Rows outside m_rows are ignored.
    if (doorRow >= 0 && doorRow < int(m_rows.size()))
        m_showDoor(m_rows[doorRow], this);
}

void LevelPickerDialog::accept()
{
    const QString code = selectedCode();
    // On OK the table's cursor moves to the chosen level so that the caller reads that row; with
    // no level selected the cursor stays where it was.
    if (!code.isEmpty())
        m_model->table().findKey({code});
    QDialog::accept();
}

std::unique_ptr<LevelPickerDialog> makeSelectAccessibilityWindow(TGardovaDB& module, const ui::WindowContext& ui,
                                                                 config::TTimeSetCache& cache, const QString& code,
                                                                 QWidget* parent)
{
    // module and cache are captured by reference, so both must outlive the dialog. The door
    // callback opens a time-zone window on the door's code with Cancel hidden, and ignores its
    // result, so the picker only shows the zone.
    return std::make_unique<LevelPickerDialog>(
        QStringLiteral("Select Accessibility"), makeAccessLevelModel(module), doorCaptions(),
        [&module](const QString& c) { return config::accessDoorRows(module, c); },
        [&module, &cache, ui](const config::LevelDoorRow& door, QWidget* owner) {
            SelectTimeZoneWindow zone(module, cache, download::lines::number2(door.code), owner);
            zone.hideCancel();
            ui.exec(zone);
        },
        code, parent);
}

// --- list window ----------------------------------------------------------

AccessLevelWindow::AccessLevelWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                                     config::TTimeSetCache& cache, QWidget* parent, const IClock& clock)
    : m_module(module), m_ui(ui), m_clock(clock), m_cache(cache), m_rules(module, ui.boxes(), send)
{
    // The model is made first because the list window is built on a reference to it.
    m_model = makeAccessLevelModel(module);
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Door Accessibility"), *m_model, m_ui, parent);
    auto* panel = new QWidget(m_window.get());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Double-Click to change the door setting"), panel));
    m_doors = makeLevelDoorGrid(doorCaptions(), panel);
    layout->addWidget(m_doors);
    m_window->addPanel(panel);
    m_window->resize(760, 640);

    // m_doors is the context object of each connection, so the connections end with the door grid.
    QObject::connect(m_window->grid()->selectionModel(), &QItemSelectionModel::currentChanged, m_doors,
                     [this] { showDoors(); });
    QObject::connect(m_model.get(), &QAbstractItemModel::modelReset, m_doors, [this] { showDoors(); });
    QObject::connect(m_doors, &QTableWidget::cellDoubleClicked, m_doors, [this](int row, int) { changeDoor(row); });

    // Each handler returns the level's code in a list, or nothing when a dialog is cancelled or
    // the rules refuse.
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int) { return add(); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return modify(row); });
    m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& key) { return m_rules.remove(key); });
    // Fills the door grid for the row that is current when the window opens.
    showDoors();
}

AccessLevelWindow::~AccessLevelWindow() = default;

int AccessLevelWindow::exec()
{
    return m_ui.exec(*m_window);
}

QString AccessLevelWindow::currentCode() const
{
    const int row = m_window->currentRow();
    return row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")).trimmed() : QString();
}

void AccessLevelWindow::showDoors()
{
    // m_rows is kept so changeDoor can map a grid row back to its door.
    m_rows = m_rules.doorRows(currentCode());
    fillLevelDoorGrid(m_doors, m_rows);
}

std::optional<QStringList> AccessLevelWindow::add()
{
    AccessLevelDialog level(m_window.get());
    if (m_ui.exec(level) != QDialog::Accepted)
        return std::nullopt;
    const int number = level.numberBox()->value();
    // The free number is checked before the date dialog opens, so a taken number asks for nothing
    // more.
    if (!m_rules.isFree(number))
        return std::nullopt;
    const QDate today = m_clock.now().date();
    // Both dates start at today's date from the clock passed in.
    DateRangeDialog dates({today, today}, today, m_window.get());
    if (m_ui.exec(dates) != QDialog::Accepted)
        return std::nullopt;
    if (!m_rules.add(number, level.descriptionEdit()->text(), dates.range()))
        return std::nullopt;
    // The new code is the number formatted by download::lines::number2; modify returns edit->code
    // instead.
    return QStringList{download::lines::number2(number)};
}

std::optional<QStringList> AccessLevelWindow::modify(int row)
{
    // A negative row passes an empty code, and beginModify decides the outcome; an empty result
    // ends the edit.
    auto edit = m_rules.beginModify(row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")) : QString());
    if (!edit)
        return std::nullopt;
    const auto description = askDescription(m_ui, edit->description, m_window.get());
    if (!description)
        return std::nullopt;
    DateRangeDialog dates(edit->range, m_clock.now().date(), m_window.get());
    if (m_ui.exec(dates) != QDialog::Accepted)
        return std::nullopt;
    // The fields are copied only after both dialogs were accepted.
    edit->description = *description;
    edit->range = dates.range();
    if (!m_rules.modify(*edit))
        return std::nullopt;
    return QStringList{edit->code};
}

void AccessLevelWindow::changeDoor(int doorRow)
{
    // Ignores double-clicks outside the rows held in m_rows.
    if (doorRow < 0 || doorRow >= int(m_rows.size()))
        return;
    const QString code = currentCode();
    // Copied rather than referenced, because showDoors below replaces m_rows.
    const config::LevelDoorRow door = m_rows[doorRow];
    // An empty result stops the change before the picker opens; otherwise it holds the zone number
    // the picker starts on.
    const auto zone = m_rules.beginDoorChange(code, door);
    if (!zone)
        return;
    SelectTimeZoneWindow picker(m_module, m_cache, download::lines::number2(*zone), m_window.get());
    if (m_ui.exec(picker) != QDialog::Accepted)
        return;
    // The picked code goes back to a number through codeNumber before it is stored.
    m_rules.setDoorZone(code, door, download::lines::codeNumber(picker.selectedCode()));
    showDoors();
    // The row is selected again only if the refilled grid still has that many rows.
    if (doorRow < m_doors->rowCount())
        m_doors->selectRow(doorRow);
}

}  // namespace gv::client
