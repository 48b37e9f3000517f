/*
 * The main window of the language editor. It has no copy of the rows: LanguageRowsModel reads
 * LanguageEditor directly, and every handler calls the editor, then refresh. refresh resets the
 * model, updates the count, enables controls by whether a table is open and selects the editor's
 * current row. The current row moves both ways: grid selection changes push it into the editor,
 * and showCurrent pulls it back after find and quick find. Clear Translation switches the
 * quick-find pane to a progress bar while it runs.
 */
#include "language/editor/widgets/LanguageEditorWindow.h"

#include "common/MessageBoxes.h"
#include "common/widgets/RadioChoices.h"
#include "common/widgets/UiBits.h"
#include "language/editor/LanguageEditor.h"
#include "language/editor/widgets/LanguageEditorDialogs.h"
#include "reports/ReportViewer.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::lang::editor::ui {

// The rows the editor shows: "Original ID" and "Display ID".
class LanguageRowsModel : public QAbstractTableModel {
public:
    // Holds a reference to the editor, so the view must be reset after each editor change.
    explicit LanguageRowsModel(const LanguageEditor& editor, QObject* parent) : QAbstractTableModel(parent), m_editor(editor) {}
    void reset()
    {
        // Nothing changes between begin and end. The data already lives in the editor, and the
        // pair only makes attached views re-read it.
        beginResetModel();
        endResetModel();
    }
    // A flat table: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_editor.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const LanguageRow& r = m_editor.row(index.row());
        // Only the tag and the first message are shown. The reserved columns never reach the grid.
        return index.column() == 0 ? r.tagId : r.msg01;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        return section == 0 ? QStringLiteral("Original ID") : QStringLiteral("Display ID");
    }

private:
    const LanguageEditor& m_editor;
};

namespace {

// These captions are shared with updateButtons, which finds buttons by exact text, ampersands
// included.
const QString OpenFile = QStringLiteral("&Open File");
const QString CreateNew = QStringLiteral("Create &New File");
const QString CopyToNew = QStringLiteral("Copy &To New");

}  // namespace

LanguageEditorWindow::LanguageEditorWindow(LanguageEditor& editor, QString programFolder, gv::ui::WindowContext ui,
                                           reports::IReportViewer& viewer, QWidget* parent)
    : QMainWindow(parent), m_editor(editor), m_folder(std::move(programFolder)), m_ui(std::move(ui)), m_viewer(viewer)
{
    setWindowTitle(QStringLiteral("Language Editor"));
    setObjectName(QStringLiteral("TMainfm"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // m_noTableActions are enabled only while no table is open, and m_tableActions only while one
    // is.
    m_noTableActions = {file->addAction(QStringLiteral("Create New"), this, [this] { createNewFile(); }),
                        file->addAction(QStringLiteral("Copy New"), this, [this] { copyToNew(); }),
                        file->addAction(QStringLiteral("Open"), this, [this] { openFile(); })};
    m_tableActions = {file->addAction(QStringLiteral("Close"), this, [this] { closeFile(); }),
                      file->addAction(QStringLiteral("Print"), this, [this] { print(); })};
    file->addAction(QStringLiteral("Exit"), this, [this] { close(); });
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    for (const auto& [caption, fn] : std::initializer_list<std::pair<QString, void (LanguageEditorWindow::*)()>>{
             {QStringLiteral("Add"), &LanguageEditorWindow::addRow},
             {QStringLiteral("Find"), &LanguageEditorWindow::findText},
             {QStringLiteral("Edit"), &LanguageEditorWindow::editRow},
             {QStringLiteral("Delete"), &LanguageEditorWindow::deleteRow},
             {QStringLiteral("Clear Translation"), &LanguageEditorWindow::clearTranslation}}) {
        // A structured binding cannot be captured by a lambda before C++20, so the member pointer
        // is copied first.
        const auto handler = fn;
        m_tableActions.push_back(edit->addAction(caption, this, [this, handler] { (this->*handler)(); }));
    }
    menuBar()->addMenu(QStringLiteral("&About"))->addAction(QStringLiteral("About"), this, [this] { about(); });

    m_model = new LanguageRowsModel(m_editor, this);
    m_grid = gv::ui::makeGrid(m_model, this);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { editRow(); });
    // Enter on a row opens the same edit dialog as a double-click.
    connect(m_grid, &QTableView::activated, this, [this] { editRow(); });  // Enter
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // An invalid index, such as during a model reset, leaves the editor's current row
                // alone.
                if (now.isValid())
                    m_editor.setCurrent(now.row());
            });

    m_quickFind = new QLineEdit;
    m_quickFind->setObjectName(QStringLiteral("edtQFind"));
    m_quickFind->setMaxLength(LanguageEditor::TextMaxLength);
    // textEdited fires only on user typing, so programmatic text changes do not trigger a search.
    connect(m_quickFind, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editor.quickFind(text);
        showCurrent();
    });
    m_progress = new QProgressBar;
    auto* findBox = new QGroupBox(QStringLiteral("Quick Find"));
    (new QVBoxLayout(findBox))->addWidget(m_quickFind);
    auto* progressBox = new QGroupBox(QStringLiteral("Process Status"));
    (new QVBoxLayout(progressBox))->addWidget(m_progress);
    // Page 0 is the quick-find box and page 1 the progress box. clearTranslation depends on this
    // order.
    m_findOrProgress = new QStackedWidget;
    m_findOrProgress->addWidget(findBox);
    m_findOrProgress->addWidget(progressBox);

    m_filter = new gv::ui::RadioChoices(QStringLiteral("Filter"),
                                        {QStringLiteral("Show All Records"), QStringLiteral("Show Un-Defined Records")});
    m_filter->setCurrent(0);
    connect(m_filter, &gv::ui::RadioChoices::currentChanged, this, [this](int index) {
        // Choice index 1 is the second caption. refresh follows because the row set and count
        // change.
        m_editor.setFilter(index == 1 ? LanguageEditor::Filter::Undefined : LanguageEditor::Filter::All);
        refresh();
    });
    m_total = new QLineEdit;
    m_total->setReadOnly(true);
    auto* totalBox = new QGroupBox(QStringLiteral("Total Record"));
    (new QVBoxLayout(totalBox))->addWidget(m_total);

    auto* under = new QHBoxLayout;
    under->addWidget(m_findOrProgress, 2);
    under->addWidget(m_filter, 2);
    under->addWidget(totalBox, 1);

    auto* panel = new QGroupBox(QStringLiteral("Control Panel"));
    auto* buttons = new QVBoxLayout(panel);
    for (const auto& [caption, fn] : std::initializer_list<std::pair<QString, void (LanguageEditorWindow::*)()>>{
             {OpenFile, &LanguageEditorWindow::openFile},
             {QStringLiteral("&Find"), &LanguageEditorWindow::findText},
             {QStringLiteral("&Add"), &LanguageEditorWindow::addRow},
             {QStringLiteral("&Edit"), &LanguageEditorWindow::editRow},
             {QStringLiteral("&Print"), &LanguageEditorWindow::print},
             {QStringLiteral("&Delete"), &LanguageEditorWindow::deleteRow},
             {QStringLiteral("&Close"), nullptr},
             {CreateNew, &LanguageEditorWindow::createNewFile},
             {CopyToNew, &LanguageEditorWindow::copyToNew},
             {QStringLiteral("Clear &Translation"), &LanguageEditorWindow::clearTranslation},
             {QStringLiteral("Clo&se File"), &LanguageEditorWindow::closeFile}}) {
        auto* b = new QPushButton(caption);
        const auto handler = fn;
        // The "&Close" entry has no handler and closes the window, not the table.
        connect(b, &QPushButton::clicked, this, [this, handler] {
            if (handler)
                (this->*handler)();
            else
                close();
        });
        buttons->addWidget(b);
        m_buttons.push_back(b);
    }
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addLayout(under);
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addLayout(left, 1);
    layout->addWidget(panel);
    setCentralWidget(central);
    setFixedSize(820, 560);
    // Sets the initial state: no table open, so only the three no-table buttons and actions are
    // enabled.
    refresh();
}

LanguageEditorWindow::~LanguageEditorWindow() = default;

QPushButton* LanguageEditorWindow::button(const QString& caption) const
{
    // Exact caption match, mnemonic ampersand included. Returns nullptr when no button has that
    // caption.
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

QString LanguageEditorWindow::languagesFolder() const
{
    return LanguageEditor::languagesFolder(m_folder);
}

void LanguageEditorWindow::updateButtons()
{
    const bool open = m_editor.isOpen();
    for (QPushButton* b : m_buttons) {
        const QString t = b->text();
        // "&Close" quits the window, so it stays enabled in both states.
        if (t == QStringLiteral("&Close"))
            continue;
        const bool noTable = t == OpenFile || t == CreateNew || t == CopyToNew;
        // Worked through: "&Open File" is a no-table button, so it is enabled when open is false
        // (true != false) and disabled once a table opens. Table buttons behave the opposite way.
        b->setEnabled(noTable != open);
    }
    for (QAction* a : m_tableActions)
        a->setEnabled(open);
    for (QAction* a : m_noTableActions)
        a->setEnabled(!open);
    m_filter->setEnabled(open);
    m_quickFind->setEnabled(open);
}

void LanguageEditorWindow::refresh()
{
    m_model->reset();
    // Left blank while no table is open.
    m_total->setText(m_editor.isOpen() ? QString::number(m_editor.totalRecords()) : QString());
    updateButtons();
    showCurrent();
}

void LanguageEditorWindow::showCurrent()
{
    // With no current row, the grid keeps whatever selection the reset left.
    if (m_editor.current() >= 0) {
        const QModelIndex at = m_model->index(m_editor.current(), 0);
        // Setting the index emits currentRowChanged, which writes the same row back into the
        // editor.
        m_grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollTo(at);
    }
}

void LanguageEditorWindow::openFile()
{
    // Creates the folder so the dialog can start in it even before any table exists.
    QDir().mkpath(languagesFolder());
    QFileDialog ask(this, QStringLiteral("Open"), languagesFolder(), QStringLiteral("Language Files (L*.DBF L*.dbf)"));
    ask.setFileMode(QFileDialog::ExistingFile);
    ask.setOption(QFileDialog::DontUseNativeDialog);
    if (m_ui.exec(ask) != QDialog::Accepted || ask.selectedFiles().isEmpty())
        return;
    openPath(ask.selectedFiles().first());
}

void LanguageEditorWindow::openPath(const QString& path)
{
    // The filter returns to all rows so the newly opened table is shown whole.
    m_filter->setCurrent(0);
    // The result is ignored: on failure the editor has already shown its message and has no table
    // open, and refresh shows that state.
    m_editor.open(path);
    refresh();
}

void LanguageEditorWindow::closeFile()
{
    m_editor.close();
    refresh();
}

void LanguageEditorWindow::findText()
{
    if (!m_editor.isOpen())
        return;
    TextDialog ask(QStringLiteral("Find Text ID"), QStringLiteral("Text ID:"), LanguageEditor::TextMaxLength, this);
    if (m_ui.exec(ask) != QDialog::Accepted)
        return;
    // On a miss the editor has already shown its message and moved to the nearest following row,
    // so the selection is updated either way.
    m_editor.find(ask.text());
    showCurrent();
}

void LanguageEditorWindow::addRow()
{
    if (!m_editor.isOpen())
        return;
    TextIdDialog ask(this);
    ask.prepare(true);
    if (m_ui.exec(ask) == QDialog::Accepted)
        m_editor.add(ask.originalEdit()->text(), ask.displayEdit()->text());
    // Runs on Cancel too, which only redraws the unchanged rows.
    refresh();
}

void LanguageEditorWindow::editRow()
{
    // Editing needs a current row, because the dialog is filled from it.
    if (!m_editor.isOpen() || m_editor.current() < 0)
        return;
    const LanguageRow& r = m_editor.row(m_editor.current());
    TextIdDialog ask(this);
    ask.prepare(false, r.tagId, r.msg01);
    // A refused edit changes no row, so there is nothing to redraw.
    if (m_ui.exec(ask) == QDialog::Accepted && m_editor.edit(ask.originalEdit()->text(), ask.displayEdit()->text()))
        refresh();
}

void LanguageEditorWindow::deleteRow()
{
    // deleteCurrent asks for confirmation itself and returns false when the answer is No.
    if (m_editor.isOpen() && m_editor.rowCount() > 0 && m_editor.deleteCurrent())
        refresh();
}

void LanguageEditorWindow::clearTranslation()
{
    if (!m_editor.isOpen())
        return;
    // The progress box is titled with the file name. The cast relies on page 1 being the progress
    // group box.
    static_cast<QGroupBox*>(m_findOrProgress->widget(1))->setTitle(QFileInfo(m_editor.path()).fileName());
    m_findOrProgress->setCurrentIndex(1);
    const int cleared = m_editor.clearTranslation([this](int at, int max) {
        m_progress->setMaximum(max);
        m_progress->setValue(at);
        // The count field shows rows done so far. The refresh afterwards restores the real total.
        m_total->setText(QString::number(at));
    });
    (void)cleared;
    m_findOrProgress->setCurrentIndex(0);
    refresh();
}

void LanguageEditorWindow::createNewFile()
{
    // A new file is made only with no table open, matching the actions enabled in that state.
    closeFile();
    TextDialog ask(QStringLiteral("Create New Translation File"), QStringLiteral("File Name:"),
                   LanguageEditor::NameMaxLength, this);
    if (m_ui.exec(ask) == QDialog::Accepted)
        m_editor.createNew(languagesFolder(), ask.text());
    refresh();
}

void LanguageEditorWindow::copyToNew()
{
    closeFile();
    QDir().mkpath(languagesFolder());
    FileCopyDialog dialog(
        [this](const QString& caption) {
            QFileDialog ask(this, caption, languagesFolder(), QStringLiteral("Language Files (L*.DBF L*.dbf)"));
            ask.setOption(QFileDialog::DontUseNativeDialog);
            // Cancel or no selection returns an empty path, which clears that field in the dialog.
            return m_ui.exec(ask) == QDialog::Accepted && !ask.selectedFiles().isEmpty() ? ask.selectedFiles().first()
                                                                                        : QString();
        },
        this);
    if (m_ui.exec(dialog) == QDialog::Accepted)
        m_editor.copy(dialog.source(), dialog.target());
    refresh();
}

void LanguageEditorWindow::print()
{
    if (m_editor.isOpen())
        m_viewer.preview(m_editor.report());
}

void LanguageEditorWindow::about()
{
    // The version text comes from the GV_LANG_VERSION build macro.
    m_ui.boxes().notice(QStringLiteral("About"), QStringLiteral("Language Editor"),
                        QStringLiteral("Version %1").arg(QStringLiteral(GV_LANG_VERSION)));
}

}  // namespace gv::lang::editor::ui
