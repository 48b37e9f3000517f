/*
 * Saves a card user's pin and builds the per-controller lines that send it. storedPin normalises a
 * pin to four characters. savePin writes it to the user table, and sendLines re-reads it and pairs
 * it with each controller row, provided the user's access level exists. offerSend asks first and
 * passes the lines to the caller's send function.
 */
#include "client/PinChange.h"

#include "client/GardovaDB.h"

namespace gv::client {

TPinChange::TPinChange(TGardovaDB& module, IMessageBoxes& boxes) : m_module(module), m_boxes(boxes) {}

QString TPinChange::storedPin(const QString& typed)
{
    // "12" becomes "12  " and then "1200"; "12345" is cut to "1234".
    QString pin = typed.leftJustified(4, u' ', true);
    pin.replace(u' ', u'0');
    return pin;
}

QString TPinChange::controllerLine(const QString& controller, int bus, int address, const QString& cardNo,
                                   const QString& pin)
{
    QString card = cardNo;
    card.replace(u' ', u'0');
    // Controller "C1", bus 3, address 7, card "12 4", pin "1200" gives "C1" padded to 12, then
    // "0307", then "1204", then "1200". A name longer than 12 characters is cut.
    return controller.leftJustified(12, u' ', true) + QStringLiteral("%1%2").arg(bus, 2, 10, QLatin1Char('0'))
                                                          .arg(address, 2, 10, QLatin1Char('0')) +
           card + pin;
}

bool TPinChange::canStart()
{
    if (!m_module.table(ClientTable::User).isEmpty())
        return true;
    m_boxes.notice(Title, NoUsersText);
    return false;
}

bool TPinChange::savePin(const QString& cardNo, const QString& typedPin)
{
    db::Table& users = m_module.table(ClientTable::User);
    // An unknown card leaves the table untouched.
    if (!users.findKey({cardNo}))
        return false;
    users.edit();
    users.setFieldText(QStringLiteral("T_PIN"), storedPin(typedPin));
    users.post();
    return true;
}

QStringList TPinChange::sendLines(const QString& cardNo)
{
    QStringList lines;
    db::Table& users = m_module.table(ClientTable::User);
    if (users.findKey({cardNo})) {
        // The stored value is normalised again, so a short or blank T_PIN still yields four
        // characters.
        const QString pin = storedPin(users.fieldText(QStringLiteral("T_PIN")));
        const QString level = users.fieldText(QStringLiteral("T_ACCESS"));
        db::Table& access = m_module.table(ClientTable::Access);
        if (!access.findKey({level})) {
            m_boxes.notice(Title, u'[' + cardNo + QStringLiteral("] - ") +
                                      QStringLiteral("Access Level Setting Not Found!!"));
        } else {
            db::Table& controllers = m_module.table(ClientTable::ControllerReadOnly);
            // Every row of the controller table adds one line.
            for (controllers.first(); !controllers.eof(); controllers.next())
                lines << controllerLine(controllers.fieldText(QStringLiteral("T_NAME")),
                                        controllers.fieldText(QStringLiteral("T_BUSNO")).trimmed().toInt(),
                                        controllers.fieldText(QStringLiteral("T_ADDR")).trimmed().toInt(), cardNo, pin);
        }
    }
    // An unknown card or a missing access level also ends here with no lines, so this box can
    // follow the access-level box.
    if (lines.isEmpty())
        m_boxes.notice(Title, NoControllerText);
    return lines;
}

bool TPinChange::offerSend(const QString& cardNo, const std::function<void(const QStringList&)>& send)
{
    // Without a send function, nothing is asked and false is returned.
    if (!send || !m_boxes.ask(Title, AskSendText))
        return false;
    const QStringList lines = sendLines(cardNo);
    if (lines.isEmpty())
        return false;
    send(lines);
    return true;
}

}  // namespace gv::client
