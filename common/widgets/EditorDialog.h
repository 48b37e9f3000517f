#pragma once

#include "common/widgets/RowEditor.h"

#include <QDialog>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;

namespace gv::ui {

// The editor dialog shape: a form of widgets bound to the columns of a
// RowEditor's copy, with OK (posts; the dialog stays open when the post is
// refused) and Cancel (nothing is written).
class EditorDialog : public QDialog {
    Q_OBJECT
public:
    // A code stored in the column and the text shown for it.
    using Codes = std::vector<std::pair<QString, QString>>;

    EditorDialog(RowEditor& editor, const QString& title, QWidget* parent = nullptr);

    RowEditor& editor() const { return m_editor; }
    // A line edit as long as the column is wide.
    QLineEdit* addLineEdit(const QString& column, const QString& caption);
    // A check box: "Y" when checked, "N" when not.
    QCheckBox* addCheckBox(const QString& column, const QString& caption);
    // A choice of codes; a stored code outside the list is kept until another is chosen.
    QComboBox* addComboBox(const QString& column, const QString& caption, const Codes& codes);
    // The widget bound to the column, null when none is.
    QWidget* widgetFor(const QString& column) const;

    void accept() override;

private:
    QFormLayout* m_form;
    RowEditor& m_editor;
    std::vector<std::pair<QString, QWidget*>> m_bound;
};

}  // namespace gv::ui
