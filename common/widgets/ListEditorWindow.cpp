/*
 * Implements the list window: a grid over the TableModel, the action buttons and a FindDialog,
 * with the rules held by the ListEditor member. Each of Add, Modify and Delete is first offered to
 * a handler set with setHandler; without one, the ListEditor starts a RowEditor and the editor
 * factory's dialog runs over it, or the ListEditor deletes the row. Every action ends in
 * setCurrentRow with the model row the rules answer, and updateButtons keeps the buttons in step
 * with the rights and with whether rows exist. Rows before the first loaded one are fetched when
 * the grid's scroll bar reaches the top.
 */
#include "common/widgets/ListEditorWindow.h"

#include "common/db/Table.h"
#include "common/widgets/UiBits.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace gv::ui {

FindDialog::FindDialog(const QString& caption, int maxLength, QWidget* parent)
    : QDialog(parent), m_value(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Find"));
    // A maxLength of 0 or less leaves the line edit's own limit.
    if (maxLength > 0)
        m_value->setMaxLength(maxLength);
    auto* form = new QFormLayout(this);
    form->addRow(caption, m_value);
    form->addRow(okCancelButtons(this));
}

QString FindDialog::value() const
{
    return m_value->text().trimmed();
}

ListEditorWindow::ListEditorWindow(const QString& caption, TableModel& model, const WindowContext& ui,
                                   QWidget* parent)
    : QDialog(parent), m_model(model), m_ui(ui), m_logic(model, ui.boxes(), ui.title()),
      m_grid(makeGrid(&model, this)), m_buttons(new QDialogButtonBox(this))
{
    setWindowTitle(caption);
    // m_add, m_modify and m_delete are always set here, so updateButtons and removeAction can use
    // them without a null check.
    m_add = addButton(m_buttons, QStringLiteral("&Add"), [this] { addRow(); });
    m_modify = addButton(m_buttons, QStringLiteral("&Modify"), [this] { modifyRow(); });
    m_delete = addButton(m_buttons, QStringLiteral("&Delete"), [this] { deleteRow(); });
    addButton(m_buttons, QStringLiteral("&Refresh"), [this] { refreshRows(); });
    QPushButton* close = m_buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    // Close is kept from becoming the default button, so Enter does not close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    const QFontMetrics fm(m_grid->font());
    for (int c = 0; c < m_model.columnCount(); ++c)
        m_grid->setColumnWidth(c, fm.averageCharWidth() * (std::min(m_model.columnWidth(c), 40) + 2));
    connect(m_grid, &QTableView::doubleClicked, this, [this] { modifyRow(); });
    // The filter turns Enter on the grid into Modify.
    m_grid->installEventFilter(this);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == 0)
            loadRowsAbove();
    });
    // A reset or an insert may change whether any row exists, so the button states are worked out
    // again.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_buttons);
    resize(760, 460);
    // The first row is current, or none when the model is empty.
    setCurrentRow(m_model.rowCount() > 0 ? 0 : -1);
    updateButtons();
}

// The grid goes with the window's children, after this class is gone: it
// must not call back.
ListEditorWindow::~ListEditorWindow()
{
    m_grid->verticalScrollBar()->disconnect(this);
    m_grid->removeEventFilter(this);
}

QPushButton* ListEditorWindow::button(const QString& text) const
{
    // The match is on the exact text, mnemonic included, e.g. "&Delete"; null when no button has
    // it.
    for (QAbstractButton* b : m_buttons->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

int ListEditorWindow::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListEditorWindow::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model.rowCount()) {
        // An out-of-range row, such as -1 from the rules, leaves no row current.
        m_grid->setCurrentIndex({});
    } else {
        m_grid->selectRow(row);
        m_grid->scrollTo(m_model.index(row, 0));
        // A window that starts at the row (after a find) gets the rows above it.
        if (m_grid->verticalScrollBar()->value() == 0)
            loadRowsAbove();
    }
    updateButtons();
}

void ListEditorWindow::enableFind(const QString& caption)
{
    m_findCaption = caption;
    // A second call changes only the caption; the button is added once.
    if (!m_find)
        m_find = addButton(m_buttons, QStringLiteral("&Find"), [this] { findRow(); });
}

void ListEditorWindow::enablePrint(Print print)
{
    addButton(m_buttons, QStringLiteral("&Print"), std::move(print));
}

QPushButton* ListEditorWindow::addCommand(const QString& text, std::function<void()> onClick)
{
    return addButton(m_buttons, text, std::move(onClick));
}

void ListEditorWindow::addPanel(QWidget* panel)
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    // count() - 1 puts the panel before the last item, the button box, so panels sit between the
    // grid and the buttons in the order they were added.
    box->insertWidget(box->count() - 1, panel);
}

void ListEditorWindow::removeAction(ListEditor::Action action)
{
    QPushButton* b = action == ListEditor::Action::Add      ? m_add
                     : action == ListEditor::Action::Modify ? m_modify
                                                            : m_delete;
    // The box lets go of the button's ownership: the window keeps it, hidden.
    m_buttons->removeButton(b);
    // Reparenting keeps the button alive, so m_add, m_modify and m_delete stay valid for
    // updateButtons.
    b->setParent(this);
    b->hide();
}

void ListEditorWindow::updateButtons()
{
    const bool hasRow = m_model.rowCount() > 0;
    // Add needs only the right; Modify and Delete also need at least one row.
    m_add->setEnabled(m_logic.allowed(ListEditor::Action::Add));
    m_modify->setEnabled(hasRow && m_logic.allowed(ListEditor::Action::Modify));
    m_delete->setEnabled(hasRow && m_logic.allowed(ListEditor::Action::Delete));
}

void ListEditorWindow::runEditor(RowEditor& editor)
{
    // Without a factory no dialog is shown and the caller's editor is dropped.
    if (!m_factory)
        return;
    std::unique_ptr<QDialog> d = m_factory(editor, this);
    // Only an accepted dialog moves the current row, to the posted row; on cancel the current row
    // stays.
    if (m_ui.exec(*d) == QDialog::Accepted)
        setCurrentRow(m_logic.afterPost(editor));
}

void ListEditorWindow::setHandler(ListEditor::Action action, Handler handler)
{
    m_handlers[action] = std::move(handler);
}

void ListEditorWindow::setDeleteByKey(const QString& keyColumn, std::function<bool(const QString& key)> remove)
{
    setHandler(ListEditor::Action::Delete,
               [this, keyColumn, remove = std::move(remove)](int row) -> std::optional<QStringList> {
                   // A false answer means nothing changed; an empty list tells handled to keep the
                   // current row after reading again.
                   if (!remove(row >= 0 ? m_model.text(row, keyColumn) : QString()))
                       return std::nullopt;
                   return QStringList{};
               });
}

bool ListEditorWindow::handled(ListEditor::Action action)
{
    const auto it = m_handlers.find(action);
    // A registered but empty handler counts as none, so the default path runs.
    if (it == m_handlers.end() || !it->second)
        return false;
    // Without the right the handler is skipped, yet the action still counts as handled, so the
    // default path does not run either.
    if (m_logic.allowed(action)) {
        const int row = currentRow();
        // nullopt means nothing changed and nothing is read again; otherwise the row is refreshed
        // and either kept (empty key) or looked up, e.g. a handler answering {"D01"} after an add
        // makes that row current.
        if (const auto key = it->second(row)) {
            const int kept = m_logic.refresh(row);
            setCurrentRow(key->isEmpty() ? kept : m_logic.find(*key));
        }
    }
    updateButtons();
    return true;
}

void ListEditorWindow::addRow()
{
    if (handled(ListEditor::Action::Add))
        return;
    if (auto editor = m_logic.beginAdd())
        runEditor(*editor);
}

void ListEditorWindow::modifyRow()
{
    if (handled(ListEditor::Action::Modify))
        return;
    // A null editor means the action was refused or the row is gone, so the buttons are brought up
    // to date.
    if (auto editor = m_logic.beginModify(currentRow()))
        runEditor(*editor);
    else
        updateButtons();
}

void ListEditorWindow::deleteRow()
{
    if (handled(ListEditor::Action::Delete))
        return;
    // The row remove answers becomes current; -1 for an empty table leaves no row current.
    setCurrentRow(m_logic.remove(currentRow()));
}

void ListEditorWindow::refreshRows()
{
    setCurrentRow(m_logic.refresh(currentRow()));
}

void ListEditorWindow::findRow()
{
    const QStringList keys = m_model.table().keyColumns();
    // A table without key columns cannot be searched, so Find does nothing.
    if (keys.isEmpty())
        return;
    const db::TableDef& def = m_model.table().definition();
    // The input's length limit is the width of the first key column in the table's definition.
    FindDialog d(m_findCaption, def.columns[std::size_t(def.columnIndex(keys.front()))].width, this);
    if (m_ui.exec(d) == QDialog::Accepted)
        setCurrentRow(m_logic.find({d.value()}));
}

// Rows before the window come in as the grid reaches its top; the row shown
// at the top stays there.
void ListEditorWindow::loadRowsAbove()
{
    if (!m_model.canFetchBefore())
        return;
    // The fetched rows go in at the front, so the former top row is now at index `added`; e.g.
    // after 25 rows arrive it is row 25, and scrolling it to the top keeps the view still.
    const int added = m_model.fetchBefore();
    if (added > 0)
        m_grid->scrollTo(m_model.index(added, 0), QAbstractItemView::PositionAtTop);
}

bool ListEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter key count; returning true keeps the grid
        // from handling the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            modifyRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace gv::ui
