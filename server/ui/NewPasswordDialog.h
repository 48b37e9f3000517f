#pragma once

#include "common/db/SeededPasswordRule.h"
#include "server/ui/ServerLogin.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace gv {
class IMessageBoxes;
}

namespace gv::ui {

// "New Password": the operator logged in with the seeded password types a
// new one twice. OK checks it by the rule and says what is wrong, keeping
// the dialog open; Cancel gives up.
class NewPasswordDialog : public QDialog {
    Q_OBJECT
public:
    NewPasswordDialog(const db::SeededPasswordRule& rule, IMessageBoxes& boxes, const QString& userId,
                      QWidget* parent = nullptr);

    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* againEdit() const { return m_again; }
    QPushButton* okButton() const { return m_ok; }
    QString password() const;

private:
    void tryAccept();

    const db::SeededPasswordRule& m_rule;
    IMessageBoxes& m_boxes;
    QLineEdit* m_password;
    QLineEdit* m_again;
    QPushButton* m_ok;
};

// runLogin; then, when the operator logged in with the seeded password, the
// new-password dialog. The log-in goes on once the new password is stored;
// Cancel ends that log-in ("SH") and the log-in window opens again.
std::optional<server::LoginOutcome> runLoginReplacingSeeded(core::TServerCore& core, const WindowContext& ui,
                                                            QString& userId, QWidget* parent = nullptr,
                                                            LoginPreset preset = {});

}  // namespace gv::ui
