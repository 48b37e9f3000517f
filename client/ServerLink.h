#pragma once

#include "client/TableChangeNotifier.h"
#include "link/client/ClientLink.h"

#include <QString>

#include <memory>

namespace gv::client {

// What log-in and log-out ask of the client link.
class IServerLink {
public:
    virtual ~IServerLink() = default;
    virtual link::CommandReply logOn(const QString& userId, const QString& password) = 0;
    virtual link::CommandReply sendCommand(const QString& code, const QString& data, bool wait) = 0;
};

// The link to the server of the chosen connection. Once a log-in has
// connected it, it lasts for the program's life.
class IServerLinks {
public:
    virtual ~IServerLinks() = default;
    virtual IServerLink& linkTo(const QString& serverAddress) = 0;
};

// The client link made from a base configuration and the server address.
// It also carries the data module's change notices ("SCD") once it exists.
class ClientLinkProvider final : public IServerLinks, public ITableChangeNotifier, private IServerLink {
public:
    explicit ClientLinkProvider(link::ClientLinkConfig base) : m_base(std::move(base)) {}
    IServerLink& linkTo(const QString& serverAddress) override;
    void tableChanged(const QString& tableName) override;
    // The link once made, else nullptr.
    link::ClientLink* link() const { return m_link.get(); }

private:
    link::CommandReply logOn(const QString& userId, const QString& password) override;
    link::CommandReply sendCommand(const QString& code, const QString& data, bool wait) override;

    link::ClientLinkConfig m_base;
    std::unique_ptr<link::ClientLink> m_link;
    QString m_address;
};

}  // namespace gv::client
