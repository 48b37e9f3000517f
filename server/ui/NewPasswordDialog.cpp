/*
 * Makes an operator who logged in with the seeded password choose a new one.
 * runLoginReplacingSeeded loops: it runs the ordinary log-in, then tests the logged-in operator's
 * stored hash against a SeededPasswordRule built from the server ini. If the hash matches, it
 * shows NewPasswordDialog. A stored new password lets the log-in stand. A cancel, a failed change
 * or a database error logs the operator out and loops back to the log-in window without the preset
 * password.
 */
#include "server/ui/NewPasswordDialog.h"

#include "common/MessageBoxes.h"
#include "common/db/DbError.h"
#include "server/ServerInterfaces.h"
#include "server/core/ServerCore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gv::ui {

NewPasswordDialog::NewPasswordDialog(const db::SeededPasswordRule& rule, IMessageBoxes& boxes, const QString& userId,
                                     QWidget* parent)
    : QDialog(parent), m_rule(rule), m_boxes(boxes), m_password(new QLineEdit(this)), m_again(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("New Password"));
    for (QLineEdit* e : {m_password, m_again}) {
        e->setEchoMode(QLineEdit::Password);
        // Both fields are limited to the rule's password width, so longer input cannot be typed.
        e->setMaxLength(db::SeededPasswordRule::kPasswordWidth);
    }
    m_password->setObjectName(QStringLiteral("password"));
    m_again->setObjectName(QStringLiteral("again"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // OK is wired to tryAccept instead of the box's accepted signal, so the dialog closes only
    // when the rule finds no problem.
    connect(m_ok, &QPushButton::clicked, this, &NewPasswordDialog::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    auto* why = new QLabel(QStringLiteral("%1 logged in with the seeded password, which is published.\n"
                                          "Choose a new password to go on.")
                               .arg(userId),
                           this);
    form->addRow(why);
    form->addRow(QStringLiteral("New password"), m_password);
    form->addRow(QStringLiteral("Again"), m_again);
    form->addRow(buttons);
}

QString NewPasswordDialog::password() const
{
    return m_password->text();
}

void NewPasswordDialog::tryAccept()
{
    // An empty problem string means both entries pass the rule.
    const QString problem = m_rule.problem(m_password->text(), m_again->text());
    if (problem.isEmpty()) {
        accept();
        return;
    }
    m_boxes.error(QString::fromLatin1(server::kServerTitle), problem);
    // Only the repeat field is cleared and focus goes back to the first, so the operator re-enters
    // the confirmation.
    m_again->clear();
    m_password->setFocus();
}

std::optional<server::LoginOutcome> runLoginReplacingSeeded(core::TServerCore& core, const WindowContext& ui,
                                                            QString& userId, QWidget* parent, LoginPreset preset)
{
    IMessageBoxes& boxes = ui.boxes();
    const QString title = QString::fromLatin1(server::kServerTitle);
    for (;;) {
        const auto outcome = runLogin(core, ui, userId, parent, preset);
        // Any outcome other than LoggedIn, including a cancel with no value, ends the loop.
        if (outcome != server::LoginOutcome::LoggedIn)
            return outcome;
        const server::ServerIni& ini = core.serverIni();
        // The rule uses the ini's plain-password and iteration settings, so the seeded password is
        // matched under the hashing in force.
        const db::SeededPasswordRule rule(db::PasswordPolicy{ini.keepPlainPasswords, ini.passwordIterations});
        const server::TOperator op = core.session().currentOperator();
        if (!rule.usesSeeded({op.passwordHash, {}}))
            return outcome;
        NewPasswordDialog d(rule, boxes, op.userId, parent);
        if (ui.exec(d) == QDialog::Accepted) {
            try {
                // Trailing blanks are removed before storing. A false return from changePassword
                // falls through to the logout below, like a cancel.
                if (core.session().changePassword(db::withoutTrailingBlanks(d.password())))
                    return outcome;
            } catch (const db::DbError& e) {
                boxes.error(title, e.message());
            }
        }
        // No new password: this log-in ends, and the seeded password is not offered again.
        const QString seeded = rule.seeded();
        // The logout's password prompt is answered with the seeded password, so the operator is
        // not asked.
        core.logout([seeded]() -> std::optional<QString> { return seeded; });
        // Clears the preset password so the next log-in window does not fill it in again.
        preset.password.reset();
    }
}

}  // namespace gv::ui
