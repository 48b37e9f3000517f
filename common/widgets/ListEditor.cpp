/*
 * Implements the list rules: each action first asks the Allowed callback, Add and Modify hand out
 * a RowEditor over the model's table, and Delete removes the row inside a database transaction
 * after the refusal rule and a confirm question. Every problem is shown in a message box under the
 * window title, and each method answers a model row so the window can move its current row. After
 * a change, refreshAt gets the row's id and key values so the model can place the current row
 * again.
 */
#include "common/widgets/ListEditor.h"

#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Table.h"
#include "common/widgets/TableModel.h"

namespace gv::ui {

ListEditor::ListEditor(TableModel& model, IMessageBoxes& boxes, QString title)
    : m_model(model), m_boxes(boxes), m_title(std::move(title))
{
}

void ListEditor::error(const QString& text) const
{
    m_boxes.error(m_title, text);
}

std::unique_ptr<RowEditor> ListEditor::makeEditor()
{
    // The prepare hook runs before the caller's startAdd or startModify, so what it sets up is in
    // place when the row is started.
    auto editor = std::make_unique<RowEditor>(m_model.table(), m_boxes, m_title);
    if (m_prepare)
        m_prepare(*editor);
    return editor;
}

std::unique_ptr<RowEditor> ListEditor::beginAdd()
{
    if (!allowed(Action::Add))
        return nullptr;
    auto editor = makeEditor();
    editor->startAdd(m_defaults);
    return editor;
}

std::unique_ptr<RowEditor> ListEditor::beginModify(int row)
{
    if (!allowed(Action::Modify))
        return nullptr;
    // An out-of-range row, including -1 when no row is current, is reported as a missing record.
    if (row < 0 || row >= m_model.rowCount()) {
        error(NoRecordText);
        return nullptr;
    }
    auto editor = makeEditor();
    if (!editor->startModify(m_model.rowId(row))) {
        error(NoRecordText);
        // The record could not be loaded by its id, so the model reads that row again.
        m_model.refresh(row);
        return nullptr;
    }
    return editor;
}

int ListEditor::afterPost(const RowEditor& editor)
{
    // Both the id and the key values go to refreshAt so the model can find the posted row after
    // reading again.
    return m_model.refreshAt(editor.rowId(), editor.keyValues());
}

int ListEditor::remove(int row, bool* deleted)
{
    if (deleted)
        *deleted = false;
    // Without the right, the current row stays the same and *deleted stays false.
    if (!allowed(Action::Delete))
        return row;
    if (row < 0 || row >= m_model.rowCount()) {
        error(NoRecordText);
        return -1;
    }
    // The refusal rule runs before the confirm question, so the operator is never asked about a
    // delete that will be refused.
    if (m_refuseDelete) {
        const QString refusal = m_refuseDelete(m_model, row);
        if (!refusal.isEmpty()) {
            error(refusal);
            return row;
        }
    }
    if (!m_boxes.ask(m_title, ConfirmDeleteText))
        return row;
    // The id and key are read before the delete because refreshAt needs them to place the current
    // row once the record is gone.
    const qint64 id = m_model.rowId(row);
    const QStringList key = m_model.keyValues(row);
    db::Table& table = m_model.table();
    try {
        db::Transaction tx(table.database());
        // A vanished record throws DbError so that it takes the same path as a database failure:
        // the transaction leaves scope without commit, the box shows the message and the model is
        // read again.
        if (!table.gotoId(id))
            throw db::DbError(QStringLiteral("Record in %1 was deleted by another user").arg(table.definition().name));
        table.remove();
        tx.commit();
    } catch (const db::DbError& e) {
        error(e.message());
        return m_model.refreshAt(id, key);
    }
    if (deleted)
        *deleted = true;
    // Runs only after a successful commit.
    if (m_afterDelete)
        m_afterDelete(key);
    return m_model.refreshAt(id, key);
}

int ListEditor::refresh(int row)
{
    return m_model.refresh(row);
}

int ListEditor::find(const QStringList& keyValues)
{
    return m_model.find(keyValues);
}

}  // namespace gv::ui
