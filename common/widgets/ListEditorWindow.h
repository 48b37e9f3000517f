#pragma once

#include "common/widgets/ListEditor.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <functional>
#include <map>
#include <optional>
#include <memory>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace gv::ui {

// "Find": one value of the key the list is ordered by.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(const QString& caption, int maxLength, QWidget* parent = nullptr);
    QLineEdit* valueEdit() const { return m_value; }
    QString value() const;

private:
    QLineEdit* m_value;
};

// The list window shape over a table: the grid of a TableModel and the
// buttons Add, Modify (also double-click and Enter), Delete, Refresh and
// Close, with Find and Print when asked for. The rules are the ListEditor's;
// the editor factory makes the editor dialog over a RowEditor.
//
//   ListEditorWindow w(QStringLiteral("Department"), model, ui);
//   w.setEditorFactory([](RowEditor& e, QWidget* parent) {
//       auto d = std::make_unique<EditorDialog>(e, QStringLiteral("Department"), parent);
//       d->addLineEdit(QStringLiteral("T_NAME"), QStringLiteral("Name"));
//       return d;
//   });
class ListEditorWindow : public QDialog {
    Q_OBJECT
public:
    using EditorFactory = std::function<std::unique_ptr<QDialog>(RowEditor& editor, QWidget* parent)>;
    using Print = std::function<void()>;

    ListEditorWindow(const QString& caption, TableModel& model, const WindowContext& ui, QWidget* parent = nullptr);
    ~ListEditorWindow() override;

    ListEditor& logic() { return m_logic; }
    TableModel& model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QPushButton* button(const QString& text) const;
    int currentRow() const;
    void setCurrentRow(int row);

    void setEditorFactory(EditorFactory f) { m_factory = std::move(f); }
    // For lists whose rules post through a class of their own (system users,
    // menu groups): the handler takes the action instead of the row editor
    // and answers the key of the row to show, or nothing when nothing changed.
    using Handler = std::function<std::optional<QStringList>(int currentRow)>;
    void setHandler(ListEditor::Action action, Handler handler);
    // Delete through the rules: `remove` gets the current row's text in
    // `keyColumn` (empty without a row) and answers whether the row went.
    void setDeleteByKey(const QString& keyColumn, std::function<bool(const QString& key)> remove);
    // Takes the action's button away (a list that only modifies, say).
    void removeAction(ListEditor::Action action);
    // Shows "&Find": asks for the first key column's value under that caption.
    void enableFind(const QString& caption);
    // Shows "&Print".
    void enablePrint(Print print);
    // A further button of the window's own (before "&Close").
    QPushButton* addCommand(const QString& text, std::function<void()> onClick);
    // A widget between the grid and the buttons (a panel about the current row).
    void addPanel(QWidget* panel);
    // Enables the buttons after the menu rights and whether a row is current.
    void updateButtons();

    void addRow();
    void modifyRow();
    void deleteRow();
    void refreshRows();
    void findRow();

protected:
    // Enter on the grid modifies the current row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runEditor(RowEditor& editor);
    void loadRowsAbove();

    TableModel& m_model;
    WindowContext m_ui;
    ListEditor m_logic;
    EditorFactory m_factory;
    std::map<ListEditor::Action, Handler> m_handlers;
    bool handled(ListEditor::Action action);
    QTableView* m_grid;
    QDialogButtonBox* m_buttons;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
    QPushButton* m_find = nullptr;
    QString m_findCaption;
};

}  // namespace gv::ui
