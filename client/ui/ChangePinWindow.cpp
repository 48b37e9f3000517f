/*
 * Lists the card users of the user table (card number, staff code, name) in a list window that
 * allows only Modify. Modify opens ChangePinDialog on the row's card, filled with the stored pin,
 * then saves the result through TPinChange. After a save it offers to send the card through the
 * Send callback. edit returns the card number as the changed row, or nothing when there is no row,
 * the dialog is cancelled or the save fails.
 */
#include "client/ui/ChangePinWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace gv::client {

ChangePinDialog::ChangePinDialog(const QString& cardNo, const QString& name, const QString& pin, QWidget* parent)
    : QDialog(parent), m_pin(new QLineEdit(pin, this))
{
    setWindowTitle(QStringLiteral("Change Pin"));
    auto* card = new QLineEdit(cardNo, this);
    card->setReadOnly(true);
    auto* holder = new QLineEdit(name, this);
    holder->setReadOnly(true);
    m_pin->setMaxLength(4);
    // The validator takes zero to four digits or spaces, so "12 4" is accepted and "12a" is
    // refused; the maximum length of 4 repeats the same limit.
    m_pin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,4}")), m_pin));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Card No"), card);
    form->addRow(QStringLiteral("Name"), holder);
    form->addRow(QStringLiteral("Pin"), m_pin);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    m_pin->setFocus();
}

QString ChangePinDialog::pin() const
{
    return m_pin->text();
}

ChangePinWindow::ChangePinWindow(TGardovaDB& module, const ui::WindowContext& ui, Send send, QWidget* parent)
    : m_module(module), m_ui(ui), m_rules(module, ui.boxes()), m_send(std::move(send))
{
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::User),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_CARDNO"), QStringLiteral("Card No"), 0, {}},
                                     {QStringLiteral("T_STAFFC"), QStringLiteral("Staff Code"), 0, {}},
                                     {QStringLiteral("T_STAFFN"), QStringLiteral("Name"), 0, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Change Pin"), *m_model, m_ui, parent);
    // Only Modify is allowed, and Add and Delete are also taken off the window, so the pin is the
    // only thing this list can change.
    m_window->logic().setAllowed([](ui::ListEditor::Action a) { return a == ui::ListEditor::Action::Modify; });
    m_window->removeAction(ui::ListEditor::Action::Add);
    m_window->removeAction(ui::ListEditor::Action::Delete);
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row); });
    m_window->enableFind(QStringLiteral("Card No"));
    m_window->updateButtons();
}

ChangePinWindow::~ChangePinWindow() = default;

int ChangePinWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> ChangePinWindow::edit(int row)
{
    if (row < 0)
        return std::nullopt;
    const QString cardNo = m_model->text(row, QStringLiteral("T_CARDNO"));
    db::Table& users = m_module.table(ClientTable::User);
    // findKey positions the user table on the card before fieldText reads from it; when the card
    // is not found, the dialog opens with an empty pin.
    const QString pin = users.findKey({cardNo}) ? users.fieldText(QStringLiteral("T_PIN")) : QString();
    // Only the display copies are trimmed; the untrimmed cardNo is what savePin stores and what
    // edit returns.
    ChangePinDialog dialog(cardNo.trimmed(), m_model->text(row, QStringLiteral("T_STAFFN")).trimmed(), pin,
                           m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // A failed save leaves the row as it was and offers no send.
    if (!m_rules.savePin(cardNo, dialog.pin()))
        return std::nullopt;
    m_rules.offerSend(cardNo, m_send);
    return QStringList{cardNo};
}

}  // namespace gv::client
