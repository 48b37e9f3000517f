/*
 * Builds the attendance dialogs: the daily and monthly transaction views over TimeAtt and
 * TimeAttMonthly, the daily and monthly report selectors, and the two late-comer reports. All of
 * them work through an AttendanceServices bundle that holds the database module, ui, viewer,
 * clock, send command and progress. The report windows use prepare-then-act: Prepare builds a
 * query from the criteria and checks that it has rows, keeps it, and only then enables Preview,
 * Export or Report. The views copy the current grid row into read-only lines tagged with their
 * column, and check TRebuildBusyCheck before any rebuild or recalculation. ProgressShown keeps the
 * optional progress window up for the life of a scope.
 */
#include "client/ui/AttendanceWindows.h"

#include "attendance/rebuild/StoredDayReevaluation.h"
#include "client/GardovaDB.h"
#include "client/attendance/AttendanceDbfExport.h"
#include "client/ui/ShiftWindows.h"
#include "common/db/Database.h"
#include "common/db/Table.h"
#include "common/widgets/RadioChoices.h"
#include "common/widgets/SelectionButtons.h"
#include "language/widgets/WindowTranslator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace gv::client {

using namespace gv::client::attendance;

namespace {

// A pick list of data (cards, names, codes, departments): never translated,
// since the criteria read its text.
QComboBox* comboOf(const QStringList& items, QWidget* parent, bool editable = true)
{
    auto* c = new QComboBox(parent);
    c->setProperty(lang::TagProperty, lang::NoTranslationTag);
    // The items are sorted on a copy, so the caller's list keeps its order. When editable is true
    // the user can also type a value that is not in the list.
    QStringList sorted = items;
    sorted.sort();
    c->addItems(sorted);
    c->setEditable(editable);
    return c;
}

// A date picker of the attendance windows: today, 1999/01/01 to 2099/12/31.
QDateEdit* datePicker(const IClock& clock, QWidget* parent)
{
    // The picker starts on the clock's current date. setDateRange then moves a date outside the
    // picker range into it.
    auto* d = new QDateEdit(clock.now().date(), parent);
    d->setDateRange(PickerFirstDay, PickerLastDay);
    d->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Asks for the CSV name; the file goes to the program folder.
std::optional<QString> askCsvPath(const ui::WindowContext& ui, QWidget* parent, const QString& title,
                                  const QString& prompt, const QString& defaultName, const QString& folder)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultName);
    if (ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Only the file-name part is kept, so a typed "sub/a.csv" is written as "a.csv" in the folder.
    // A blank entry, or one that ends in a separator, gives an empty name and returns nothing.
    const QString name = QFileInfo(dialog.textValue().trimmed()).fileName();
    if (name.isEmpty())
        return std::nullopt;
    return QDir(folder).filePath(name);
}

// Asks for the dBASE file of a view's export.
std::optional<QString> askDbfPath(const ui::WindowContext& ui, QWidget* parent, const DbfExportLayout& layout,
                                  const QString& folder)
{
    // The dialog opens in the folder on the layout's default name plus ".DBF", and
    // setDefaultSuffix adds DBF to a name typed without an extension.
    QFileDialog dialog(parent, layout.dialogTitle, QDir(folder).filePath(layout.defaultName + QStringLiteral(".DBF")),
                       DbfFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("DBF"));
    // Cancel, or accepting with no file selected, returns nothing; otherwise the first selected
    // file is the path.
    if (ui.exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

// Writes a view's table to a dBASE file with the progress window.
std::optional<QString> exportView(AttendanceServices& s, QWidget* parent, db::Table& table,
                                  const DbfExportLayout& layout)
{
    // An empty table is reported before the file dialog is shown, so no file is asked for or
    // written.
    if (table.isEmpty()) {
        s.ui.error(NoRecordFound);
        return std::nullopt;
    }
    const auto path = askDbfPath(s.ui, parent, layout, s.module.programFolder());
    if (!path)
        return std::nullopt;
    // The progress stays open through the catch block as well, because it ends only when the
    // function returns.
    ProgressShown progress(s, DbfProgressCaption, s.tr(ExportingCaption));
    try {
        // exportToDbf reports n of total records, progressPercent turns that into a bar position,
        // and step drops calls that repeat the same position.
        exportToDbf(table, layout, *path, [&progress](int n, int total) {
            progress.step(exportProgressText(n, total), progressPercent(n, total));
        });
    } catch (const dbf::DbfError& e) {
        s.ui.error(e.message());
        return std::nullopt;
    }
    return path;
}

// Writes a prepared selection to a CSV file under "Please wait ..": the
// path as the text, the bar over the selected rows. A file that cannot be
// written is reported; nothing is returned then.
std::optional<QString> writeCsvShown(AttendanceServices& s, const QString& path, qint64 total,
                                     const std::function<qint64(const std::function<void(qint64)>&)>& write)
{
    // The path is shown with native separators, for example backslashes on Windows, and is used
    // for both the caption text and every step.
    const QString text = QDir::toNativeSeparators(path);
    ProgressShown progress(s, CsvProgressCaption, text);
    try {
        // The writer calls the callback with the number of rows written so far, and each call
        // redraws the same text at that share of total.
        write([&](qint64 n) { progress.step(text, progressPercent(n, total)); });
    } catch (const std::exception& e) {
        s.ui.error(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return path;
}

// A read-only line for a field of the current row, yellow on black.
QLineEdit* fieldLine(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("QLineEdit { color: yellow; background: black; }"));
    e->setMaximumWidth(120);
    return e;
}

// A grid with single-row selection and no editing. setModel does not take ownership, so the caller
// keeps the model alive.
QTableView* gridOf(ui::TableModel& model, QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setModel(&model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// Looks up a field line by caption. The first match wins, and an unknown caption gives an empty
// string.
QString fieldOf(const std::vector<std::pair<QString, QLineEdit*>>& fields, const QString& caption)
{
    for (const auto& [c, e] : fields)
        if (c == caption)
            return e->text();
    return {};
}

// "Edit Reason": a label and one box of at most 50 characters.
std::optional<QString> askReason(const ui::WindowContext& ui, QWidget* parent, const QString& label,
                                 const QString& text)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Edit Reason"));
    // The current reason is offered trimmed for editing.
    auto* edit = new QLineEdit(text.trimmed(), &d);
    edit->setMaxLength(50);
    edit->setObjectName(QStringLiteral("Reason"));
    auto* form = new QFormLayout(&d);
    form->addRow(new QLabel(label, &d));
    form->addRow(QStringLiteral("Reason"), edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (ui.exec(d) != QDialog::Accepted)
        return std::nullopt;
    // The text is returned exactly as typed, including an empty string. Only Cancel returns
    // nothing.
    return edit->text();
}

// "Change Auth In/Out Time": From and To, To kept not earlier than From;
// "No Out Time" leaves the authorised out time unset.
std::optional<AuthorisedTimes> askAuthorisedTimes(const ui::WindowContext& ui, QWidget* parent, AuthorisedTimes a)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Change Auth In/Out Time"));
    auto* from = new QTimeEdit(QTime(a.inHour, a.inMinute), &d);
    auto* to = new QTimeEdit(QTime(a.outHour, a.outMinute), &d);
    auto* none = new QCheckBox(QStringLiteral("No Out Time"), &d);
    for (QTimeEdit* t : {from, to})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    from->setObjectName(QStringLiteral("From"));
    to->setObjectName(QStringLiteral("To"));
    none->setChecked(a.noOut);
    to->setEnabled(!a.noOut);
    // When an out time is wanted and From is later than To, To is raised to From; for example From
    // 09:30 with To 08:00 makes To 09:30. Raising To fires timeChanged again, but the times are
    // then equal and nothing more changes.
    const auto keep = [&] {
        if (!none->isChecked() && from->time() > to->time())
            to->setTime(from->time());
    };
    QObject::connect(from, &QTimeEdit::timeChanged, &d, keep);
    QObject::connect(to, &QTimeEdit::timeChanged, &d, keep);
    // Unticking "No Out Time" runs keep again, so a To that was left behind is raised to From.
    QObject::connect(none, &QCheckBox::toggled, &d, [&](bool on) {
        to->setEnabled(!on);
        keep();
    });
    auto* form = new QFormLayout(&d);
    form->addRow(QStringLiteral("From"), from);
    form->addRow(QStringLiteral("To"), to);
    form->addRow(none);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (ui.exec(d) != QDialog::Accepted)
        return std::nullopt;
    a.inHour = from->time().hour();
    a.inMinute = from->time().minute();
    a.noOut = none->isChecked();
    // With no out time, both out fields are stored as zero and the To edit's value is ignored.
    a.outHour = a.noOut ? 0 : to->time().hour();
    a.outMinute = a.noOut ? 0 : to->time().minute();
    a.keepOrder();
    return a;
}

// The buttons row of a view: each caption shown or hidden.
QPushButton* viewButton(QHBoxLayout* row, QWidget* parent, const QString& caption, bool shown)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(caption);  // found by its own caption once translated
    // Hidden buttons are still created and connected, so lookups by caption find them in every
    // mode.
    b->setVisible(shown);
    row->addWidget(b);
    return b;
}

}  // namespace

// With no progress window every call does nothing. The title goes through the translator here, but
// the text is shown as given, so callers translate it themselves.
ProgressShown::ProgressShown(const AttendanceServices& s, const QString& title, const QString& text)
    : m_progress(s.progress)
{
    if (m_progress) {
        m_progress->begin(s.tr(title));
        m_progress->step(text, 0);
    }
}

// end() runs on destruction, so the window closes on every way out of the scope, exceptions
// included.
ProgressShown::~ProgressShown()
{
    if (m_progress)
        m_progress->end();
}

void ProgressShown::step(const QString& text, int position)
{
    // Only a changed position is passed on, so steps at 3, 3 and 4 percent reach the window twice.
    // A new text at the same position is dropped as well.
    if (m_progress && position != m_position) {
        m_position = position;
        m_progress->step(text, position);
    }
}

// --- selection groups --------------------------------------------------------

AttendanceCriteriaBox::AttendanceCriteriaBox(TGardovaDB& module, QWidget* parent) : QWidget(parent)
{
    // The three lists come from fillPickLists, while departments are read separately from the
    // database.
    QStringList cards, names, codes;
    module.fillPickLists(&cards, &names, &codes);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_cardFrom = comboOf(cards, this);
    m_cardTo = comboOf(cards, this);
    // The card range opens on 000000 to 999999 and accepts at most six characters on each side.
    m_cardFrom->setCurrentText(QStringLiteral("000000"));
    m_cardTo->setCurrentText(QStringLiteral("999999"));
    for (QComboBox* c : {m_cardFrom, m_cardTo})
        c->lineEdit()->setMaxLength(6);
    m_nameFrom = comboOf(names, this);
    m_nameTo = comboOf(names, this);
    m_codeFrom = comboOf(codes, this);
    m_codeTo = comboOf(codes, this);
    m_department = comboOf(departmentEntries(module.database()), this);
    m_sort = new QComboBox(this);
    m_sort->addItems(attendanceSortCaptions());
    // The order of the groups fixes the m_dontCare indexes that criteria() reads: 0 card, 1 name,
    // 2 staff code, 3 department.
    const std::pair<QString, QList<QWidget*>> groups[] = {
        {QStringLiteral("Card No"), {m_cardFrom, m_cardTo}},
        {QStringLiteral("Staff Name"), {m_nameFrom, m_nameTo}},
        {QStringLiteral("Staff Code"), {m_codeFrom, m_codeTo}},
        {QStringLiteral("Department"), {m_department}},
    };
    int row = 0;
    for (const auto& [caption, widgets] : groups) {
        auto* box = new QGroupBox(caption, this);
        auto* line = new QHBoxLayout(box);
        if (widgets.size() == 2) {
            line->addWidget(new QLabel(QStringLiteral("From"), box));
            line->addWidget(widgets[0]);
            line->addWidget(new QLabel(QStringLiteral("To"), box));
            line->addWidget(widgets[1]);
        } else {
            line->addWidget(widgets[0]);
        }
        auto* dontCare = new QCheckBox(QStringLiteral("Don't Care"), box);
        line->addWidget(dontCare);
        // Each group starts as Don't Care with its inputs disabled. These are set before the
        // connect, so the lambda does not run for the starting state.
        dontCare->setChecked(true);
        for (QWidget* w : widgets)
            w->setEnabled(false);
        // The widget list is copied into the closure, because the loop's structured binding ends
        // with the loop.
        connect(dontCare, &QCheckBox::toggled, this, [widgets = widgets](bool off) {
            for (QWidget* w : widgets)
                w->setEnabled(!off);
        });
        m_dontCare[std::size_t(row)] = dontCare;
        grid->addWidget(box, row++, 0);
    }
    auto* sortBox = new QGroupBox(QStringLiteral("Sort Order"), this);
    (new QHBoxLayout(sortBox))->addWidget(m_sort);
    grid->addWidget(sortBox, row, 0);
}

AttendanceCriteria AttendanceCriteriaBox::criteria() const
{
    AttendanceCriteria c;
    // A range is taken from the two texts shown, including typed values that are not in the list.
    const auto range = [](QComboBox* a, QComboBox* b) { return TextRange{a->currentText(), b->currentText()}; };
    // A ticked Don't Care leaves that criterion unset in the result.
    if (!m_dontCare[0]->isChecked())
        c.cardRange = range(m_cardFrom, m_cardTo);
    if (!m_dontCare[1]->isChecked())
        c.nameRange = range(m_nameFrom, m_nameTo);
    if (!m_dontCare[2]->isChecked())
        c.staffRange = range(m_codeFrom, m_codeTo);
    if (!m_dontCare[3]->isChecked())
        c.departmentEntry = m_department->currentText();
    // The sort order is the combo's index in the order of attendanceSortCaptions.
    c.sortOrder = m_sort->currentIndex();
    return c;
}

// "Export Field": the layout help, closed by a click.
class ExportFieldLabel : public QLabel {
public:
    ExportFieldLabel(ExportFieldHelp help, QWidget* parent) : QLabel(QStringLiteral("Export Field"), parent), m_help(std::move(help))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void enterEvent(QEnterEvent*) override { setStyleSheet(QStringLiteral("text-decoration: underline;")); }
    void leaveEvent(QEvent*) override { setStyleSheet({}); }
    void mousePressEvent(QMouseEvent*) override
    {
        // The popup shows the title, the fields and the examples, each HTML-escaped first. CRLF in
        // the field text and the newlines between examples become <br>. The "[X]" is only text: as
        // a Qt::Popup it closes on a click outside it, and WA_DeleteOnClose then frees it.
        auto* popup = new QLabel(QStringLiteral("<b>%1</b>&nbsp;&nbsp;[X]<br>%2<br><br>%3")
                                     .arg(m_help.title.toHtmlEscaped(),
                                          m_help.fields.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>")),
                                          m_help.examples.join(QStringLiteral("\n")).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))),
                                 window(), Qt::Popup | Qt::FramelessWindowHint);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setFrameStyle(QFrame::Box);
        popup->adjustSize();
        // The popup is centred horizontally on the cursor, with its top edge at the cursor.
        popup->move(QCursor::pos() - QPoint(popup->width() / 2, 0));
        popup->show();
    }

private:
    ExportFieldHelp m_help;
};

// --- daily report ------------------------------------------------------------

DailyAttendanceReportWindow::DailyAttendanceReportWindow(AttendanceServices& s, QWidget* parent) : QDialog(parent), m_s(s)
{
    setWindowTitle(TDailyAttendanceReport::Caption);
    m_box = new AttendanceCriteriaBox(s.module, this);
    m_from = datePicker(s.clock, this);
    m_to = datePicker(s.clock, this);
    auto* dates = new QGroupBox(QStringLiteral("Date"), this);
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->addWidget(new QLabel(QStringLiteral("From"), dates));
    dateRow->addWidget(m_from);
    dateRow->addWidget(new QLabel(QStringLiteral("To"), dates));
    dateRow->addWidget(m_to);
    auto* types = new QGroupBox(QStringLiteral("Transaction Type"), this);
    auto* typeGrid = new QGridLayout(types);
    m_all = new QCheckBox(QStringLiteral("First In Last Out (All)"), types);
    m_all->setChecked(true);
    typeGrid->addWidget(m_all, 0, 0, 1, 2);
    const QStringList captions = TDailyAttendanceReport::typeCaptions();
    // The type boxes go two per row under the All box. Type i sits at row 1 + i/2 and column i%2,
    // so type 3 is at row 2, column 1.
    for (int i = 0; i < DayTypeCount; ++i) {
        m_types[std::size_t(i)] = new QCheckBox(captions[i], types);
        typeGrid->addWidget(m_types[std::size_t(i)], 1 + i / 2, i % 2);
    }
    auto* buttons = new gv::ui::SelectionButtons(this, QStringLiteral("P&repare"),
                                             {QStringLiteral("&Preview"), QStringLiteral("&Export")},
                                             QStringLiteral("&Cancel"));
    m_prepare = buttons->prepareButton();
    m_preview = buttons->resultButton(0);
    m_export = buttons->resultButton(1);
    connect(m_prepare, &QPushButton::clicked, this, [this] { prepare(); });
    connect(m_preview, &QPushButton::clicked, this, &DailyAttendanceReportWindow::preview);
    connect(m_export, &QPushButton::clicked, this, [this] { exportCsv(); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_box, 0, 0, 2, 1);
    layout->addWidget(dates, 0, 1);
    layout->addWidget(types, 1, 1);
    layout->addWidget(new ExportFieldLabel(dailyExportFieldHelp(), this), 2, 0);
    layout->addWidget(buttons, 2, 1);
}

DailyCriteria DailyAttendanceReportWindow::criteria() const
{
    DailyCriteria c;
    // The shared selection part is assigned through the base-class reference, and then the dates
    // and types are added.
    static_cast<AttendanceCriteria&>(c) = m_box->criteria();
    c.from = m_from->date();
    c.to = m_to->date();
    c.allTypes = m_all->isChecked();
    for (int i = 0; i < DayTypeCount; ++i)
        c.types[std::size_t(i)] = m_types[std::size_t(i)]->isChecked();
    return c;
}

// The query is built from the criteria as they are now and checked for rows under a loading
// progress.
bool DailyAttendanceReportWindow::prepare()
{
    TDailyAttendanceReport report(criteria());
    bool found = false;
    {
        ProgressShown loading(m_s, TDailyAttendanceReport::PreparingText, m_s.tr(LoadingText));
        found = report.hasRows(m_s.module.database());
    }
    // The progress block has already ended here, so the notice does not appear under it.
    if (!found) {
        m_s.ui.notice(RecordNotFound);
        m_prepare->setFocus();
        return false;
    }
    // Preview and export use this kept query, so criteria changed after Prepare take effect only
    // after another Prepare.
    m_prepared = std::move(report);
    m_preview->setEnabled(true);
    m_export->setEnabled(true);
    return true;
}

void DailyAttendanceReportWindow::preview()
{
    // The prepared report is dated with the clock's current date when Preview is pressed.
    if (m_prepared)
        m_s.viewer.preview(m_prepared->report(m_s.module.database(), m_s.clock.now().date()));
}

std::optional<QString> DailyAttendanceReportWindow::exportCsv()
{
    if (!m_prepared)
        return std::nullopt;
    const auto path = askCsvPath(m_s.ui, this, TDailyAttendanceReport::ExportTitle, TDailyAttendanceReport::ExportPrompt,
                                 TDailyAttendanceReport::ExportFile, m_s.module.programFolder());
    if (!path)
        return std::nullopt;
    db::Database& db = m_s.module.database();
    // The prepared selection's row count sets the bar's total, and the lambda returns the writer's
    // count.
    return writeCsvShown(m_s, *path, m_prepared->rowCount(db),
                         [&](const std::function<void(qint64)>& step) { return m_prepared->exportCsv(db, *path, step); });
}

// --- monthly report ----------------------------------------------------------

MonthlyAttendanceReportWindow::MonthlyAttendanceReportWindow(AttendanceServices& s, QWidget* parent)
    : QDialog(parent), m_s(s)
{
    setWindowTitle(TMonthlyAttendanceReport::Caption);
    m_box = new AttendanceCriteriaBox(s.module, this);
    m_type = new ui::RadioChoices(QStringLiteral("Report Type"), {QStringLiteral("List"), QStringLiteral("Analysis")}, 1, this);
    m_format = new ui::RadioChoices(QStringLiteral("Report Format"), {QStringLiteral("Potrait"), QStringLiteral("Landscape")},
                                    1, this);
    auto* buttons = new gv::ui::SelectionButtons(this, QStringLiteral("P&repare"),
                                             {QStringLiteral("&Preview"), QStringLiteral("&Export")},
                                             QStringLiteral("Cancel"));
    m_prepare = buttons->prepareButton();
    m_preview = buttons->resultButton(0);
    m_export = buttons->resultButton(1);
    connect(m_prepare, &QPushButton::clicked, this, [this] { prepare(); });
    connect(m_preview, &QPushButton::clicked, this, &MonthlyAttendanceReportWindow::preview);
    connect(m_export, &QPushButton::clicked, this, [this] { exportCsv(); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_box, 0, 0, 2, 1);
    layout->addWidget(m_type, 0, 1);
    layout->addWidget(m_format, 1, 1);
    layout->addWidget(new ExportFieldLabel(monthlyExportFieldHelp(), this), 2, 0);
    layout->addWidget(buttons, 2, 1);
}

MonthlyCriteria MonthlyAttendanceReportWindow::criteria() const
{
    MonthlyCriteria c;
    static_cast<AttendanceCriteria&>(c) = m_box->criteria();
    c.analysis = m_type->current() == 1;
    c.landscape = m_format->current() == 1;
    return c;
}

bool MonthlyAttendanceReportWindow::prepare()
{
    TMonthlyAttendanceReport report(criteria());
    bool found = false;
    {
        ProgressShown loading(m_s, TMonthlyAttendanceReport::PreparingText, m_s.tr(LoadingText));
        found = report.hasRows(m_s.module.database());
    }
    // When no rows are found, any earlier prepared report is dropped, so Preview and Export do
    // nothing until a later Prepare finds rows.
    if (!found) {
        m_prepared.reset();
        m_s.ui.notice(RecordNotFound);
        return false;
    }
    m_prepared = std::move(report);
    m_preview->setEnabled(true);
    m_export->setEnabled(true);
    return true;
}

void MonthlyAttendanceReportWindow::preview()
{
    // A fresh report is built from all current criteria, so selection changes made since Prepare
    // also apply to the preview.
    if (!m_prepared)
        return;
    // The report type and format are read when previewing.
    TMonthlyAttendanceReport now(criteria());
    m_s.viewer.preview(now.report(m_s.module.database(), m_s.clock.now().date()));
}

std::optional<QString> MonthlyAttendanceReportWindow::exportCsv()
{
    if (!m_prepared)
        return std::nullopt;
    const auto path = askCsvPath(m_s.ui, this, TMonthlyAttendanceReport::ExportTitle,
                                 TMonthlyAttendanceReport::ExportPrompt, TMonthlyAttendanceReport::ExportFile,
                                 m_s.module.programFolder());
    if (!path)
        return std::nullopt;
    db::Database& db = m_s.module.database();
    // Unlike preview, export writes the selection kept at Prepare.
    return writeCsvShown(m_s, *path, m_prepared->rowCount(db),
                         [&](const std::function<void(qint64)>& step) { return m_prepared->exportCsv(db, *path, step); });
}

// --- late comers ---------------------------------------------------------------

LateComerByStaffWindow::LateComerByStaffWindow(AttendanceServices& s, QWidget* parent) : QDialog(parent), m_s(s)
{
    setWindowTitle(TLateComerByStaff::Caption);
    m_from = datePicker(s.clock, this);
    m_to = datePicker(s.clock, this);
    QStringList cards, names;
    s.module.fillPickLists(&cards, &names, nullptr);
    m_cards = comboOf(cards, this);
    m_names = comboOf(names, this);
    // Typed entries are limited to six characters for cards and 30 for names.
    m_cards->lineEdit()->setMaxLength(6);
    m_names->lineEdit()->setMaxLength(30);
    m_byCard = new QRadioButton(QStringLiteral("Card No"), this);
    m_byName = new QRadioButton(QStringLiteral("Staff Name"), this);
    m_byCard->setChecked(true);
    m_names->setEnabled(false);
    // Only one of the two boxes is enabled at a time, following the radio pair.
    connect(m_byCard, &QRadioButton::toggled, this, [this](bool on) {
        m_cards->setEnabled(on);
        m_names->setEnabled(!on);
    });
    auto* dates = new QGroupBox(QStringLiteral("Date"), this);
    auto* dateForm = new QFormLayout(dates);
    dateForm->addRow(QStringLiteral("From"), m_from);
    dateForm->addRow(QStringLiteral("To"), m_to);
    auto* who = new QGroupBox(QStringLiteral("Card No / Staff Name"), this);
    auto* whoForm = new QGridLayout(who);
    whoForm->addWidget(m_byCard, 0, 0);
    whoForm->addWidget(m_cards, 0, 1);
    whoForm->addWidget(m_byName, 1, 0);
    whoForm->addWidget(m_names, 1, 1);
    auto* buttons = new gv::ui::SelectionButtons(this, QStringLiteral("&Prepare"), {QStringLiteral("&Report")});
    m_prepare = buttons->prepareButton();
    m_report = buttons->resultButton(0);
    connect(m_prepare, &QPushButton::clicked, this, [this] { prepare(); });
    connect(m_report, &QPushButton::clicked, this, &LateComerByStaffWindow::report);
    // Any change of text in either box drops the prepared query and disables Report, so Prepare
    // must run again.
    for (QComboBox* c : {m_cards, m_names})
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            m_report->setEnabled(false);
            m_prepared.reset();
        });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dates);
    layout->addWidget(who);
    layout->addWidget(buttons);
}

bool LateComerByStaffWindow::prepare()
{
    const bool byName = m_byName->isChecked();
    // The query gets the name or the card text according to the radio, and byName tells it which
    // one it got.
    TLateComerByStaff q(m_from->date(), m_to->date(), byName, byName ? m_names->currentText() : m_cards->currentText());
    if (!q.hasRows(m_s.module.database())) {
        m_s.ui.notice(RecordNotFound);
        m_prepare->setFocus();
        return false;
    }
    m_prepared = std::move(q);
    m_report->setEnabled(true);
    return true;
}

void LateComerByStaffWindow::report()
{
    if (!m_prepared)
        return;
    m_s.viewer.preview(m_prepared->report(m_s.module.database(), m_s.clock.now().date()));
    // The query is dropped after one report, so another report needs another Prepare.
    m_prepared.reset();
    m_report->setEnabled(false);
}

DeptLateComerWindow::DeptLateComerWindow(AttendanceServices& s, bool percentage, QWidget* parent)
    : QDialog(parent), m_s(s), m_percentage(percentage)
{
    setWindowTitle(percentage ? TDeptLateComers::PercentCaption : TDeptLateComers::CountCaption);
    m_from = datePicker(s.clock, this);
    m_to = datePicker(s.clock, this);
    m_message = new QLabel(this);
    auto* dates = new QGroupBox(QStringLiteral("Date"), this);
    auto* dateForm = new QFormLayout(dates);
    dateForm->addRow(QStringLiteral("From"), m_from);
    dateForm->addRow(QStringLiteral("To"), m_to);
    auto* buttons = new gv::ui::SelectionButtons(this, QStringLiteral("&Prepare"), {QStringLiteral("&Report")});
    m_prepare = buttons->prepareButton();
    m_report = buttons->resultButton(0);
    QPushButton* close = buttons->closingButton();
    // When Prepare finds nothing, focus moves to the closing button.
    connect(m_prepare, &QPushButton::clicked, this, [this, close] {
        if (!prepare())
            close->setFocus();
    });
    connect(m_report, &QPushButton::clicked, this, &DeptLateComerWindow::report);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dates);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
}

bool DeptLateComerWindow::prepare()
{
    m_message->setText(m_s.tr(TDeptLateComers::Generating));
    // m_data keeps the prepared result that report() reads. Prepare is disabled after one run,
    // whether or not rows were found.
    const bool found = m_data.prepare(m_s.module.database(), m_from->date(), m_to->date());
    m_message->clear();
    m_prepare->setEnabled(false);
    if (!found) {
        m_s.ui.notice(RecordNotFound);
        return false;
    }
    m_report->setEnabled(true);
    m_report->setFocus();
    return true;
}

void DeptLateComerWindow::report()
{
    // The same prepared data gives counts or percentages according to m_percentage, and Report
    // disables itself after one preview.
    m_s.viewer.preview(m_data.report(m_s.module.database(), m_percentage, m_s.clock.now().date()));
    m_report->setEnabled(false);
}

// --- monthly view --------------------------------------------------------------

MonthlyAttendanceView::MonthlyAttendanceView(AttendanceServices& s, MonthlyViewMode mode, QWidget* parent)
    : QDialog(parent), m_s(s)
{
    setWindowTitle(MonthlyViewCaption);
    // The loading progress lasts for the whole constructor, including building the model and the
    // widgets.
    ProgressShown loading(s, LoadingCaption, s.tr(LoadingText));
    s.module.openTable(ClientTable::TimeAttMonthly);
    m_model = std::make_unique<ui::TableModel>(s.module.table(ClientTable::TimeAttMonthly),
                                               std::vector<ui::ModelColumn>{{"T_MONTH", "Month", 0, {}},
                                                                            {"CARDNO", "Card No", 8, {}},
                                                                            {"NAME", "Name", 0, {}},
                                                                            {"STAFF", "Staff Code", 0, {}},
                                                                            {"DEPT", "Dept", 0, {}},
                                                                            {"JOB", "Job", 0, {}}});
    m_grid = gridOf(*m_model, this);
    auto* fields = new QGridLayout;
    // Each pair is a caption and a column. The caption is the key for fieldText, and the column is
    // stored on the line as a property that showRow reads.
    const std::pair<const char*, const char*> shown[] = {
        {"Month", "T_MONTH"},         {"Total Worked Time", "TOTALWH"}, {"Total OT", "TOTALOT"},
        {"Early In", "EICOUNT"},      {"Early Out", "EOCOUNT"},         {"Late In", "LICOUNT"},
        {"Late Out", "LOCOUNT"},      {"In-Complete Swipe", "ICCOUNT"}, {"Absent/On-Leave", "ABCOUNT"},
        {"Non-Working day", "NWCOUNT"}, {"OT", "OTCOUNT"}};
    int i = 0;
    for (const auto& [caption, column] : shown) {
        QLineEdit* e = fieldLine(this);
        e->setProperty("column", QLatin1String(column));
        // Four fields go on each layout row, two layout columns per field: field i is at row i/4
        // with its label in column (i%4)*2, so field 5 is at row 1, columns 2 and 3.
        fields->addWidget(new QLabel(QLatin1String(caption), this), i / 4, (i % 4) * 2);
        fields->addWidget(e, i / 4, (i % 4) * 2 + 1);
        m_fields.push_back({QLatin1String(caption), e});
        ++i;
    }
    // The mode decides which buttons are shown, while Close is always shown.
    const MonthlyViewButtons b = monthlyViewButtons(mode);
    auto* row = new QHBoxLayout;
    QPushButton* rebuild = viewButton(row, this, QStringLiteral("Rebuild Monthly Transaction"), b.rebuild);
    QPushButton* report = viewButton(row, this, QStringLiteral("Report"), b.report);
    QPushButton* refresh = viewButton(row, this, QStringLiteral("&Refresh"), b.refresh);
    QPushButton* exportButton = viewButton(row, this, QStringLiteral("Export"), b.exportDbf);
    QPushButton* close = viewButton(row, this, QStringLiteral("Close"), true);
    connect(rebuild, &QPushButton::clicked, this, &MonthlyAttendanceView::requestRebuild);
    connect(report, &QPushButton::clicked, this, [this] {
        MonthlyAttendanceReportWindow w(m_s, this);
        m_s.ui.exec(w);
    });
    connect(refresh, &QPushButton::clicked, this, &MonthlyAttendanceView::refresh);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportDbf(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showRow(current.row()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(fields);
    layout->addLayout(row);
    resize(900, 520);
    // Setting the first row fires currentRowChanged, which fills the fields; an empty table leaves
    // them blank.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

MonthlyAttendanceView::~MonthlyAttendanceView() = default;

void MonthlyAttendanceView::showRow(int row)
{
    for (const auto& [caption, e] : m_fields)
        e->setText(m_model->text(row, e->property("column").toString()).trimmed());
}

QPushButton* MonthlyAttendanceView::button(const QString& caption) const
{
    // The search is by object name, which viewButton set to the untranslated caption, ampersand
    // included, as in "&Refresh".
    return findChild<QPushButton*>(caption);
}

QString MonthlyAttendanceView::fieldText(const QString& caption) const
{
    return fieldOf(m_fields, caption);
}

void MonthlyAttendanceView::requestRebuild()
{
    // The check object keeps the send command, and requestMonthly uses it after OK.
    TRebuildBusyCheck check(m_s.send);
    if (check.monthlyPending()) {
        m_s.ui.error(BusyText);
        return;
    }
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Request Month"));
    const QDate today = m_s.clock.now().date();
    auto* month = new QSpinBox(&d);
    month->setRange(1, 12);
    month->setValue(today.month());
    auto* year = new QSpinBox(&d);
    // The year runs from 1998 to the last picker year and the month from 1 to 12, both opening on
    // today.
    year->setRange(1998, PickerLastDay.year());
    year->setValue(today.year());
    month->setObjectName(QStringLiteral("Month"));
    year->setObjectName(QStringLiteral("Year"));
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Month"), &d));
    line->addWidget(month);
    line->addWidget(new QLabel(QStringLiteral("/"), &d));
    line->addWidget(new QLabel(QStringLiteral("Year"), &d));
    line->addWidget(year);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* layout = new QVBoxLayout(&d);
    layout->addLayout(line);
    layout->addWidget(buttons);
    if (m_s.ui.exec(d) != QDialog::Accepted)
        return;
    // The request is sent only on OK. m_requested is then set and the view closes as Accepted.
    check.requestMonthly(year->value(), month->value());
    m_requested = true;
    accept();
}

void MonthlyAttendanceView::refresh()
{
    // Refresh reopens TimeAttMonthly, reloads the model and goes back to the first row.
    ProgressShown loading(m_s, LoadingCaption, m_s.tr(LoadingText));
    m_s.module.openTable(ClientTable::TimeAttMonthly);
    m_model->reload();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

std::optional<QString> MonthlyAttendanceView::exportDbf()
{
    return exportView(m_s, this, m_s.module.table(ClientTable::TimeAttMonthly), monthlyDbfExport());
}

// --- daily view ----------------------------------------------------------------

DailyAttendanceView::DailyAttendanceView(AttendanceServices& s, DailyViewMode mode, QWidget* parent)
    : QDialog(parent), m_s(s), m_mode(mode), m_buttons(dailyViewButtons(mode))
{
    setWindowTitle(DailyViewCaption);
    // The progress is held in an optional so that reset() can end it once the model and grid
    // exist, before the rest of the layout is built.
    std::optional<ProgressShown> loading(std::in_place, s, LoadingCaption, s.tr(LoadingText));
    s.module.openTable(ClientTable::TimeAtt);
    m_model = std::make_unique<ui::TableModel>(s.module.table(ClientTable::TimeAtt),
                                               std::vector<ui::ModelColumn>{{"CARDNO", "Card No", 8, {}},
                                                                            {"NAME", "Name", 20, {}},
                                                                            {"DEPT", "Department", 0, {}},
                                                                            {"JOB", "Job Title", 0, {}},
                                                                            {"T_DATE", "Date", 0, {}},
                                                                            {"STATSTR", "Att. Status", 26, {}},
                                                                            {"T_SHIFT", "Shift Name", 0, {}},
                                                                            {"REASONTIMEIN", "Reason Time In", 16, {}},
                                                                            {"REASONTIMEOUT", "Reason Time Out", 16, {}}});
    m_grid = gridOf(*m_model, this);
    loading.reset();
    // The filter lets Enter in the grid start the authorised-time change.
    m_grid->installEventFilter(this);
    auto* panels = new QHBoxLayout;
    const struct {
        const char* group;
        std::pair<const char*, const char*> a, b;
    } groups[] = {{"Time In", {"Rec. Time", "TIMEIN"}, {"Auth. Time", "ATIMEIN"}},
                  {"Time Out", {"Rec. Time", "TIMEOUT"}, {"Auth. Time", "ATIMEOUT"}},
                  {"Work Hour", {"Total Work Hour", "WORKEDH"}, {"Total OT", "OTH"}}};
    for (const auto& g : groups) {
        auto* box = new QGroupBox(QLatin1String(g.group), this);
        auto* form = new QFormLayout(box);
        for (const auto& [caption, column] : {g.a, g.b}) {
            QLineEdit* e = fieldLine(box);
            e->setProperty("column", QLatin1String(column));
            form->addRow(QLatin1String(caption), e);
            // Field captions take the form "group/caption", for example "Time In/Rec. Time",
            // because "Rec. Time" and "Auth. Time" appear under both Time In and Time Out.
            m_fields.push_back({QLatin1String(g.group) + u'/' + QLatin1String(caption), e});
        }
        panels->addWidget(box);
    }
    auto* order = new QGroupBox(QStringLiteral("View Order"), this);
    auto* orderLine = new QVBoxLayout(order);
    m_byDate = new QRadioButton(QStringLiteral("Date/Card No"), order);
    m_byCard = new QRadioButton(QStringLiteral("Card No/Date"), order);
    m_byDate->setChecked(true);
    orderLine->addWidget(m_byDate);
    orderLine->addWidget(m_byCard);
    panels->addWidget(order);
    // Only m_byCard is connected. Checking either radio of the exclusive pair toggles m_byCard, so
    // each change of order calls setViewOrder exactly once.
    connect(m_byCard, &QRadioButton::toggled, this, [this](bool on) { setViewOrder(on); });

    const DailyViewButtons& b = m_buttons;
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    QPushButton* monthly = viewButton(row1, this, QStringLiteral("View Monthly Transaction"), b.monthly);
    QPushButton* find = viewButton(row1, this, QStringLiteral("Find Transaction"), b.find);
    QPushButton* exportButton = viewButton(row1, this, QStringLiteral("Export"), b.exportDbf);
    QPushButton* reasonIn = viewButton(row1, this, QStringLiteral("Reason In"), b.reasonIn);
    QPushButton* reasonOut = viewButton(row1, this, QStringLiteral("Reason Out"), b.reasonOut);
    QPushButton* refresh = viewButton(row2, this, QStringLiteral("&Refresh"), b.refresh);
    QPushButton* rebuild = viewButton(row2, this, QStringLiteral("Rebuild Time Attendance Transaction"), b.rebuild);
    QPushButton* hours = viewButton(row2, this, QStringLiteral("Working Hours"), b.workingHours);
    QPushButton* report = viewButton(row2, this, QStringLiteral("Report"), b.report);
    QPushButton* close = viewButton(row2, this, QStringLiteral("&Close"), true);
    connect(monthly, &QPushButton::clicked, this, &DailyAttendanceView::viewMonthly);
    connect(find, &QPushButton::clicked, this, [this] { this->find(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportDbf(); });
    connect(reasonIn, &QPushButton::clicked, this, [this] { editReason(true); });
    connect(reasonOut, &QPushButton::clicked, this, [this] { editReason(false); });
    connect(refresh, &QPushButton::clicked, this, &DailyAttendanceView::refresh);
    connect(rebuild, &QPushButton::clicked, this, &DailyAttendanceView::requestRebuild);
    connect(hours, &QPushButton::clicked, this, &DailyAttendanceView::viewWorkingHours);
    connect(report, &QPushButton::clicked, this, [this] {
        // The grid is disabled while the report window runs over it, then enabled again.
        m_grid->setEnabled(false);
        DailyAttendanceReportWindow w(m_s, this);
        m_s.ui.exec(w);
        m_grid->setEnabled(true);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click and Enter (see eventFilter) both start the authorised-time change.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { changeAuthorisedTimes(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showRow(current.row()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(panels);
    layout->addLayout(row1);
    layout->addLayout(row2);
    resize(1000, 600);
    // The view selects row 0, or -1 for an empty table; select(-1) still refills the fields.
    select(m_model->rowCount() > 0 ? 0 : -1);
}

DailyAttendanceView::~DailyAttendanceView() = default;

void DailyAttendanceView::showRow(int row)
{
    for (const auto& [caption, e] : m_fields)
        e->setText(m_model->text(row, e->property("column").toString()).trimmed());
}

void DailyAttendanceView::select(int row)
{
    // Only a valid row moves the grid, but showRow always runs, so the fields follow even for -1.
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, 0));
    showRow(row);
}

int DailyAttendanceView::currentRow() const
{
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

QPushButton* DailyAttendanceView::button(const QString& caption) const
{
    return findChild<QPushButton*>(caption);
}

QString DailyAttendanceView::fieldText(const QString& caption) const
{
    return fieldOf(m_fields, caption);
}

bool DailyAttendanceView::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Enter in the grid is consumed and starts the authorised-time change; all other
    // events go on to QDialog.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            changeAuthorisedTimes();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DailyAttendanceView::setViewOrder(bool cardFirst)
{
    ProgressShown loading(m_s, LoadingCaption, m_s.tr(LoadingText));
    db::Table& t = m_s.module.table(ClientTable::TimeAtt);
    // The index is switched while the table is closed and then reopened: I_CCARD for the "Card
    // No/Date" order and I_CDATE for "Date/Card No".
    t.close();
    t.setIndexName(cardFirst ? QStringLiteral("I_CCARD") : QStringLiteral("I_CDATE"));
    t.open();
    m_model->reload();
    select(m_model->rowCount() > 0 ? 0 : -1);
}

bool DailyAttendanceView::find()
{
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Find Time Attendance Transaction"));
    auto* date = datePicker(m_s.clock, &d);
    date->setObjectName(QStringLiteral("Date"));
    auto* card = new QLineEdit(&d);
    card->setObjectName(QStringLiteral("Card No"));
    // The mask takes six digits and shows unfilled places as spaces.
    card->setInputMask(QStringLiteral("999999; "));
    auto* form = new QFormLayout(&d);
    form->addRow(QStringLiteral("Date"), date);
    form->addRow(QStringLiteral("Card No"), card);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (m_s.ui.exec(d) != QDialog::Accepted)
        return false;
    db::Table& t = m_s.module.table(ClientTable::TimeAtt);
    // The key's field order follows the active index, date first when I_CDATE is in use.
    const QStringList key = findKey(t.indexName() == QStringLiteral("I_CDATE"), date->date(), card->text());
    if (!t.findKey(key)) {
        m_s.ui.error(CannotFind);
        return false;
    }
    // The table lookup decides success, and the grid then moves to the model row that holds the
    // same key.
    select(m_model->find(key));
    return true;
}

void DailyAttendanceView::editReason(bool timeIn)
{
    const int row = currentRow();
    if (row < 0)
        return;  // no row, nothing to give a reason for
    const QString column = timeIn ? QStringLiteral("REASONTIMEIN") : QStringLiteral("REASONTIMEOUT");
    const auto text = askReason(m_s.ui, this, timeIn ? QStringLiteral("Reason In") : QStringLiteral("Reason Out"),
                                m_model->text(row, column));
    if (!text)
        return;
    db::Table& t = m_s.module.table(ClientTable::TimeAtt);
    // The reason is written to the record with the row's id. If that record cannot be found, the
    // edit is dropped without a message, and refresh reloads the row and gives the row to select.
    if (!t.gotoId(m_model->rowId(row)))
        return;
    setReason(t, timeIn, *text);
    select(m_model->refresh(row));
}

void DailyAttendanceView::changeAuthorisedTimes()
{
    // Only modes that show the rebuild button allow the authorised times to be changed; in the
    // other modes double-click and Enter do nothing.
    if (!m_buttons.rebuild)
        return;
    if (TRebuildBusyCheck(m_s.send).dailyPending()) {
        m_s.ui.error(BusyText);
        return;
    }
    const int row = currentRow();
    if (row < 0)
        return;
    const auto times = askAuthorisedTimes(
        m_s.ui, this, AuthorisedTimes::fromRow(m_model->text(row, "ATIMEIN"), m_model->text(row, "ATIMEOUT")));
    if (!times)
        return;
    QString error;
    // The stored day for the row's date and card is worked out again with the new times. On
    // failure the error text it filled in is shown and the row is left as it was.
    if (!gv::attendance::rebuild::reevaluateStoredDay(m_s.module.database(), m_model->text(row, "T_DATE").trimmed(),
                                                  m_model->text(row, "CARDNO").trimmed(), times->in(), times->out(),
                                                  &error)) {
        m_s.ui.error(error);
        return;
    }
    // After a successful recalculation the change is announced for TimeAtt and the row is reloaded
    // and selected again.
    m_s.module.announceChange(ClientTable::TimeAtt);
    select(m_model->refresh(row));
}

void DailyAttendanceView::refresh()
{
    // Signals are blocked so that checking Date does not run setViewOrder through m_byCard's
    // toggle. setViewOrder(false) then runs exactly once, even when Date was already checked.
    m_byCard->blockSignals(true);
    m_byDate->setChecked(true);
    m_byCard->blockSignals(false);
    setViewOrder(false);
}

std::optional<QString> DailyAttendanceView::exportDbf()
{
    auto path = exportView(m_s, this, m_s.module.table(ClientTable::TimeAtt), dailyDbfExport());
    // The model is reloaded after the export whether or not it succeeded.
    m_model->reload();
    return path;
}

void DailyAttendanceView::requestRebuild()
{
    TRebuildBusyCheck check(m_s.send);
    if (check.dailyPending()) {
        m_s.ui.error(BusyText + u' ');
        return;
    }
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Rebuild Time Attendance Transaction"));
    auto* from = datePicker(m_s.clock, &d);
    auto* to = datePicker(m_s.clock, &d);
    from->setObjectName(QStringLiteral("FromDate"));
    to->setObjectName(QStringLiteral("ToDate"));
    auto* range = new QGroupBox(QStringLiteral("Process Transaction Records in"), &d);
    auto* line = new QHBoxLayout(range);
    line->addWidget(from);
    line->addWidget(new QLabel(QStringLiteral("to"), range));
    line->addWidget(to);
    auto* mode = new ui::RadioChoices(QStringLiteral("Transaction Captured From"),
                                      {QStringLiteral("In Reader Only"), QStringLiteral("In and Out Reader")}, 1, &d);
    mode->setCurrent(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    // OK first asks for confirmation, and the request is sent only on yes. The dialog is accepted
    // either way, so the view closes even when the rebuild was declined.
    connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        if (m_s.ui.ask(ConfirmRebuild))
            check.requestDaily(from->date(), to->date(), mode->current());
        d.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(range);
    layout->addWidget(mode);
    layout->addWidget(buttons);
    if (m_s.ui.exec(d) == QDialog::Accepted)
        accept();
}

void DailyAttendanceView::viewWorkingHours()
{
    // The shift list opens in View mode.
    ShiftListWindow shifts(m_s.module, m_s.ui, ShiftListWindow::Mode::View, this);
    shifts.exec();
}

void DailyAttendanceView::viewMonthly()
{
    if (TRebuildBusyCheck(m_s.send).monthlyPending()) {
        m_s.ui.error(BusyText);
        return;
    }
    m_grid->setEnabled(false);
    // The monthly view gets its Report button only when this daily view has one.
    MonthlyAttendanceView view(m_s, m_buttons.report ? MonthlyViewMode::FromDaily : MonthlyViewMode::FromDailyNoReport,
                               this);
    m_s.ui.exec(view);
    m_grid->setEnabled(true);
    // A rebuild requested from the monthly view also closes this daily view as Accepted.
    if (view.rebuildRequested())
        accept();
}

}  // namespace gv::client
