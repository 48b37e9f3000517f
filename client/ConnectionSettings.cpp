/*
 * Applies the rules of the connection-list editor to the data module's connection list, and
 * reports every refusal through the message boxes. add and modify first require a Server ID and an
 * IP address, then cut the row to the column widths before it reaches the list. remove requires an
 * existing name and a confirmation.
 */
#include "client/ConnectionSettings.h"

#include "client/GardovaDB.h"

namespace gv::client {

namespace {

db::Connection cut(db::Connection row)
{
    row.servId = row.servId.trimmed().left(TConnectionSettings::NameWidth);
    row.desc = row.desc.left(TConnectionSettings::DescWidth);
    row.ipAddr = row.ipAddr.trimmed().left(TConnectionSettings::AddressWidth);
    return row;
}

}  // namespace

TConnectionSettings::TConnectionSettings(TGardovaDB& module, IMessageBoxes& boxes) : m_module(module), m_boxes(boxes)
{
}

db::Connection TConnectionSettings::addPreset()
{
    return {QStringLiteral("GardovaCS"), QStringLiteral("Gardova CS Data Source Name"), QStringLiteral("127.0.0.1"),
            QStringLiteral("Interbase"), QString()};
}

QStringList TConnectionSettings::engineChoices()
{
    return {QStringLiteral("InterBase"), QString::fromLatin1(db::kMsSqlEngine)};
}

bool TConnectionSettings::check(const db::Connection& row)
{
    // Only a field that is blank after trimming is refused; overlong values are left to cut.
    if (row.servId.trimmed().isEmpty()) {
        m_boxes.notice(Title, QStringLiteral("Can not leave blank in the Server ID field!"));
        return false;
    }
    if (row.ipAddr.trimmed().isEmpty()) {
        m_boxes.notice(Title, QStringLiteral("Can not leave blank in the IP Address field!"));
        return false;
    }
    return true;
}

bool TConnectionSettings::add(const db::Connection& row)
{
    if (!check(row))
        return false;
    const db::Connection c = cut(row);
    db::ConnectionList& list = m_module.connectionList();
    // The duplicate test uses the cut name, so " Main " clashes with an existing "Main".
    if (list.find(c.servId)) {
        m_boxes.notice(Title, u'[' + c.servId + QStringLiteral(" ] already exist in the list!"));
        return false;
    }
    return list.add(c);
}

bool TConnectionSettings::modify(const QString& servId, const db::Connection& row)
{
    db::Connection c = row;
    // Forcing the old name means any new name in row is dropped; update still looks up the entry
    // by the uncut servId.
    c.servId = servId;
    if (!check(c))
        return false;
    return m_module.connectionList().update(servId, cut(c));
}

bool TConnectionSettings::remove(const QString& servId)
{
    db::ConnectionList& list = m_module.connectionList();
    // An empty list gets its own message; an unknown name returns false with no message and no
    // question.
    if (list.entries().empty()) {
        m_boxes.notice(Title, QStringLiteral("No record found in the Connection Setting List!"));
        return false;
    }
    if (!list.find(servId) || !m_boxes.ask(Title, QStringLiteral("Confirm delete this record?")))
        return false;
    return list.remove(servId);
}

}  // namespace gv::client
