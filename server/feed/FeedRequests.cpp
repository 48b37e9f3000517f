/*
 * Splits one read into requests at every CR and LF, dropping empty lines.
 */
#include "server/feed/FeedRequests.h"

namespace gv {

QList<QByteArray> splitFeedRequests(const QByteArray& data)
{
    // A read without line ends, even an empty one, is a single request.
    if (!data.contains('\n') && !data.contains('\r'))
        return {data};
    QList<QByteArray> out;
    qsizetype start = 0;
    // i equal to the size acts as a final line end, so unterminated trailing text is kept.
    for (qsizetype i = 0; i <= data.size(); ++i) {
        if (i < data.size() && data[i] != '\n' && data[i] != '\r')
            continue;
        if (i > start)
            out << data.mid(start, i - start);
        start = i + 1;
    }
    return out;
}

}  // namespace gv
