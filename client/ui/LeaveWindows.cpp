/*
 * Windows for leave records: a tag list of leave types, a list editor of leave records with its
 * add/modify dialog and search, and a report selection dialog. LeaveListWindow shows the Leave
 * table in the order chosen on a radio panel. Each change of order resets the table index, reloads
 * the model and selects the first row. Add and Modify go through LeaveEditorDialog, whose buttons
 * call back into pickCard and pickType, while TLeaveRecords decides whether a record is stored.
 * LeaveReportWindow turns its Don't Care groups into a selection and hands the built report to the
 * viewer.
 */
#include "client/ui/LeaveWindows.h"

#include "client/GardovaDB.h"
#include "client/attendance_edit/LeaveTypes.h"
#include "common/Clock.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/PickDialog.h"
#include "common/widgets/RadioChoices.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::client {

using attendance_edit::LeaveInput;
using attendance_edit::LeaveOrder;
using attendance_edit::TLeaveRecords;

namespace {

// Opens a table only when it is not open yet, so calling it before each use never reopens a table.
void openWhenClosed(TGardovaDB& module, ClientTable t)
{
    if (!module.table(t).isOpen())
        module.openTable(t);
}

}  // namespace

LeaveTypeWindow::LeaveTypeWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent)
    : TagListWindow(module, std::make_unique<attendance_edit::TLeaveTypes>(module, ui.boxes()), ui, parent)
{
}

// ----------------------------------------------------------- GetDateDialog

GetDateDialog::GetDateDialog(const QString& caption, const QString& label, const QDate& date, QWidget* parent)
    : QDialog(parent), m_date(new QDateEdit(date, this))
{
    setWindowTitle(caption);
    m_date->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    m_date->setCalendarPopup(true);
    auto* form = new QFormLayout(this);
    form->addRow(label, m_date);
    form->addRow(ui::okCancelButtons(this));
}

// ------------------------------------------------------- LeaveEditorDialog

LeaveEditorDialog::LeaveEditorDialog(const QString& caption, const LeaveInput& input, bool adding, PickCard pickCard,
                                     PickType pickType, QWidget* parent)
    : QDialog(parent), m_input(input), m_date(new QDateEdit(input.date, this)), m_card(new QLineEdit(input.cardNo, this)),
      m_name(new QLineEdit(input.name, this)), m_dept(new QLineEdit(input.department, this)),
      m_job(new QLineEdit(input.title, this)), m_pickCard(new QPushButton(QStringLiteral("Select Card Holder"), this)),
      m_type(new QPushButton(input.type, this)), m_paid(new QComboBox(this)), m_full(new QComboBox(this))
{
    setWindowTitle(caption);
    m_date->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    m_date->setDateRange(TLeaveRecords::FirstDate, TLeaveRecords::LastDate);
    m_date->setCalendarPopup(true);
    // Date and card can be chosen only when adding; when modifying they stay as read.
    m_date->setEnabled(adding);
    m_pickCard->setEnabled(adding);
    // Card, name, department and job title are filled only from the card picker, never typed.
    for (QLineEdit* e : {m_card, m_name, m_dept, m_job})
        e->setReadOnly(true);
    m_paid->addItems(TLeaveRecords::paidChoices());
    m_paid->setCurrentText(TLeaveRecords::choiceOrFirst(TLeaveRecords::paidChoices(), input.paid));
    m_full->addItems(TLeaveRecords::fullChoices());
    m_full->setCurrentText(TLeaveRecords::choiceOrFirst(TLeaveRecords::fullChoices(), input.full));
    for (QPushButton* b : {m_pickCard, m_type})
        b->setAutoDefault(false);
    connect(m_pickCard, &QPushButton::clicked, this, [this, pickCard] {
        if (const auto c = pickCard()) {
            // The picked list is read by position: card, name, department, job title, the order
            // pickCard returns.
            m_card->setText(c->value(0));
            m_name->setText(c->value(1));
            m_dept->setText(c->value(2));
            m_job->setText(c->value(3));
        }
    });
    connect(m_type, &QPushButton::clicked, this, [this, pickType] {
        // Cancelling the type picker keeps the type already shown.
        if (const auto t = pickType())
            m_type->setText(*t);
    });
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Card No"), m_card);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Department"), m_dept);
    form->addRow(QStringLiteral("Job Title"), m_job);
    form->addRow(QString(), m_pickCard);
    form->addRow(QStringLiteral("Leave Type"), m_type);
    form->addRow(QStringLiteral("On Paid"), m_paid);
    form->addRow(QStringLiteral("Full Day"), m_full);
    form->addRow(ui::okCancelButtons(this));
}

LeaveInput LeaveEditorDialog::input() const
{
    // Starts from the input given to the constructor, so fields with no widget keep their values.
    LeaveInput in = m_input;
    in.date = m_date->date();
    in.cardNo = m_card->text();
    in.name = m_name->text();
    in.department = m_dept->text();
    in.title = m_job->text();
    in.type = m_type->text();
    in.paid = m_paid->currentText();
    in.full = m_full->currentText();
    return in;
}

// --------------------------------------------------------- LeaveListWindow

LeaveListWindow::LeaveListWindow(TGardovaDB& module, const ui::WindowContext& ui, const IClock& clock, QWidget* parent)
    : m_module(module), m_ui(ui), m_clock(clock), m_rules(module, ui.boxes(), clock)
{
    openWhenClosed(module, ClientTable::Leave);
    openWhenClosed(module, ClientTable::LeaveType);
    db::Table& leave = module.table(ClientTable::Leave);
    // Opens in card/date order, which matches radio choice 0 set below.
    leave.setIndexName(TLeaveRecords::indexOf(LeaveOrder::CardDate));
    leave.first();
    m_model = std::make_unique<ui::TableModel>(
        leave, std::vector<ui::ModelColumn>{{QStringLiteral("T_DATE"), QStringLiteral("Date"), 0, {}},
                                            {QStringLiteral("T_CARDNO"), QStringLiteral("Card No"), 8, {}},
                                            {QStringLiteral("T_NAME"), QStringLiteral("Name"), 0, {}},
                                            {QStringLiteral("T_DEPT"), QStringLiteral("Department"), 0, {}},
                                            {QStringLiteral("T_JOB"), QStringLiteral("Job Title"), 0, {}},
                                            {QStringLiteral("T_TYPE"), QStringLiteral("Leave Type"), 0, {}},
                                            {QStringLiteral("T_PAID"), QStringLiteral("On Paid"), 0, {}},
                                            {QStringLiteral("T_FULL"), QStringLiteral("Full Day"), 0, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(TLeaveRecords::ListCaption, *m_model, m_ui, parent);
    m_order = new ui::RadioChoices(QStringLiteral("List Order"),
                                   {QStringLiteral("Card No/Date"), QStringLiteral("Date/Card No")}, 2, m_window.get());
    m_order->setCurrent(0);
    m_window->addPanel(m_order);
    // On a new order the index is switched, the model reloaded, and row 0 selected, or no row when
    // the table is empty.
    QObject::connect(m_order, &ui::RadioChoices::currentChanged, m_window.get(), [this] {
        m_module.table(ClientTable::Leave).setIndexName(TLeaveRecords::indexOf(currentOrder()));
        m_model->reload();
        m_window->setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
    });
    using Action = ui::ListEditor::Action;
    m_window->setHandler(Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setHandler(Action::Delete, [this](int row) -> std::optional<QStringList> {
        if (row < 0)
            return std::nullopt;
        const QString card = m_model->text(row, QStringLiteral("T_CARDNO"));
        // Grid dates are parsed as yyyy/MM/dd. Text in any other form gives an invalid QDate,
        // which is still passed to remove.
        const QDate date = QDate::fromString(m_model->text(row, QStringLiteral("T_DATE")), QStringLiteral("yyyy/MM/dd"));
        if (!m_rules.remove(card, date))
            return std::nullopt;
        return QStringList{};
    });
    m_window->addCommand(QStringLiteral("&Find Record"), [this] { findRecord(); });
    m_window->resize(820, 480);
}

LeaveListWindow::~LeaveListWindow() = default;

int LeaveListWindow::exec()
{
    return m_ui.exec(*m_window);
}

LeaveOrder LeaveListWindow::currentOrder() const
{
    // Radio index 1 is Date/Card No; any other index, including none, means card/date.
    return m_order->current() == 1 ? LeaveOrder::DateCard : LeaveOrder::CardDate;
}

std::optional<QStringList> LeaveListWindow::pickCard()
{
    openWhenClosed(m_module, ClientTable::User);
    ui::PickDialog d(QStringLiteral("Select Card"), m_module.table(ClientTable::User),
                     {{QStringLiteral("T_CARDNO"), QStringLiteral("Card #"), 8, {}},
                      {QStringLiteral("T_STAFFN"), QStringLiteral("Name"), 0, {}},
                      {QStringLiteral("T_STAFFC"), QStringLiteral("Staff Code"), 0, {}},
                      {QStringLiteral("T_DEPART"), QStringLiteral("Dept"), 0, {}},
                      {QStringLiteral("T_TITLE"), QStringLiteral("Title"), 0, {}},
                      {QStringLiteral("T_ACCESS"), QStringLiteral("Door Accessibility"), 0, {}}},
                     m_window.get());
    // OK with no row selected counts the same as Cancel.
    if (m_ui.exec(d) != QDialog::Accepted || d.currentRow() < 0)
        return std::nullopt;
    // The order card, name, department, title matches what LeaveEditorDialog and findRecord read
    // by position.
    return QStringList{d.chosen(QStringLiteral("T_CARDNO")), d.chosen(QStringLiteral("T_STAFFN")),
                       d.chosen(QStringLiteral("T_DEPART")), d.chosen(QStringLiteral("T_TITLE"))};
}

std::optional<QString> LeaveListWindow::pickType()
{
    openWhenClosed(m_module, ClientTable::LeaveType);
    ui::PickDialog d(QStringLiteral("Select Leave Type"), m_module.table(ClientTable::LeaveType),
                     {{QStringLiteral("T_NAME"), QStringLiteral("Name"), 0, {}},
                      {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}}},
                     m_window.get());
    if (m_ui.exec(d) != QDialog::Accepted || d.currentRow() < 0)
        return std::nullopt;
    return d.chosen(QStringLiteral("T_NAME"));
}

std::optional<QStringList> LeaveListWindow::edit(int row, bool adding)
{
    LeaveInput input;
    if (adding) {
        // Adding starts from newRecord. Modifying reads the stored record for the row's card and
        // date and stops if that record is gone.
        input = m_rules.newRecord();
    } else {
        if (row < 0)
            return std::nullopt;
        const auto stored = m_rules.read(
            m_model->text(row, QStringLiteral("T_CARDNO")),
            QDate::fromString(m_model->text(row, QStringLiteral("T_DATE")), QStringLiteral("yyyy/MM/dd")));
        if (!stored)
            return std::nullopt;
        input = *stored;
    }
    // A refused add reopens a new dialog built from what was entered, so the user can correct it.
    // A refused modify ends without a change.
    for (;;) {
        LeaveEditorDialog d(adding ? TLeaveRecords::AddCaption : TLeaveRecords::ChangeCaption, input, adding,
                            [this] { return pickCard(); }, [this] { return pickType(); }, m_window.get());
        if (m_ui.exec(d) != QDialog::Accepted)
            return std::nullopt;
        input = d.input();
        if (adding ? m_rules.add(input) : m_rules.modify(input))
            return QStringList{TLeaveRecords::searchKey(currentOrder(), input.cardNo, input.date)};
        if (!adding)
            return std::nullopt;
    }
}

void LeaveListWindow::findRecord()
{
    // Asks for a date, starting at today, and then for a card; cancelling either step does
    // nothing.
    GetDateDialog date(QStringLiteral("Record Date"), QStringLiteral("Date"), m_clock.now().date(), m_window.get());
    if (m_ui.exec(date) != QDialog::Accepted)
        return;
    const auto card = pickCard();
    if (!card)
        return;
    m_rules.find(currentOrder(), card->value(0), date.dateEdit()->date());
    // The same card and date build the key that selects the matching grid row after find.
    const QString key = TLeaveRecords::searchKey(currentOrder(), card->value(0), date.dateEdit()->date());
    m_window->setCurrentRow(m_model->find({key}));
}

// ------------------------------------------------------- LeaveReportWindow

LeaveReportWindow::LeaveReportWindow(TGardovaDB& module, gv::reports::IReportViewer& viewer,
                                     const ui::WindowContext& ui, const IClock& clock, QWidget* parent)
    : QDialog(parent), m_module(module), m_viewer(viewer), m_ui(ui), m_clock(clock)
{
    setWindowTitle(QStringLiteral("Leave Report"));
    openWhenClosed(module, ClientTable::Leave);
    QStringList cards;
    QStringList names;
    // Card numbers and names for the range combos; the third list is not requested.
    module.fillPickLists(&cards, &names, nullptr);
    QStringList types;
    db::Table& t = module.table(ClientTable::LeaveType);
    if (!t.isOpen())
        module.openTable(ClientTable::LeaveType);
    // Leave type names, trimmed, in the table's current order.
    for (t.first(); !t.eof(); t.next())
        types << t.fieldText(QStringLiteral("T_NAME")).trimmed();

    auto* layout = new QVBoxLayout(this);
    QWidget* box = nullptr;
    m_cards = makeRange(QStringLiteral("Card No"), cards, &box);
    // On a non-editable combo, setCurrentText only selects a matching item. If "000000" or
    // "999999" is not in the list, the choice made by makeRange stays.
    m_cards.from->setCurrentText(QStringLiteral("000000"));
    m_cards.to->setCurrentText(QStringLiteral("999999"));
    layout->addWidget(box);
    m_names = makeRange(QStringLiteral("Card Holder Name"), names, &box);
    layout->addWidget(box);

    auto* dates = new QGroupBox(QStringLiteral("Date"), this);
    // Both dates start at today.
    m_fromDate = new QDateEdit(clock.now().date(), dates);
    m_toDate = new QDateEdit(clock.now().date(), dates);
    for (QDateEdit* e : {m_fromDate, m_toDate}) {
        e->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
        e->setCalendarPopup(true);
    }
    auto* dateForm = new QFormLayout(dates);
    dateForm->addRow(QStringLiteral("From"), m_fromDate);
    dateForm->addRow(QStringLiteral("To"), m_toDate);
    layout->addWidget(dates);

    auto* dept = new QGroupBox(QStringLiteral("Department"), this);
    m_deptDontCare = new QCheckBox(QStringLiteral("Don't Care"), dept);
    m_dept = new QComboBox(dept);
    m_dept->addItems(attendance_edit::AttendanceEditReports::departmentEntries(module.database()));
    auto* deptForm = new QFormLayout(dept);
    deptForm->addRow(m_deptDontCare);
    deptForm->addRow(QStringLiteral("Department Name"), m_dept);
    // Department starts as Don't Care with its combo disabled, and unchecking the box enables the
    // combo.
    m_deptDontCare->setChecked(true);
    m_dept->setEnabled(false);
    connect(m_deptDontCare, &QCheckBox::toggled, m_dept, [this](bool on) { m_dept->setEnabled(!on); });
    layout->addWidget(dept);

    m_types = makeRange(QStringLiteral("Leave Type"), types, &box);
    layout->addWidget(box);
    auto* buttons = ui::okCancelButtons(this);
    // The OK button's accepted signal is rewired to run. OK therefore builds the report and leaves
    // this dialog open instead of accepting it.
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { run(); });
    layout->addWidget(buttons);
}

// Builds a group box with a Don't Care box and From/To combos over the same items, hands the box
// back through box and returns the widgets. From starts at the first item and To at the last, and
// both stay disabled while Don't Care is checked.
LeaveReportWindow::Group LeaveReportWindow::makeRange(const QString& title, const QStringList& items, QWidget** box)
{
    auto* g = new QGroupBox(title, this);
    Group r;
    r.dontCare = new QCheckBox(QStringLiteral("Don't Care"), g);
    r.from = new QComboBox(g);
    r.to = new QComboBox(g);
    for (QComboBox* c : {r.from, r.to}) {
        c->addItems(items);
        c->setEnabled(false);
    }
    if (!items.isEmpty())
        r.to->setCurrentIndex(int(items.size()) - 1);
    r.dontCare->setChecked(true);
    // r is captured by value, and its pointers are to combos that are children of g, the lambda's
    // context object.
    connect(r.dontCare, &QCheckBox::toggled, g, [r](bool on) {
        r.from->setEnabled(!on);
        r.to->setEnabled(!on);
    });
    auto* form = new QFormLayout(g);
    form->addRow(r.dontCare);
    form->addRow(QStringLiteral("From"), r.from);
    form->addRow(QStringLiteral("To"), r.to);
    *box = g;
    return r;
}

attendance_edit::LeaveReportSelection LeaveReportWindow::selection() const
{
    attendance_edit::LeaveReportSelection s;
    s.from = m_fromDate->date();
    s.to = m_toDate->date();
    // A checked Don't Care gives no range at all. Otherwise the range is the two combo texts as
    // they are shown.
    const auto range = [](const Group& g) -> std::optional<attendance_edit::TextRange> {
        if (g.dontCare->isChecked())
            return std::nullopt;
        return attendance_edit::TextRange{g.from->currentText(), g.to->currentText()};
    };
    s.cards = range(m_cards);
    s.names = range(m_names);
    s.types = range(m_types);
    // Department is set only while its Don't Care box is unchecked.
    if (!m_deptDontCare->isChecked())
        s.department = m_dept->currentText();
    return s;
}

void LeaveReportWindow::run()
{
    // Today's date goes to leaveReport along with the selection. An empty result shows the
    // not-found notice, and nothing is previewed.
    auto report =
        attendance_edit::AttendanceEditReports::leaveReport(m_module.database(), selection(), m_clock.now().date());
    if (!report) {
        m_ui.notice(attendance_edit::AttendanceEditReports::NotFoundText);
        return;
    }
    m_viewer.preview(std::move(*report));
}

}  // namespace gv::client
