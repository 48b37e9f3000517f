#pragma once

#include "client/PasswordChange.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;

namespace gv::client {

// "Change Password": one masked field in a box whose caption follows the
// steps of TPasswordChange; Enter advances, the last step closes the dialog.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(TPasswordChange& change, QWidget* parent = nullptr);

    QLineEdit* passwordEdit() const { return m_field; }
    QGroupBox* stepBox() const { return m_box; }
    // What Enter does.
    void advance();

private:
    TPasswordChange& m_change;
    QGroupBox* m_box;
    QLineEdit* m_field;
};

}  // namespace gv::client
