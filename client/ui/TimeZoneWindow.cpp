/*
 * Implements the time-zone list window, its add/edit dialog, the read-only day panel and a picker
 * dialog. makeTimeZoneModel and bindTimeZonePanel serve both TimeZoneWindow and
 * SelectTimeZoneWindow. Both windows build the same model over the time-zone table and keep a
 * TimeZonePanel showing the nine day codes of the grid's current row, resolved through
 * TTimeSetCache. TimeZoneWindow sends Add and Modify to edit. edit opens a TimeZoneDialog whose
 * per-day combo boxes list the rules' time-set codes and show each chosen code's description from
 * the cache. SelectTimeZoneWindow opens on a given code and, on OK, finds the chosen key in the
 * table.
 */
#include "client/ui/TimeZoneWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"
#include "config/TimeSetCache.h"
#include "download/Lines.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::client {

namespace {

constexpr int kDescriptionWidth = 30;
// Grid captions for the nine day columns, in the order of config::TimeZoneDays.
const std::array<QString, 9> kGridCaptions{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                                           QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                                           QStringLiteral("Sat"), QStringLiteral("Hol1"), QStringLiteral("Hol2")};

}  // namespace

// --- panel ----------------------------------------------------------------

TimeZonePanel::TimeZonePanel(QWidget* parent) : QGroupBox(QStringLiteral("Time Set Setting"), parent)
{
    auto* grid = new QGridLayout(this);
    for (int d = 0; d < 9; ++d) {
        m_codes[d] = new QLineEdit(this);
        m_codes[d]->setReadOnly(true);
        // The code field is about six average characters wide, and the description column takes
        // the remaining width.
        m_codes[d]->setMaximumWidth(m_codes[d]->fontMetrics().averageCharWidth() * 6);
        m_descriptions[d] = new QLineEdit(this);
        m_descriptions[d]->setReadOnly(true);
        grid->addWidget(new QLabel(config::TimeZoneDayCaptions[d], this), d, 0);
        grid->addWidget(m_codes[d], d, 1);
        grid->addWidget(m_descriptions[d], d, 2);
    }
    grid->setColumnStretch(2, 1);
}

void TimeZonePanel::showRows(const std::array<config::TimeZoneDayRow, 9>& rows)
{
    // Rows are shown in day order, one per grid row of the panel.
    for (int d = 0; d < 9; ++d) {
        m_codes[d]->setText(rows[d].code);
        m_descriptions[d]->setText(rows[d].description);
    }
}

std::unique_ptr<ui::TableModel> makeTimeZoneModel(TGardovaDB& module)
{
    db::Table& table = module.table(ClientTable::TimeZone);
    // The table is opened if needed; it is not refreshed here.
    if (!table.isOpen())
        module.openTable(ClientTable::TimeZone);
    std::vector<ui::ModelColumn> columns{{QStringLiteral("T_NAME"), QStringLiteral("Tz No"), 5, {}},
                                         {QStringLiteral("T_DESC"), QStringLiteral("Description"), 30, {}}};
    for (int d = 0; d < 9; ++d)
        columns.push_back({config::TimeZoneDays[d], kGridCaptions[d], 4, {}});
    return std::make_unique<ui::TableModel>(table, std::move(columns));
}

void bindTimeZonePanel(QTableView* grid, ui::TableModel& model, TimeZonePanel* panel, config::TTimeSetCache& cache)
{
    auto update = [grid, &model, panel, &cache] {
        const QModelIndex i = grid->currentIndex();
        std::array<QString, 9> codes;
        // When the grid has no valid current index, all nine codes stay empty. panelRows then gets
        // nine blanks.
        if (i.isValid())
            for (int d = 0; d < 9; ++d)
                codes[d] = model.text(i.row(), config::TimeZoneDays[d]).trimmed();
        panel->showRows(config::TTimeZones::panelRows(codes, cache));
    };
    // The panel follows current-row changes and model resets. The panel is the connection context,
    // so the updates stop once it is destroyed.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, panel, update);
    QObject::connect(&model, &QAbstractItemModel::modelReset, panel, update);
    // The first call fills the panel before any signal arrives.
    update();
}

// --- dialog ---------------------------------------------------------------

TimeZoneDialog::TimeZoneDialog(const config::TimeZoneInput& input, bool adding, const QStringList& dayCodes,
                               config::TTimeSetCache& cache, QWidget* parent)
    : QDialog(parent), m_code(new QSpinBox(this)), m_description(new QLineEdit(input.description, this))
{
    setWindowTitle(adding ? QStringLiteral("Add Time Zone") : QStringLiteral("Edit Time Zone"));
    // Zone codes run from 2 to 99. A stored code that is not numeric gives 0, which setValue
    // clamps to 2.
    m_code->setRange(2, 99);
    m_code->setValue(input.code.trimmed().toInt());
    m_code->setReadOnly(!adding);
    m_description->setMaxLength(kDescriptionWidth);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Time Zone No"), m_code);
    form->addRow(QStringLiteral("Description"), m_description);
    for (int d = 0; d < 9; ++d) {
        m_days[d] = new QComboBox(this);
        m_days[d]->addItems(dayCodes);
        // A stored code no longer among the time sets stays as it is.
        int at = m_days[d]->findText(input.days[d].trimmed());
        // For example, a stored "07" that is missing from dayCodes is appended as an extra item
        // and selected. An empty stored code that is not found selects item 0.
        if (at < 0 && !input.days[d].trimmed().isEmpty()) {
            m_days[d]->addItem(input.days[d].trimmed());
            at = m_days[d]->count() - 1;
        }
        m_days[d]->setCurrentIndex(at >= 0 ? at : 0);
        m_dayTexts[d] = new QLabel(this);
        m_dayTexts[d]->setMinimumWidth(m_dayTexts[d]->fontMetrics().averageCharWidth() * 48);
        // The label is filled from the cache by reference, so the cache must outlive the dialog.
        auto describe = [this, d, &cache] { m_dayTexts[d]->setText(cache.describe(m_days[d]->currentText())); };
        connect(m_days[d], &QComboBox::currentIndexChanged, this, describe);
        // setCurrentIndex ran before the connect, so the first label text is set here.
        describe();
        auto* row = new QHBoxLayout;
        row->addWidget(m_days[d]);
        row->addWidget(m_dayTexts[d], 1);
        form->addRow(config::TimeZoneDayCaptions[d], row);
    }
    form->addRow(ui::okCancelButtons(this));
}

config::TimeZoneInput TimeZoneDialog::input() const
{
    config::TimeZoneInput in;
    // cleanText gives the number without any prefix or suffix.
    in.code = m_code->cleanText();
    in.description = m_description->text();
    for (int d = 0; d < 9; ++d)
        in.days[d] = m_days[d]->currentText();
    return in;
}

// --- list window ----------------------------------------------------------

TimeZoneWindow::TimeZoneWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                               config::TTimeSetCache& cache, QWidget* parent)
    : m_ui(ui), m_cache(cache), m_rules(module, ui.boxes(), send)
{
    m_model = makeTimeZoneModel(module);
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Time Zone Setting"), *m_model, m_ui, parent);
    m_panel = new TimeZonePanel(m_window.get());
    m_window->addPanel(m_panel);
    // The panel sits in the list window and follows its grid through the shared binding.
    bindTimeZonePanel(m_window->grid(), *m_model, m_panel, m_cache);
    m_window->resize(820, 640);
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& key) { return m_rules.remove(key); });
}

TimeZoneWindow::~TimeZoneWindow() = default;

int TimeZoneWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> TimeZoneWindow::edit(int row, bool adding)
{
    config::TimeZoneInput start;
    if (!adding) {
        // An empty code when no row is selected, or a refused beginModify, ends the edit without a
        // dialog.
        const auto stored = m_rules.beginModify(row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")) : QString());
        if (!stored)
            return std::nullopt;
        start = *stored;
    }
    // Day codes are taken from the rules once, when the dialog opens. A rerun after a refusal
    // keeps the typed values.
    TimeZoneDialog dialog(start, adding, m_rules.dayCodes(), m_cache, m_window.get());
    while (m_ui.exec(dialog) == QDialog::Accepted) {
        const config::TimeZoneInput typed = dialog.input();
        // Success returns the code as formatted by download::lines::code2.
        if (adding ? m_rules.add(typed) : m_rules.modify(typed))
            return QStringList{download::lines::code2(typed.code)};
    }
    return std::nullopt;
}

// --- picker ---------------------------------------------------------------

SelectTimeZoneWindow::SelectTimeZoneWindow(TGardovaDB& module, config::TTimeSetCache& cache, const QString& code,
                                           QWidget* parent)
    : QDialog(parent), m_module(module), m_model(makeTimeZoneModel(module)), m_grid(ui::makeGrid(m_model.get(), this)),
      m_panel(new TimeZonePanel(this)), m_buttons(ui::okCancelButtons(this))
{
    setWindowTitle(QStringLiteral("Select Time Zone"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_panel);
    layout->addWidget(m_buttons);
    bindTimeZonePanel(m_grid, *m_model, m_panel, cache);
    // The code is trimmed before the search. When it is not found, this selects no row.
    const int row = m_model->find({code.trimmed()});
    if (row >= 0)
        m_grid->selectRow(row);
    resize(820, 640);
}

// The grid goes before the model it shows.
SelectTimeZoneWindow::~SelectTimeZoneWindow()
{
    // Members are destroyed before the QDialog base deletes its child widgets. Deleting the grid
    // here keeps it from outliving m_model.
    delete m_grid;
}

void SelectTimeZoneWindow::hideCancel()
{
    // The button box may have no Cancel button. When it does, the button is hidden, not removed.
    if (QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel))
        cancel->hide();
}

QString SelectTimeZoneWindow::selectedCode() const
{
    const QModelIndex i = m_grid->currentIndex();
    // Returns an empty string when the grid has no current row.
    return i.isValid() ? m_model->text(i.row(), QStringLiteral("T_NAME")).trimmed() : QString();
}

void SelectTimeZoneWindow::accept()
{
    const QString code = selectedCode();
    // An empty selection skips the table lookup but still accepts the dialog.
    if (!code.isEmpty())
        m_module.table(ClientTable::TimeZone).findKey({code});
    QDialog::accept();
}

}  // namespace gv::client
