/*
 * Works on one of the two holiday tables, chosen at construction, whose keys are dates built as
 * number2(month) + number2(day). add asks to send at once, while remove only sets m_changed, and
 * close() turns that flag into a single prompt. sendList builds one line from all stored dates and
 * sends it to every controller under the table's own operation.
 */
#include "config/Holidays.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetSend.h"
#include "download/Lines.h"

#include <optional>

namespace gv::config {

namespace lines = download::lines;

THolidays::THolidays(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
                     client::ClientTable which)
    : m_module(module), m_boxes(boxes), m_send(send), m_which(which)
{
    db::Table& t = m_module.table(m_which);
    if (!t.isOpen())
        m_module.openTable(m_which);
    // The table is read again even when it was already open.
    t.refresh();
}

QString THolidays::caption() const
{
    return m_which == client::ClientTable::Holiday1 ? QStringLiteral("Holiday Type I")
                                                     : QStringLiteral("Holiday Type II");
}

download::SendOp THolidays::operation() const
{
    return m_which == client::ClientTable::Holiday1 ? download::SendOp::AllHolidayOne
                                                     : download::SendOp::AllHolidayTwo;
}

bool THolidays::mayAdd()
{
    if (m_module.table(m_which).recordCount() >= MaxDates) {
        m_boxes.notice(Title, FullText);
        return false;
    }
    return true;
}

bool THolidays::add(int month, int day, const QString& description)
{
    if (!mayAdd())
        return false;
    // Only the ranges are checked, so day 31 of month 2 is accepted; a bad date returns false
    // without a notice.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    // For example, month 3 and day 7 build "0307".
    const QString date = lines::number2(month) + lines::number2(day);
    db::Table& t = m_module.table(m_which);
    if (t.findKey({date})) {
        m_boxes.notice(Title, ExistsText);
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_DATE"), date);
    t.setFieldText(QStringLiteral("T_DESC"), description);
    t.post();
    // The flag is set even when the user sends now, so close() will ask again.
    m_changed = true;
    if (m_boxes.ask(Title, ConfirmSendText))
        sendList();
    return true;
}

std::optional<QString> THolidays::descriptionOf(const QString& date)
{
    db::Table& t = m_module.table(m_which);
    if (date.trimmed().isEmpty() || !t.findKey({date.trimmed()}))
        return std::nullopt;
    return t.fieldText(QStringLiteral("T_DESC")).trimmed();
}

bool THolidays::modifyDescription(const QString& date, const QString& description)
{
    db::Table& t = m_module.table(m_which);
    if (date.trimmed().isEmpty() || !t.findKey({date.trimmed()}))
        return false;
    // A description change neither sets m_changed nor sends anything.
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), description);
    t.post();
    return true;
}

bool THolidays::remove(const QString& date)
{
    db::Table& t = m_module.table(m_which);
    if (date.trimmed().isEmpty() || !t.findKey({date.trimmed()}))
        return false;
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    // Nothing is sent here; the deletion reaches the controllers through close() or sendList.
    m_changed = true;
    return true;
}

void THolidays::close()
{
    if (m_changed && m_boxes.ask(Title, CloseSendText))
        sendList();
    // The flag is cleared whether or not the user chose to send.
    m_changed = false;
}

QStringList THolidays::dates()
{
    db::Table& t = m_module.table(m_which);
    const int col = t.definition().columnIndex(QStringLiteral("T_DATE"));
    QStringList out;
    // Rows are read with pageAfter(nullptr, 1000), and only the T_DATE column is kept.
    for (const db::Table::PageRow& r : t.pageAfter(nullptr, 1000))
        out << r.values.value(col);
    return out;
}

void THolidays::sendList()
{
    // The holiday line goes to every controller, not only to the lift controllers.
    sendToEveryController(m_module, m_boxes, Title, m_send, operation(), lines::holidayLine(dates()));
}

}  // namespace gv::config
