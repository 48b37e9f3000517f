/*
 * Parses allow lists of addresses and subnets and checks peer addresses against them. Both the
 * entries and the peer go through plainAddress, so an IPv4-mapped IPv6 peer of a dual-stack socket
 * matches plain IPv4 entries.
 */
#include "common/AllowList.h"

#include <QRegularExpression>

#include <algorithm>

namespace gv {

QHostAddress plainAddress(const QHostAddress& address)
{
    // toIPv4Address sets ok for both IPv4 and IPv4-mapped IPv6 addresses, so both come back as a
    // plain IPv4 address.
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

std::optional<AllowList> parseAllowList(const QString& text, QString* error)
{
    AllowList list;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // Runs of separators and leading or trailing ones give no entries, so empty or blank text
    // yields an empty list, which isAllowed treats as serving everyone.
    for (const QString& entry : text.split(separators, Qt::SkipEmptyParts)) {
        QPair<QHostAddress, int> subnet;
        if (entry.contains(u'/')) {
            subnet = QHostAddress::parseSubnet(entry);
        } else if (QHostAddress a; a.setAddress(entry)) {
            a = plainAddress(a);
            // A bare address becomes a one-host subnet: /32 for IPv4, /128 for IPv6.
            subnet = {a, a.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        // A failed parseSubnet gives a null address or -1. An entry that is neither a subnet nor
        // an address leaves the pair default-constructed with a null address, so both cases stop
        // here.
        if (subnet.first.isNull() || subnet.second < 0) {
            if (error)
                *error = QStringLiteral("not an address or subnet: %1").arg(entry);
            return std::nullopt;
        }
        list << subnet;
    }
    return list;
}

bool isAllowed(const AllowList& list, const QHostAddress& peer)
{
    if (list.isEmpty())
        return true;
    const QHostAddress p = plainAddress(peer);
    return std::any_of(list.begin(), list.end(),
                       [&](const QPair<QHostAddress, int>& s) { return p.isInSubnet(s.first, s.second); });
}

bool isAllowed(const AllowList& list, const QString& peer)
{
    // With an empty list the string is never parsed.
    return list.isEmpty() || isAllowed(list, QHostAddress(peer));
}

}  // namespace gv
