#pragma once

#include <QDialog>

class QLineEdit;

namespace gv::ui {

// "Password Entry": takes a password; the caller compares it.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    QLineEdit* passwordEdit() const { return m_password; }
    QString password() const;

private:
    QLineEdit* m_password;
};

}  // namespace gv::ui
