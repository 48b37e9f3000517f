/*
 * Walks a password change through one masked field. Each OK hands the typed text to
 * TPasswordChange, which decides whether the field is emptied and which step comes next. The group
 * box title shows the current step's caption. The dialog is accepted once the change reports Done,
 * and Cancel rejects it at any step.
 */
#include "client/ui/ChangePasswordDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::client {
namespace {

// Longest text the masked field accepts.
constexpr int kPasswordWidth = 8;

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(TPasswordChange& change, QWidget* parent)
    : QDialog(parent), m_change(change), m_box(new QGroupBox(change.caption(), this)),
      m_field(new QLineEdit(m_box))
{
    setWindowTitle(QStringLiteral("Change Password"));
    m_field->setMaxLength(kPasswordWidth);
    m_field->setEchoMode(QLineEdit::Password);
    auto* inBox = new QVBoxLayout(m_box);
    inBox->addWidget(m_field);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is Enter: it advances a step rather than closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePasswordDialog::advance);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    layout->addWidget(buttons);
    m_field->setFocus();
}

void ChangePasswordDialog::advance()
{
    // The field is emptied only when enter() answers Clear; otherwise the typed text stays in it
    // for the next step.
    if (m_change.enter(m_field->text()) == TPasswordChange::Field::Clear)
        m_field->clear();
    if (m_change.step() == TPasswordChange::Step::Done) {
        accept();
        return;
    }
    m_box->setTitle(m_change.caption());
    m_field->setFocus();
}

}  // namespace gv::client
