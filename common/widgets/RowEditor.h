#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace gv {
class IMessageBoxes;
}
namespace gv::db {
class Table;
}

namespace gv::ui {

// The logic of an editor over one row of a table: it edits a copy of the
// row (column -> text) and writes it back only when the row is posted. A
// refused or failed post shows its message and leaves the stored row as it
// was. Editor dialogs bind their widgets to the columns of the copy.
class RowEditor {
public:
    using Values = std::map<QString, QString>;
    // The message that refuses the copy, "" when it may be posted.
    using Validate = std::function<QString(const RowEditor&)>;
    // Runs after the row is written, inside the transaction (further rows of
    // the same change); a throw rolls everything back.
    using BeforeCommit = std::function<void(RowEditor&)>;
    // Runs after the change is committed (the table-changed notice).
    using AfterPost = std::function<void(const RowEditor&)>;

    enum class Mode { Add, Modify };

    // The table must be open; titled boxes report refusals and database errors.
    RowEditor(db::Table& table, IMessageBoxes& boxes, QString title);

    // A new row: every column blank except the given ones.
    void startAdd(const Values& defaults = {});
    // The stored row of that id; false when it is gone.
    bool startModify(qint64 id);

    void setValidate(Validate v) { m_validate = std::move(v); }
    void setBeforeCommit(BeforeCommit f) { m_beforeCommit = std::move(f); }
    void setAfterPost(AfterPost f) { m_afterPost = std::move(f); }

    Mode mode() const { return m_mode; }
    db::Table& table() const { return m_table; }
    // The copy's text of a character column ("" for unknown columns).
    QString value(const QString& column) const;
    // Cut to the column's width; unknown columns throw db::DbError.
    void setValue(const QString& column, const QString& text);
    const Values& values() const { return m_values; }
    bool isChanged(const QString& column) const;
    bool isModified() const;
    int maxLength(const QString& column) const;  // the column's width
    // The copy's key on the table's index.
    QStringList keyValues() const;

    // Validates, writes the row and the before-commit work in one
    // transaction, commits, then runs the after-post hook. False (with the
    // message shown) when refused or when the database failed.
    bool post();
    // The row id written by the last successful post, else of the row edited.
    qint64 rowId() const { return m_id; }

private:
    QString canonical(const QString& column) const;  // the schema's spelling; throws when unknown
    void error(const QString& text) const;

    db::Table& m_table;
    IMessageBoxes& m_boxes;
    QString m_title;
    Mode m_mode = Mode::Add;
    qint64 m_id = 0;
    Values m_stored;
    Values m_values;
    Validate m_validate;
    BeforeCommit m_beforeCommit;
    AfterPost m_afterPost;
};

}  // namespace gv::ui
