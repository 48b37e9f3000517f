// Feeds arbitrary datagrams to the link-record decoder under every key mode,
// and checks that decoding what was encoded gives the same fields back.
#include "link/proto/Datagram.h"
#include "link/proto/LinkConstants.h"
#include "link/proto/LinkRecord.h"

#include <cstdlib>

using namespace gv::link;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView in(reinterpret_cast<const char*>(data), qsizetype(size));
    const DatagramKind kind = classifyDatagram(in);
    if (kind == DatagramKind::Ignored)
        return 0;
    const std::uint8_t key = size > 0 ? data[0] : 0;
    const Decoded plain = decodeRecord(in, std::nullopt, '1', "000000", MatchMode::Exact);
    const Decoded keyed = decodeRecord(in, key, 'X', "", MatchMode::Trimmed);
    if ((plain.result == MatchResult::Rejected) != (size != std::size_t(RecordLength)))
        std::abort();
    if (keyed.result != MatchResult::Rejected) {
        // Re-encoding the decoded fields gives the datagram back.
        QByteArray again = encodeRecord(keyed.record, key, Sender::Server);
        if (again != in.toByteArray())
            std::abort();
        const Decoded back = decodeRecord(again, key, keyed.record.slot, keyed.record.handshake);
        if (back.result != MatchResult::Match)
            std::abort();
    }
    (void)trimmed(in);
    (void)allDigits(in);
    return 0;
}
