/*
 * Builds an editor form whose widgets write straight into a RowEditor's row as the operator
 * changes them. OK then posts, and the dialog closes only if the post succeeds. Each add method
 * seeds its widget from the column's current value before connecting, so building the form writes
 * nothing. Each also records the column and widget for widgetFor.
 */
#include "common/widgets/EditorDialog.h"

#include "common/widgets/UiBits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace gv::ui {

EditorDialog::EditorDialog(RowEditor& editor, const QString& title, QWidget* parent)
    : QDialog(parent), m_form(new QFormLayout), m_editor(editor)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The form has no parent until it is added here, which makes the dialog own it.
    layout->addLayout(m_form);
    layout->addWidget(okCancelButtons(this));
}

QLineEdit* EditorDialog::addLineEdit(const QString& column, const QString& caption)
{
    auto* e = new QLineEdit(m_editor.value(column), this);
    e->setObjectName(column);
    e->setMaxLength(m_editor.maxLength(column));
    connect(e, &QLineEdit::textChanged, this, [this, column](const QString& t) { m_editor.setValue(column, t); });
    m_form->addRow(caption, e);
    m_bound.emplace_back(column, e);
    return e;
}

QCheckBox* EditorDialog::addCheckBox(const QString& column, const QString& caption)
{
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(column);
    // Any stored value other than "Y" shows unchecked and is left unchanged until the box is
    // toggled.
    b->setChecked(m_editor.value(column) == QStringLiteral("Y"));
    connect(b, &QCheckBox::toggled, this,
            [this, column](bool on) { m_editor.setValue(column, on ? QStringLiteral("Y") : QStringLiteral("N")); });
    m_form->addRow(b);
    m_bound.emplace_back(column, b);
    return b;
}

QComboBox* EditorDialog::addComboBox(const QString& column, const QString& caption, const Codes& codes)
{
    auto* c = new QComboBox(this);
    c->setObjectName(column);
    for (const auto& [code, text] : codes)
        c->addItem(text, code);
    // An unknown code gives -1 and leaves no item selected; the handler skips negative indexes, so
    // such a code stays until a real choice is made.
    c->setCurrentIndex(c->findData(m_editor.value(column)));
    connect(c, &QComboBox::currentIndexChanged, this, [this, c, column](int i) {
        if (i >= 0)
            m_editor.setValue(column, c->itemData(i).toString());
    });
    m_form->addRow(caption, c);
    m_bound.emplace_back(column, c);
    return c;
}

QWidget* EditorDialog::widgetFor(const QString& column) const
{
    // The match is case-insensitive, and the first bound column that matches wins.
    for (const auto& [name, w] : m_bound)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void EditorDialog::accept()
{
    if (m_editor.post())
        QDialog::accept();
}

}  // namespace gv::ui
