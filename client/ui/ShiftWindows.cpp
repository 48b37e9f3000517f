/*
 * Edits the Shift table: a list window with a side panel showing the selected shift's hours per
 * day kind, an editor dialog for one shift row, and a small time dialog. ShiftListWindow wraps the
 * table in a two-column TableModel and a ListEditorWindow. Full rows are read and written through
 * m_rules, so the panel re-reads the current shift whenever the current row changes or the model
 * resets. In Edit mode, Add and Modify open ShiftEditorDialog, which changes its own copy of the
 * row; that copy is written back only when the editor is accepted. The other modes remove the
 * editing actions, and Pick mode returns the chosen name.
 */
#include "client/ui/ShiftWindows.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace gv::client {

using gv::attendance::DayKind;
using gv::attendance::ShiftRow;
using attendance_edit::TShifts;

namespace {

// Parses a trimmed "hh:mm" text and falls back to midnight when it is invalid. For example, "
// 08:30 " gives 08:30 and "25:00" gives 00:00.
QTime timeOf(const QString& hhmm)
{
    const QTime t = QTime::fromString(hhmm.trimmed(), QStringLiteral("hh:mm"));
    return t.isValid() ? t : QTime(0, 0);
}

// The display order of the rows, Sunday first and the two holiday kinds last. The arrays below are
// indexed by each kind's enum value, not by its position here.
constexpr std::array<DayKind, gv::attendance::DayKindCount> kKinds{DayKind::Sun, DayKind::Mon, DayKind::Tue,
                                                                DayKind::Wed, DayKind::Thu, DayKind::Fri,
                                                                DayKind::Sat, DayKind::Hl1, DayKind::Hl2};

}  // namespace

// ------------------------------------------------------------- TimeDialog

TimeDialog::TimeDialog(const QString& start, const std::optional<QString>& end, QWidget* parent)
    : QDialog(parent), m_start(new QTimeEdit(timeOf(start), this))
{
    // With an end given, the dialog shows a start and end pair; without one, it shows a single
    // time.
    setWindowTitle(end ? QStringLiteral("Time Interval") : QStringLiteral("Time"));
    m_start->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* form = new QFormLayout(this);
    form->addRow(end ? QStringLiteral("Start Time") : QStringLiteral("Time"), m_start);
    if (end) {
        m_end = new QTimeEdit(timeOf(*end), this);
        m_end->setDisplayFormat(QStringLiteral("HH:mm"));
        form->addRow(QStringLiteral("End Time"), m_end);
        // The end is kept not earlier than the start.
        connect(m_start, &QTimeEdit::timeChanged, this, [this](QTime t) { m_end->setMinimumTime(t); });
        // timeChanged fires only on later edits, so the first minimum is set by hand; an end
        // already earlier than the start is raised to it.
        m_end->setMinimumTime(m_start->time());
    }
    form->addRow(ui::okCancelButtons(this));
}

// ------------------------------------------------------- ShiftEditorDialog

ShiftEditorDialog::ShiftEditorDialog(const ShiftRow& row, const ui::WindowContext& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_row(row), m_desc(new QLineEdit(row.T_DESC.trimmed(), this)),
      m_grace(new QSpinBox(this))
{
    setWindowTitle(TShifts::EditorCaption);
    m_desc->setMaxLength(TShifts::DescriptionWidth);
    m_grace->setRange(0, TShifts::MaxGrace);
    // The stored grace text becomes minutes, and the box's range keeps it between 0 and MaxGrace.
    m_grace->setValue(TShifts::graceMinutes(row.hours.T_GRACE));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 0, 0);
    grid->addWidget(m_desc, 0, 1, 1, 2);
    // Row 0 holds the description, so the day rows start at 1.
    int r = 1;
    for (DayKind k : kKinds) {
        const int i = static_cast<int>(k);
        m_day[i] = new QPushButton(this);
        m_min[i] = new QPushButton(this);
        // Without this, a focused day button could take Enter, and Enter would open a time dialog
        // instead of pressing OK.
        m_day[i]->setAutoDefault(false);
        m_min[i]->setAutoDefault(false);
        grid->addWidget(new QLabel(TShifts::dayKindCaption(k), this), r, 0);
        grid->addWidget(m_day[i], r, 1);
        grid->addWidget(m_min[i], r, 2);
        ++r;
        connect(m_day[i], &QPushButton::clicked, this, [this, k] {
            gv::attendance::DayHours& h = m_row.hours[k];
            TimeDialog d(h.start, h.end, this);
            if (m_ui.exec(d) != QDialog::Accepted)
                return;
            const QTime s = d.startEdit()->time();
            const QTime e = d.endEdit()->time();
            // Only the start and end are replaced; the minimum work time carries over from
            // h.minWork.
            h = TShifts::interval(s.hour(), s.minute(), e.hour(), e.minute(), h.minWork);
            showButtons();
        });
        connect(m_min[i], &QPushButton::clicked, this, [this, k] {
            gv::attendance::DayHours& h = m_row.hours[k];
            TimeDialog d(h.minWork, std::nullopt, this);
            if (m_ui.exec(d) != QDialog::Accepted)
                return;
            // The single picked time becomes the minimum work text, for example 7:30 becomes
            // TShifts::hhmm(7, 30).
            h.minWork = TShifts::hhmm(d.startEdit()->time().hour(), d.startEdit()->time().minute());
            showButtons();
        });
    }
    grid->addWidget(new QLabel(QStringLiteral("Out Grace Time (min)"), this), r, 0);
    grid->addWidget(m_grace, r, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ui::okCancelButtons(this));
    showButtons();
}

// Refreshes every button from m_row, so it must run after each change to m_row.
void ShiftEditorDialog::showButtons()
{
    for (DayKind k : kKinds) {
        m_day[static_cast<int>(k)]->setText(TShifts::dayCaption(m_row.hours[k], QStringLiteral("to")));
        m_min[static_cast<int>(k)]->setText(m_row.hours[k].minWork);
    }
}

// Merges the hours edited in m_row with the current description and grace; a grace of 5 is stored
// as the text "5".
ShiftRow ShiftEditorDialog::row() const
{
    ShiftRow r = m_row;
    r.T_DESC = m_desc->text();
    r.hours.T_GRACE = QString::number(m_grace->value());
    return r;
}

// --------------------------------------------------------- ShiftListWindow

ShiftListWindow::ShiftListWindow(TGardovaDB& module, const ui::WindowContext& ui, Mode mode, QWidget* parent)
        : m_ui(ui), m_rules(module, ui.boxes()), m_mode(mode)
{
    // The table must be open before the model is built on it.
    db::Table& shifts = module.table(ClientTable::Shift);
    if (!shifts.isOpen())
        module.openTable(ClientTable::Shift);
    m_model = std::make_unique<ui::TableModel>(
        shifts, std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Shift Name"), 0, {}},
                                             {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}}});
    // The window is owned through a unique_ptr, and the caller's parent is handed on to it.
    m_window = std::make_unique<ui::ListEditorWindow>(TShifts::ListCaption, *m_model, m_ui, parent);

    auto* panel = new QGroupBox(QStringLiteral("Define Working Hour"), m_window.get());
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("Start Time"), panel), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Time"), panel), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Min Work Time"), panel), 0, 3);
    int r = 1;
    // Builds a grid of nine rows by three labels (start, end and minimum work) that showPanel()
    // fills.
    for (DayKind k : kKinds) {
        grid->addWidget(new QLabel(TShifts::dayKindCaption(k), panel), r, 0);
        for (int c = 0; c < 3; ++c) {
            m_panel[static_cast<int>(k)][c] = new QLabel(panel);
            grid->addWidget(m_panel[static_cast<int>(k)][c], r, c + 1);
        }
        ++r;
    }
    grid->addWidget(new QLabel(QStringLiteral("Out Grace Time (min)"), panel), r, 0);
    m_grace = new QLabel(panel);
    grid->addWidget(m_grace, r, 1);
    m_window->addPanel(panel);
    QObject::connect(m_window->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, m_window.get(),
                     [this] { showPanel(); });
    // A model reset can change which shift sits at the current row, so the panel is rebuilt then
    // too.
    QObject::connect(m_model.get(), &QAbstractItemModel::modelReset, m_window.get(), [this] { showPanel(); });

    using Action = ui::ListEditor::Action;
    // Stored so that editShift() reaches the editor through one function; it gives nullopt when
    // the editor is cancelled.
    m_editShift = [this](const ShiftRow& row) -> std::optional<ShiftRow> {
        ShiftEditorDialog d(row, m_ui, m_window.get());
        if (m_ui.exec(d) != QDialog::Accepted)
            return std::nullopt;
        return d.row();
    };
    if (mode == Mode::Edit) {
        m_window->setHandler(Action::Add, [this](int) { return add(); });
        m_window->setHandler(Action::Modify, [this](int row) { return modify(row); });
        m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& name) {
            // An empty name is refused without calling remove; otherwise the result of
            // m_rules.remove decides.
            return !name.isEmpty() && m_rules.remove(name);
        });
    } else {
        // Modify is removed here and then set again below, so a double-click still reaches a
        // handler in these modes.
        for (Action a : {Action::Add, Action::Modify, Action::Delete})
            m_window->removeAction(a);
        // A double-click chooses the row in pick mode and does nothing else.
        m_window->setHandler(Action::Modify, [this](int) -> std::optional<QStringList> {
            if (m_mode == Mode::Pick) {
                m_chosen = currentName();
                m_window->accept();
            }
            // nullopt tells the list editor that no row was changed.
            return std::nullopt;
        });
        if (mode == Mode::Pick)
            m_window->addCommand(QStringLiteral("&OK"), [this] {
                m_chosen = currentName();
                m_window->accept();
            });
    }
    m_window->resize(560, 560);
    // Selecting the first row, when there is one, lets the panel open filled.
    if (m_model->rowCount() > 0)
        m_window->setCurrentRow(0);
    // Called even for an empty table, so all labels start blank.
    showPanel();
}

ShiftListWindow::~ShiftListWindow() = default;

int ShiftListWindow::exec()
{
    return m_ui.exec(*m_window);
}

QString ShiftListWindow::currentName() const
{
    const int row = m_window->currentRow();
    // An empty name means no current row.
    return row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")) : QString();
}

void ShiftListWindow::positionOn(const QString& name)
{
    // An unknown name leaves the current row as it was, but the panel is still refreshed.
    const int row = m_model->find({name});
    if (row >= 0)
        m_window->setCurrentRow(row);
    showPanel();
}

void ShiftListWindow::showPanel()
{
    const QString name = currentName();
    // The full row is read through m_rules because the model only carries the name and
    // description; no name or a failed read blanks every label.
    const std::optional<ShiftRow> row = name.isEmpty() ? std::nullopt : m_rules.read(name);
    for (DayKind k : kKinds) {
        const auto& labels = m_panel[static_cast<int>(k)];
        labels[0]->setText(row ? row->hours[k].start : QString());
        labels[1]->setText(row ? row->hours[k].end : QString());
        labels[2]->setText(row ? row->hours[k].minWork : QString());
    }
    m_grace->setText(row ? row->hours.T_GRACE.trimmed() : QString());
}

QStringList ShiftListWindow::panelTexts(DayKind k) const
{
    const auto& labels = m_panel[static_cast<int>(k)];
    // The order is start, end, then minimum work time, the same as the panel's columns.
    return {labels[0]->text(), labels[1]->text(), labels[2]->text()};
}

QString ShiftListWindow::panelGrace() const
{
    return m_grace->text();
}

// Returns whether the editor was accepted, not whether modify() succeeded; false too when the row
// cannot be read.
bool ShiftListWindow::editShift(const QString& name)
{
    const std::optional<ShiftRow> row = m_rules.read(name);
    if (!row)
        return false;
    const std::optional<ShiftRow> edited = m_editShift(*row);
    if (edited)
        m_rules.modify(name, *edited);
    return edited.has_value();
}

std::optional<QStringList> ShiftListWindow::add()
{
    QInputDialog input(m_window.get());
    input.setWindowTitle(m_ui.title());
    input.setLabelText(TShifts::ShortNamePrompt);
    if (m_ui.exec(input) != QDialog::Accepted)
        return std::nullopt;
    // m_rules.add returns the stored name, or nullopt when it refuses the input.
    const std::optional<QString> name = m_rules.add(input.textValue());
    if (!name)
        return std::nullopt;
    // The new shift is opened in the editor at once; if the editor is cancelled, the row keeps the
    // values add() gave it.
    editShift(*name);
    return QStringList{*name};
}

std::optional<QStringList> ShiftListWindow::modify(int row)
{
    // A negative index means no row is selected.
    if (row < 0)
        return std::nullopt;
    const QString name = m_model->text(row, QStringLiteral("T_NAME"));
    editShift(name);
    // The name is returned even if the editor was cancelled, so the list refreshes that row either
    // way.
    return QStringList{name};
}

}  // namespace gv::client
