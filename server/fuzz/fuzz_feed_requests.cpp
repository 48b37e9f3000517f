// Feed requests come from any program on the network: every read must split
// into requests without a crash, lose no byte that is not a line end, and
// keep line ends out of the requests.
#include "server/feed/FeedRequests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray read(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> requests = gv::splitFeedRequests(read);
    qsizetype kept = 0;
    int answered = 0;
    for (const QByteArray& r : requests) {
        if (requests.size() > 1 && (r.isEmpty() || r.contains('\n') || r.contains('\r')))
            std::abort();
        kept += r.size();
        answered += gv::isFeedLineRequest(r) ? 1 : 0;
    }
    qsizetype content = 0;
    for (char c : read)
        content += (c != '\n' && c != '\r') ? 1 : 0;
    if (kept != content || answered > read.count('P'))
        std::abort();
    return 0;
}
