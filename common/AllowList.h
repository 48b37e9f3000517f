#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace gv {

// Peer addresses a listener serves: each an address with its prefix length.
// An empty list serves everyone.
using AllowList = QList<QPair<QHostAddress, int>>;

// Parses a comma-, semicolon- or blank-separated list of addresses and
// subnets ("127.0.0.1, 10.1.0.0/16"). Empty text gives an empty list;
// nullopt when an entry is not an address or subnet (*error names it).
std::optional<AllowList> parseAllowList(const QString& text, QString* error = nullptr);

// True when the list is empty or one of its subnets holds the address. An
// IPv4 peer of a dual-stack socket (::ffff:a.b.c.d) counts as a.b.c.d.
bool isAllowed(const AllowList& list, const QHostAddress& peer);
bool isAllowed(const AllowList& list, const QString& peer);

// ::ffff:a.b.c.d as a.b.c.d; any other address as it is.
QHostAddress plainAddress(const QHostAddress& address);

}  // namespace gv
