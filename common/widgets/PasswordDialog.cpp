/*
 * Builds a form with one masked line edit and OK and Cancel; password() returns the text as typed,
 * without trimming, for the caller to check.
 */
#include "common/widgets/PasswordDialog.h"


#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace gv::ui {

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent), m_password(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Password Entry"));
    // The object name lets the field be found by name among the dialog's children.
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(buttons);
}

QString PasswordDialog::password() const
{
    return m_password->text();
}

}  // namespace gv::ui
