#pragma once

#include "common/widgets/RowEditor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace gv {
class IMessageBoxes;
}

namespace gv::ui {

class TableModel;

// The rules of a list window over a table model: whether the operator's
// menu rights allow adding, modifying and deleting, the editor of a new or
// of the current row, the delete with its confirm question and its refusal
// rule, and where the current row is after each change. Windows bind to it.
class ListEditor {
public:
    enum class Action { Add, Modify, Delete };
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this record?");
    static inline const QString NoRecordText = QStringLiteral("No record found!");

    // Whether the operator may take the action (the menu rights); all allowed when unset.
    using Allowed = std::function<bool(Action)>;
    // The message refusing the delete of a row ("" allows it).
    using RefuseDelete = std::function<QString(const TableModel&, int row)>;
    // Sets up an editor made for Add or Modify (defaults, validation, hooks).
    using PrepareEditor = std::function<void(RowEditor&)>;
    // Runs after a row was deleted and committed (the table-changed notice).
    using AfterDelete = std::function<void(const QStringList& deletedKey)>;

    ListEditor(TableModel& model, IMessageBoxes& boxes, QString title);

    void setAllowed(Allowed f) { m_allowed = std::move(f); }
    void setRefuseDelete(RefuseDelete f) { m_refuseDelete = std::move(f); }
    void setPrepareEditor(PrepareEditor f) { m_prepare = std::move(f); }
    void setAfterDelete(AfterDelete f) { m_afterDelete = std::move(f); }
    void setNewRowDefaults(RowEditor::Values v) { m_defaults = std::move(v); }

    TableModel& model() const { return m_model; }
    bool allowed(Action a) const { return !m_allowed || m_allowed(a); }

    // An editor over a new row, or over the loaded row; nothing when the
    // action is not allowed or the row is gone (the box says which).
    std::unique_ptr<RowEditor> beginAdd();
    std::unique_ptr<RowEditor> beginModify(int row);
    // After an editor posted: reads the rows again; the posted row's model row.
    int afterPost(const RowEditor& editor);
    // Asks the confirm question, applies the refusal rule and deletes in a
    // transaction. The model row that is current afterwards (the next row),
    // or -1 when nothing was deleted and the table is empty.
    int remove(int row, bool* deleted = nullptr);
    // Reads again keeping the row's key; the row's new model row.
    int refresh(int row);
    int find(const QStringList& keyValues);

private:
    std::unique_ptr<RowEditor> makeEditor();
    void error(const QString& text) const;

    TableModel& m_model;
    IMessageBoxes& m_boxes;
    QString m_title;
    Allowed m_allowed;
    RefuseDelete m_refuseDelete;
    PrepareEditor m_prepare;
    AfterDelete m_afterDelete;
    RowEditor::Values m_defaults;
};

}  // namespace gv::ui
