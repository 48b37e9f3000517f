/*
 * Builds three report selection dialogs: card holders, the transaction log and user door
 * accessibility. Each criterion row pairs its widgets with a Don't Care box through Criterion, and
 * criteria() copies a row's values only when its Criterion is active. A Prepare step comes first,
 * and preview and export act only after it. The card-holder window keeps the prepared selection,
 * the log window polls TLogReportPreparation through a timer, and the door window checks that
 * matching rows exist. Exports ask for a file name and write the file into the program folder.
 */
#include "client/ui/ReportWindows.h"

#include "client/GardovaDB.h"
#include "client/reports/UserDoorAccessibility.h"
#include "common/db/Database.h"
#include "common/model/TransCodes.h"
#include "common/widgets/RadioChoices.h"
#include "common/widgets/SelectionButtons.h"
#include "link/client/ClientLink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace gv::client {

using reports::TCardHolderSelection;
using reports::TLogTransactionSelection;

// Starts with Don't Care checked and the row's widgets disabled; toggling the box enables them
// exactly while it is cleared.
Criterion::Criterion(QCheckBox* dontCare, QList<QWidget*> widgets) : m_dontCare(dontCare)
{
    dontCare->setChecked(true);
    for (QWidget* w : widgets)
        w->setEnabled(false);
    // The widget list is captured by copy, and the box is the connection's context, so the
    // connection ends with the box.
    QObject::connect(dontCare, &QCheckBox::toggled, dontCare, [widgets](bool off) {
        for (QWidget* w : widgets)
            w->setEnabled(!off);
    });
}

namespace {

// Editable combos also accept typed values that are not in the list, as the card, name and code
// ranges need.
QComboBox* comboOf(const QStringList& items, QWidget* parent, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

// A row of the criteria grid: caption, widgets, "Don't Care".
Criterion addRow(QGridLayout* grid, const QString& caption, QList<QWidget*> widgets, QWidget* parent)
{
    // Appends the row below those already in the grid: caption in column 0, widgets in column 1,
    // Don't Care in column 2.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, parent), row, 0);
    auto* box = new QHBoxLayout;
    for (QWidget* w : widgets)
        box->addWidget(w);
    grid->addLayout(box, row, 1);
    auto* dontCare = new QCheckBox(QStringLiteral("Don't Care"), parent);
    grid->addWidget(dontCare, row, 2);
    return Criterion(dontCare, widgets);
}

QStringList doorEntries(db::Database& db)
{
    QStringList out;
    for (const QStringList& r : reports::queryRows(
             db, QStringLiteral("SELECT T_NAME FROM %1 ORDER BY T_NAME").arg(db.tableName(QStringLiteral("CDOORCS"))),
             {"T_NAME"}))
        out << r[0];
    out << QStringLiteral("Door??");
    return out;
}

// Asks for the export file name; the file goes to the program folder.
std::optional<QString> askExportPath(const ui::WindowContext& ui, QWidget* parent, const QString& title,
                                     const QString& defaultName, const QString& folder)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(TCardHolderSelection::ExportPrompt);
    dialog.setTextValue(defaultName);
    if (ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Only the file-name part of the typed text is kept, so a/b.csv becomes b.csv inside folder.
    // Blank input gives nullopt, as cancelling does.
    const QString name = QFileInfo(dialog.textValue().trimmed()).fileName();
    if (name.isEmpty())
        return std::nullopt;
    return QDir(folder).filePath(name);
}

}  // namespace

// --- Card Holder Report Selection -------------------------------------------

CardHolderReportWindow::CardHolderReportWindow(TGardovaDB& module, gv::reports::IReportViewer& viewer,
                                               const ui::WindowContext& ui, const IClock& clock, QWidget* parent)
    : QDialog(parent), m_module(module), m_viewer(viewer), m_ui(ui), m_clock(clock)
{
    setWindowTitle(Caption);
    db::Database& db = module.database();
    m_captions = TCardHolderSelection::userDefinedCaptions(db);
    QStringList cards, names, codes;
    // Fills card numbers, names and staff codes for the editable range combos.
    module.fillPickLists(&cards, &names, &codes);
    auto* grid = new QGridLayout;
    m_cardFrom = comboOf(cards, this, true);
    m_cardTo = comboOf(cards, this, true);
    m_cardFrom->setCurrentText(QStringLiteral("000000"));
    m_cardTo->setCurrentText(QStringLiteral("999999"));
    m_card = addRow(grid, QStringLiteral("Card No"), {m_cardFrom, m_cardTo}, this);
    m_nameFrom = comboOf(names, this, true);
    m_nameTo = comboOf(names, this, true);
    m_name = addRow(grid, QStringLiteral("Staff Name"), {m_nameFrom, m_nameTo}, this);
    m_department = comboOf(TCardHolderSelection::listEntries(db, QStringLiteral("CDEPART")), this);
    m_depart = addRow(grid, QStringLiteral("Department"), {m_department}, this);
    m_codeFrom = comboOf(codes, this, true);
    m_codeTo = comboOf(codes, this, true);
    m_code = addRow(grid, QStringLiteral("Staff No"), {m_codeFrom, m_codeTo}, this);
    m_job = comboOf(TCardHolderSelection::listEntries(db, QStringLiteral("CJOB")), this);
    m_jobC = addRow(grid, QStringLiteral("Job Title"), {m_job}, this);
    m_access = comboOf(reports::TUserDoorAccessibility::levelEntries(db), this);
    m_accessC = addRow(grid, QStringLiteral("Door Access Level"), {m_access}, this);
    const QDate today = clock.now().date();
    m_validFrom = new QDateEdit(today, this);
    m_validTo = new QDateEdit(today, this);
    for (QDateEdit* d : {m_validFrom, m_validTo}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    m_valid = addRow(grid, QStringLiteral("Validity Date"), {m_validFrom, m_validTo}, this);
    // Only user-defined fields that have a caption get a row; the others keep their default
    // members. Field i reads its values with the number i + 1.
    for (int i = 0; i < 4; ++i) {
        if (m_captions[std::size_t(i)].isEmpty())
            continue;
        m_misc[std::size_t(i)] = comboOf(TCardHolderSelection::userDefinedValues(db, i + 1), this);
        m_miscC[std::size_t(i)] = addRow(grid, m_captions[std::size_t(i)], {m_misc[std::size_t(i)]}, this);
    }
    m_sort = comboOf(TCardHolderSelection::sortCaptions(), this);
    // Sort Order has no Don't Care box; rowCount() - 1 is the row the label has just opened.
    grid->addWidget(new QLabel(QStringLiteral("Sort Order"), this), grid->rowCount(), 0);
    grid->addWidget(m_sort, grid->rowCount() - 1, 1);

    auto* buttons = new gv::ui::SelectionButtons(this, QStringLiteral("P&repare"),
                                             {QStringLiteral("&Preview"), QStringLiteral("&Export")});
    m_prepareButton = buttons->prepareButton();
    m_previewButton = buttons->resultButton(0);
    m_exportButton = buttons->resultButton(1);
    connect(m_prepareButton, &QPushButton::clicked, this, &CardHolderReportWindow::prepare);
    connect(m_previewButton, &QPushButton::clicked, this, &CardHolderReportWindow::preview);
    // The lambda discards the path that exportCsv returns.
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Criteria"), this);
    box->setLayout(grid);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

// Each active row fills its optional. Ranges are trimmed, department and job text go through
// nameOfListEntry, and the access level goes through codeOfEntry. User-defined values are taken as
// shown.
reports::CardHolderCriteria CardHolderReportWindow::criteria() const
{
    reports::CardHolderCriteria c;
    if (m_card.active())
        c.cardRange = reports::TextRange{m_cardFrom->currentText().trimmed(), m_cardTo->currentText().trimmed()};
    if (m_name.active())
        c.nameRange = reports::TextRange{m_nameFrom->currentText().trimmed(), m_nameTo->currentText().trimmed()};
    if (m_depart.active())
        c.department = TLogTransactionSelection::nameOfListEntry(m_department->currentText());
    if (m_code.active())
        c.staffCodeRange = reports::TextRange{m_codeFrom->currentText().trimmed(), m_codeTo->currentText().trimmed()};
    if (m_jobC.active())
        c.jobTitle = TLogTransactionSelection::nameOfListEntry(m_job->currentText());
    if (m_accessC.active())
        c.accessLevel = reports::TUserDoorAccessibility::codeOfEntry(m_access->currentText());
    if (m_valid.active())
        c.validity = std::pair(m_validFrom->date(), m_validTo->date());
    for (int i = 0; i < 4; ++i)
        if (m_miscC[std::size_t(i)].active())
            c.userDefined[std::size_t(i)] = m_misc[std::size_t(i)]->currentText();
    c.sortOrder = m_sort->currentIndex();
    return c;
}

void CardHolderReportWindow::prepare()
{
    // Fixes the criteria at click time; later changes to the widgets reach preview and export only
    // after Prepare is clicked again.
    m_prepared.emplace(criteria());
    m_previewButton->setEnabled(true);
    m_exportButton->setEnabled(true);
}

void CardHolderReportWindow::preview()
{
    // The report is dated with the clock's date at preview time.
    if (m_prepared)
        m_viewer.preview(m_prepared->report(m_module.database(), m_clock.now().date(), m_captions));
}

// Returns the path written, or nullopt when nothing is prepared or the name dialog gives no name.
std::optional<QString> CardHolderReportWindow::exportCsv()
{
    if (!m_prepared)
        return std::nullopt;
    const auto path = askExportPath(m_ui, this, TCardHolderSelection::ExportTitle, TCardHolderSelection::ExportFile,
                                    m_module.programFolder());
    if (path)
        m_prepared->exportCsv(m_module.database(), *path, m_captions);
    return path;
}

// --- Transaction Log File Lister --------------------------------------------

LogTransactionListerWindow::LogTransactionListerWindow(TGardovaDB& module, reports::IReportPrepareLink& link,
                                                       gv::reports::IReportViewer& viewer,
                                                       const ui::WindowContext& ui, const IClock& clock,
                                                       QWidget* parent, int timeoutMs)
    : QDialog(parent), m_module(module), m_viewer(viewer), m_ui(ui), m_clock(clock), m_prep(link, timeoutMs)
{
    setWindowTitle(Caption);
    db::Database& db = module.database();
    QStringList cards, names;
    // This window needs no staff codes, so nullptr is passed for them.
    module.fillPickLists(&cards, &names, nullptr);

    auto* filter = new QGridLayout;
    m_cardFrom = comboOf(cards, this, true);
    m_cardTo = comboOf(cards, this, true);
    m_cardFrom->setCurrentText(QStringLiteral("000000"));
    m_cardTo->setCurrentText(QStringLiteral("999999"));
    m_cardC = addRow(filter, QStringLiteral("Card No"), {m_cardFrom, m_cardTo}, this);
    m_name = comboOf(names, this, true);
    m_nameC = addRow(filter, QStringLiteral("Card Holder Name"), {m_name}, this);
    m_job = comboOf(TCardHolderSelection::listEntries(db, QStringLiteral("CJOB")), this);
    m_jobC = addRow(filter, QStringLiteral("Job Title"), {m_job}, this);
    m_department = comboOf(TCardHolderSelection::listEntries(db, QStringLiteral("CDEPART")), this);
    m_departC = addRow(filter, QStringLiteral("Department"), {m_department}, this);
    m_controller = comboOf(TCardHolderSelection::listEntries(db, QStringLiteral("CCONTCS")), this);
    m_controllerC = addRow(filter, QStringLiteral("Controller"), {m_controller}, this);
    m_door = comboOf(doorEntries(db), this);
    m_doorC = addRow(filter, QStringLiteral("Door Reader"), {m_door}, this);
    m_types = new QListWidget(this);
    // Adds one checkable, initially unchecked entry per client transaction code, showing the code
    // and its description. The bare code is stored in UserRole for criteria().
    for (const model::TransCodeInfo& t : model::TransCodeTable::client().rows()) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 %2").arg(QLatin1String(t.code), QLatin1String(t.description)),
                                         m_types);
        item->setData(Qt::UserRole, QLatin1String(t.code));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_types->setMaximumHeight(120);
    m_typeC = addRow(filter, QStringLiteral("Transaction Type to Print"), {m_types}, this);
    auto* filterBox = new QGroupBox(QStringLiteral("Event Filter"), this);
    filterBox->setLayout(filter);

    const QDate today = clock.now().date();
    m_fromDate = new QDateEdit(today, this);
    m_toDate = new QDateEdit(today, this);
    m_fromTime = new QTimeEdit(QTime(0, 0), this);
    m_toTime = new QTimeEdit(QTime(23, 59), this);
    auto* range = new QGridLayout;
    // Any change to the date or time range goes to rangeChanged, which tells m_prep and refreshes
    // the buttons.
    for (QDateEdit* d : {m_fromDate, m_toDate}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        connect(d, &QDateEdit::dateChanged, this, &LogTransactionListerWindow::rangeChanged);
    }
    for (QTimeEdit* t : {m_fromTime, m_toTime}) {
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        connect(t, &QTimeEdit::timeChanged, this, &LogTransactionListerWindow::rangeChanged);
    }
    range->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 0);
    range->addWidget(m_fromDate, 0, 1);
    range->addWidget(m_toDate, 0, 2);
    range->addWidget(new QLabel(QStringLiteral("Time"), this), 1, 0);
    range->addWidget(m_fromTime, 1, 1);
    range->addWidget(m_toTime, 1, 2);
    auto* rangeBox = new QGroupBox(QStringLiteral("Transaction Date Time Filtering"), this);
    rangeBox->setLayout(range);

    m_sort = comboOf(TLogTransactionSelection::sortCaptions(), this);
    auto* sortBox = new QGroupBox(QStringLiteral("Sort Order"), this);
    (new QVBoxLayout(sortBox))->addWidget(m_sort);
    m_format = new ui::RadioChoices(QStringLiteral("Report Format"),
                                    {QStringLiteral("Potrait"), QStringLiteral("Landscape")}, 2, this);
    auto* fields = new QListWidget(this);
    fields->addItems(TLogTransactionSelection::exportFields());
    fields->setMaximumHeight(120);
    auto* fieldBox = new QGroupBox(QStringLiteral("Export Field"), this);
    (new QVBoxLayout(fieldBox))->addWidget(fields);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto* buttons = new gv::ui::SelectionButtons(this, QStringLiteral("&Prepare"),
                                             {QStringLiteral("&Report"), QStringLiteral("Export")});
    m_prepareButton = buttons->prepareButton();
    m_reportButton = buttons->resultButton(0);
    m_exportButton = buttons->resultButton(1);
    connect(m_prepareButton, &QPushButton::clicked, this, &LogTransactionListerWindow::prepare);
    connect(m_reportButton, &QPushButton::clicked, this, &LogTransactionListerWindow::report);
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    // The timer polls the preparation at its tick interval and runs only from prepare() until a
    // tick that is no longer waiting.
    m_timer.setInterval(reports::TLogReportPreparation::TickMs);
    connect(&m_timer, &QTimer::timeout, this, &LogTransactionListerWindow::tick);

    auto* layout = new QGridLayout(this);
    // The event filter spans the first three rows of the left column; range, sort, format and
    // fields stack on the right, and the bar and buttons span both columns.
    layout->addWidget(filterBox, 0, 0, 3, 1);
    layout->addWidget(rangeBox, 0, 1);
    layout->addWidget(sortBox, 1, 1);
    layout->addWidget(m_format, 2, 1);
    layout->addWidget(fieldBox, 3, 1);
    layout->addWidget(m_bar, 4, 0, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 2);
    // Sets the first button states from m_prep before any preparation.
    updateButtons();
}

// The date and time range always enter the criteria; every other filter enters only when its row
// is active.
reports::LogTransactionCriteria LogTransactionListerWindow::criteria() const
{
    reports::LogTransactionCriteria c;
    c.fromDate = m_fromDate->date();
    c.toDate = m_toDate->date();
    c.fromTime = m_fromTime->time();
    c.toTime = m_toTime->time();
    if (m_cardC.active())
        c.cardRange = std::pair(m_cardFrom->currentText().trimmed(), m_cardTo->currentText().trimmed());
    // The name goes untrimmed into namePrefix, unlike the card range.
    if (m_nameC.active())
        c.namePrefix = m_name->currentText();
    if (m_jobC.active())
        c.jobTitle = TLogTransactionSelection::nameOfListEntry(m_job->currentText());
    if (m_departC.active())
        c.department = TLogTransactionSelection::nameOfListEntry(m_department->currentText());
    if (m_controllerC.active())
        c.controller = TLogTransactionSelection::nameOfListEntry(m_controller->currentText());
    if (m_doorC.active())
        c.door = m_door->currentText();
    // Checked types are collected by their stored codes; an active row with none checked gives an
    // empty list.
    if (m_typeC.active()) {
        QStringList codes;
        for (int i = 0; i < m_types->count(); ++i)
            if (m_types->item(i)->checkState() == Qt::Checked)
                codes << m_types->item(i)->data(Qt::UserRole).toString();
        c.transCodes = codes;
    }
    c.sortOrder = m_sort->currentIndex();
    // Choice 1 is Landscape; any other choice gives portrait.
    c.landscape = m_format->current() == 1;
    return c;
}

void LogTransactionListerWindow::prepare()
{
    // Only the date range goes to the preparation; times and the other filters apply when the
    // report or export is built.
    m_prep.start(m_fromDate->date(), m_toDate->date());
    m_bar->setFormat(reports::TLogTransactionSelection::PreparingText);
    m_bar->setValue(0);
    m_timer.start();
    updateButtons();
}

void LogTransactionListerWindow::tick()
{
    // Advances the preparation; the bar shows its progress on every tick, even while it is still
    // waiting.
    const auto state = m_prep.tick();
    m_bar->setValue(m_prep.progress());
    if (state == reports::TLogReportPreparation::State::Waiting)
        return;
    m_timer.stop();
    // Once preparation stops waiting, whether finished or timed out, the bar returns to a
    // percentage text.
    m_bar->setFormat(QStringLiteral("%p%"));
    updateButtons();
    // Only a timeout shows an error; any other end just refreshes the buttons.
    if (state == reports::TLogReportPreparation::State::TimedOut)
        m_ui.error(reports::TLogReportPreparation::TimeoutText);
}

void LogTransactionListerWindow::rangeChanged()
{
    m_prep.rangeChanged();
    updateButtons();
}

void LogTransactionListerWindow::updateButtons()
{
    const bool waiting = m_prep.waiting();
    m_prepareButton->setEnabled(!waiting);
    // Report and Export need both an ended wait and a preparation that allows a report.
    m_reportButton->setEnabled(!waiting && m_prep.canReport());
    m_exportButton->setEnabled(!waiting && m_prep.canReport());
}

void LogTransactionListerWindow::report()
{
    if (!m_prep.canReport())
        return;
    // Builds a fresh selection from the current widgets at each click.
    m_viewer.preview(TLogTransactionSelection(criteria()).report(m_module.database(), m_clock.now().date()));
}

std::optional<QString> LogTransactionListerWindow::exportCsv()
{
    if (!m_prep.canReport())
        return std::nullopt;
    const TLogTransactionSelection selection(criteria());
    // Rows are checked before the name dialog, so an empty result gives a notice and asks for no
    // file.
    if (!selection.hasRows(m_module.database())) {
        m_ui.notice(TLogTransactionSelection::NotFoundText);
        return std::nullopt;
    }
    const auto path = askExportPath(m_ui, this, TLogTransactionSelection::ExportTitle,
                                    TLogTransactionSelection::ExportFile, m_module.programFolder());
    if (path)
        selection.exportCsv(m_module.database(), *path);
    return path;
}

// --- User Door Accessibility ------------------------------------------------

UserDoorAccessibilityWindow::UserDoorAccessibilityWindow(db::Database& db, gv::reports::IReportViewer& viewer,
                                                         const ui::WindowContext& ui, const IClock& clock,
                                                         QWidget* parent)
    : QDialog(parent), m_db(db), m_viewer(viewer), m_ui(ui), m_clock(clock)
{
    setWindowTitle(Caption);
    m_levels = comboOf(reports::TUserDoorAccessibility::levelEntries(db), this);
    auto* buttons = new gv::ui::SelectionButtons(this, QStringLiteral("P&repare"), {QStringLiteral("&Preview")});
    QPushButton* prepareButton = buttons->prepareButton();
    m_previewButton = buttons->resultButton(0);
    connect(prepareButton, &QPushButton::clicked, this, &UserDoorAccessibilityWindow::prepare);
    connect(m_previewButton, &QPushButton::clicked, this, &UserDoorAccessibilityWindow::preview);
    // Changing the level drops the prepared code, so Preview needs a new Prepare.
    connect(m_levels, &QComboBox::currentIndexChanged, this, [this] {
        m_prepared.reset();
        m_previewButton->setEnabled(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Door Access Level"), this));
    layout->addWidget(m_levels);
    layout->addWidget(buttons);
}

void UserDoorAccessibilityWindow::prepare()
{
    // The combo text is turned into a level code. When no rows match, the preview stays off and a
    // notice is shown.
    const QString code = reports::TUserDoorAccessibility::codeOfEntry(m_levels->currentText());
    if (!reports::TUserDoorAccessibility(code).hasRows(m_db)) {
        m_prepared.reset();
        m_previewButton->setEnabled(false);
        m_ui.notice(reports::TUserDoorAccessibility::NotFoundText);
        return;
    }
    // Stores only the code; preview() builds the report again from it each time.
    m_prepared = code;
    m_previewButton->setEnabled(true);
}

void UserDoorAccessibilityWindow::preview()
{
    if (m_prepared)
        m_viewer.preview(reports::TUserDoorAccessibility(*m_prepared).report(m_db, m_clock.now().date()));
}

}  // namespace gv::client
