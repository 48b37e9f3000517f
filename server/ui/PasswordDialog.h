#pragma once

#include "server/ServerInterfaces.h"

#include <QDialog>

class QLineEdit;

namespace gv::ui {

// "Password Entry": takes a password; the comparison is the session's.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    QLineEdit* passwordEdit() const { return m_password; }
    QString password() const;

private:
    QLineEdit* m_password;
};

// The password prompt of logout and exit: the dialog, nothing when cancelled.
server::PasswordPrompt passwordDialogPrompt(QWidget* parent);

}  // namespace gv::ui
