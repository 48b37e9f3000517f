#pragma once

#include <QByteArray>
#include <QList>

namespace gv {

// The requests in one read of a feed connection: the whole read when it holds
// no line end, otherwise every non-empty line of it (CR, LF and CR LF all end
// a line).
QList<QByteArray> splitFeedRequests(const QByteArray& data);

// A request that is answered with a feed line or "XX": one that starts with "P".
inline bool isFeedLineRequest(const QByteArray& request)
{
    return request.startsWith('P');
}

}  // namespace gv
