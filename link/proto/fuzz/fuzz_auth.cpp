// Feeds arbitrary datagrams to the authenticated mode's decoder, key text
// parser and nonce parser, and checks that a record it seals opens once.
#include "link/proto/LinkAuth.h"

#include <cstdlib>

using namespace gv::link;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView in(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray key(32, 'k');
    static const QByteArray clientNonce(NonceLength, 'c');
    static const QByteArray serverNonce(NonceLength, 's');
    LinkSession server(key, clientNonce, serverNonce, "012345", LinkSession::Side::Server);
    LinkSession client(key, clientNonce, serverNonce, "012345", LinkSession::Side::Client);

    QByteArray body;
    const LinkSession::Verdict v = server.open(LinkChannel::Command, in, &body);
    if (v == LinkSession::Verdict::Ok && body != in.first(RecordLength).toByteArray())
        std::abort();
    if (v != LinkSession::Verdict::BadLength && size != std::size_t(AuthRecordLength))
        std::abort();
    if (size >= std::size_t(RecordLength)) {
        // What the client seals opens once on the same link, never on the other.
        const QByteArray sealed = client.seal(LinkChannel::Transaction, in.first(RecordLength));
        if (server.open(LinkChannel::Transaction, sealed, &body) != LinkSession::Verdict::Ok
            || body != in.first(RecordLength).toByteArray()
            || server.open(LinkChannel::Transaction, sealed, &body) != LinkSession::Verdict::Replayed
            || server.open(LinkChannel::Command, sealed, &body) != LinkSession::Verdict::BadMac)
            std::abort();
    }
    (void)parseLinkKey(in);
    if (const auto nonce = parseNonceField(in); nonce && nonce->size() != NonceLength)
        std::abort();
    return 0;
}
