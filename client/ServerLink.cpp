/*
 * Keeps at most one ClientLink, remade for a new address until it connects, and serves as the
 * IServerLink that forwards log-on and commands to it. It also forwards table-change notices once
 * the link exists.
 */
#include "client/ServerLink.h"

namespace gv::client {

IServerLink& ClientLinkProvider::linkTo(const QString& serverAddress)
{
    // Until the first connection succeeds another address may be tried.
    if (!m_link || (!m_link->isConnected() && serverAddress != m_address)) {
        // The old link is destroyed before the replacement is made.
        m_link.reset();
        link::ClientLinkConfig c = m_base;
        c.serverAddress = serverAddress;
        m_link = std::make_unique<link::ClientLink>(c);
        m_address = serverAddress;
    }
    return *this;
}

void ClientLinkProvider::tableChanged(const QString& tableName)
{
    // Notices sent before any link exists are dropped.
    if (m_link)
        LinkTableChangeNotifier(*m_link).tableChanged(tableName);
}

link::CommandReply ClientLinkProvider::logOn(const QString& userId, const QString& password)
{
    return m_link->logOn(userId, password);
}

link::CommandReply ClientLinkProvider::sendCommand(const QString& code, const QString& data, bool wait)
{
    return m_link->sendCommand(code, data, wait);
}

}  // namespace gv::client
