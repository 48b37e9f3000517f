/*
 * Edits a copy of a row's character columns beside the stored copy, and writes the edit back
 * through the table in one transaction. startAdd or startModify fills both copies, setValue
 * changes only the edited one, and post validates, writes, runs the hooks and on success makes the
 * edited copy the stored one.
 */
#include "common/widgets/RowEditor.h"

#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Table.h"

#include <exception>

namespace gv::ui {

RowEditor::RowEditor(db::Table& table, IMessageBoxes& boxes, QString title)
    : m_table(table), m_boxes(boxes), m_title(std::move(title))
{
}

QString RowEditor::canonical(const QString& column) const
{
    const db::TableDef& def = m_table.definition();
    const int i = def.columnIndex(column);
    // A known column that is not a character column throws just like an unknown one.
    if (i < 0 || def.columns[std::size_t(i)].kind != db::ColumnKind::Char)
        throw db::DbError(QStringLiteral("Table %1 has no text column %2").arg(def.name, column));
    return def.columns[std::size_t(i)].name;
}

void RowEditor::startAdd(const Values& defaults)
{
    m_mode = Mode::Add;
    m_id = 0;
    m_stored.clear();
    for (const db::ColumnDef& c : m_table.definition().columns)
        if (c.kind == db::ColumnKind::Char)
            m_stored[c.name] = QString();
    m_values = m_stored;
    for (const auto& [column, text] : defaults)
        setValue(column, text);
}

bool RowEditor::startModify(qint64 id)
{
    if (!m_table.gotoId(id))
        return false;
    m_mode = Mode::Modify;
    m_id = id;
    m_stored.clear();
    for (const db::ColumnDef& c : m_table.definition().columns)
        if (c.kind == db::ColumnKind::Char)
            m_stored[c.name] = m_table.fieldText(c.name);
    m_values = m_stored;
    return true;
}

QString RowEditor::value(const QString& column) const
{
    const int i = m_table.definition().columnIndex(column);
    if (i < 0)
        return {};
    const auto it = m_values.find(m_table.definition().columns[std::size_t(i)].name);
    return it == m_values.end() ? QString() : it->second;
}

void RowEditor::setValue(const QString& column, const QString& text)
{
    const QString name = canonical(column);
    // Text longer than the column is cut: with width 4, "ABCDEF" becomes "ABCD".
    m_values[name] = text.left(maxLength(name));
}

bool RowEditor::isChanged(const QString& column) const
{
    const QString name = canonical(column);
    return m_values.at(name) != m_stored.at(name);
}

bool RowEditor::isModified() const
{
    return m_values != m_stored;
}

int RowEditor::maxLength(const QString& column) const
{
    const int i = m_table.definition().columnIndex(column);
    return i < 0 ? 0 : m_table.definition().columns[std::size_t(i)].width;
}

QStringList RowEditor::keyValues() const
{
    QStringList out;
    for (const QString& k : m_table.keyColumns())
        out << value(k);
    return out;
}

void RowEditor::error(const QString& text) const
{
    m_boxes.error(m_title, text);
}

bool RowEditor::post()
{
    if (m_validate) {
        // A non-empty refusal stops the post before the database is touched.
        const QString refusal = m_validate(*this);
        if (!refusal.isEmpty()) {
            error(refusal);
            return false;
        }
    }
    QString failure;
    try {
        db::Transaction tx(m_table.database());
        if (m_mode == Mode::Add) {
            m_table.insert();
        } else {
            // The row is found again by id, since the table's current row may have moved since
            // startModify.
            if (!m_table.gotoId(m_id))
                throw db::DbError(QStringLiteral("Record in %1 was deleted by another user")
                                      .arg(m_table.definition().name));
            m_table.edit();
        }
        for (const auto& [column, text] : m_values)
            if (m_mode == Mode::Add ? !text.isEmpty() : text != m_stored.at(column))
                m_table.setFieldText(column, text);
        m_table.post();
        const qint64 written = m_table.currentId();
        const qint64 before = m_id;
        // The new id is set before the hook so the before-commit work reads the written row's id;
        // it is put back if the hook or the commit throws.
        m_id = written;
        try {
            if (m_beforeCommit)
                m_beforeCommit(*this);
            tx.commit();
        } catch (...) {
            m_id = before;
            throw;
        }
    } catch (const db::DbError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (!failure.isEmpty()) {
        // Drops the pending insert or edit and rereads the table after the failure.
        m_table.cancel();
        try {
            m_table.refresh();
        } catch (const db::DbError&) {
            // the failure shown below says enough
        }
        error(failure);
        return false;
    }
    // The row now exists, so a second post edits it instead of inserting again.
    m_mode = Mode::Modify;
    m_stored = m_values;
    if (m_afterPost)
        m_afterPost(*this);
    return true;
}

}  // namespace gv::ui
