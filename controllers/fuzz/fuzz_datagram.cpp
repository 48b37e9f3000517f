// Arbitrary datagrams through both unwrappers: no crash, and whatever is
// accepted wraps back to the same bytes (the checksum byte aside: the check
// looks at its low seven bits only).
#include "controllers/DatagramWrapper.h"

#include <cstddef>

namespace {

bool sameButChecksum(const QByteArray& a, QByteArrayView b)
{
    return a.size() == b.size() && a.size() >= 2 && QByteArrayView(a).chopped(2) == b.chopped(2);
}

}  // namespace
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mask = data[0];
    const QByteArrayView d(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (const auto r = gv::proto::unwrapRequest(d, mask)) {
        if (!sameButChecksum(gv::proto::wrapRequest(r->counter, r->frame, r->expectReply, mask), d))
            __builtin_trap();
    }
    for (int counter : {0, 1, 1000}) {
        if (const auto f = gv::proto::unwrapReply(d, counter, mask)) {
            if (!sameButChecksum(gv::proto::wrapReply(counter, *f, mask), d))
                __builtin_trap();
        }
    }
    return 0;
}
