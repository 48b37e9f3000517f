/*
 * Builds the three small dialogs the editor window runs: a single length-capped text, a source and
 * display text pair, and a pair of file choices. Each dialog gets its OK and Cancel buttons from
 * okCancel, which maps them to accept and reject, and the caller reads the fields after exec
 * returns. FileCopyDialog's fields are read-only and filled only through the chooser callback, and
 * its OK button is enabled only while a target is set.
 */
#include "language/editor/widgets/LanguageEditorDialogs.h"

#include "language/editor/LanguageEditor.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::lang::editor::ui {

namespace {

QDialogButtonBox* okCancel(QDialog* d)
{
    // The button box has no parent until a layout places it, and the layout then hands it to the
    // dialog.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

}  // namespace

TextDialog::TextDialog(const QString& caption, const QString& label, int maxLength, QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit)
{
    setWindowTitle(caption);
    m_edit->setMaxLength(maxLength);
    auto* form = new QFormLayout(this);
    form->addRow(label, m_edit);
    form->addRow(okCancel(this));
}

QString TextDialog::text() const
{
    return m_edit->text();
}

TextIdDialog::TextIdDialog(QWidget* parent) : QDialog(parent), m_original(new QLineEdit), m_display(new QLineEdit)
{
    // Both fields share the editor's text length limit, so the dialog cannot produce longer texts.
    m_original->setMaxLength(LanguageEditor::TextMaxLength);
    m_display->setMaxLength(LanguageEditor::TextMaxLength);
    m_original->setMinimumWidth(420);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Original ID :"), m_original);
    form->addRow(QStringLiteral("Display ID :"), m_display);
    form->addRow(okCancel(this));
    // Taken after all rows are added, so the fixed size fits the finished form.
    setFixedSize(sizeHint());
}

void TextIdDialog::prepare(bool adding, const QString& tagId, const QString& display)
{
    setWindowTitle(adding ? QStringLiteral("Add ID") : QStringLiteral("Edit ID"));
    m_original->setText(tagId);
    m_display->setText(display);
    (adding ? m_original : m_display)->setFocus();
}

FileCopyDialog::FileCopyDialog(ChooseFile chooseFile, QWidget* parent)
    : QDialog(parent), m_choose(std::move(chooseFile)), m_source(new QLineEdit), m_target(new QLineEdit)
{
    setWindowTitle(QStringLiteral("File Duplication"));
    auto* grid = new QGridLayout;
    // The lambda captures grid by reference and is used only while the constructor runs.
    const auto pane = [&](int row, const QString& caption, QLineEdit* edit) {
        edit->setReadOnly(true);
        edit->setMinimumWidth(360);
        auto* browse = new QPushButton(QStringLiteral("..."));
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        return browse;
    };
    connect(pane(0, QStringLiteral("From"), m_source), &QPushButton::clicked, this,
            [this] { setSource(m_choose(QStringLiteral("From"))); });
    connect(pane(1, QStringLiteral("To"), m_target), &QPushButton::clicked, this,
            [this] { setTarget(m_choose(QStringLiteral("To"))); });
    auto* box = okCancel(this);
    m_ok = box->button(QDialogButtonBox::Ok);
    // Stays disabled until setTarget receives a non-empty path.
    m_ok->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);
}

void FileCopyDialog::setSource(const QString& path)
{
    m_source->setText(path);
}

void FileCopyDialog::setTarget(const QString& path)
{
    m_target->setText(path);
    // Only the target gates OK. An empty source still reaches the caller, and LanguageEditor::copy
    // answers it with "Invalid Source File!".
    m_ok->setEnabled(!path.isEmpty());
}

QString FileCopyDialog::source() const
{
    return m_source->text();
}

QString FileCopyDialog::target() const
{
    return m_target->text();
}

}  // namespace gv::lang::editor::ui
