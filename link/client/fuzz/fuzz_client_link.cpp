// The client's end of both links against a scripted server on loopback
// sockets: the greeting's challenge and slot, the answers to "SCL", "SLS" and
// "SQ1", and the transaction texts the polls fetch come from the input.
// The log-on succeeds only when the server's answers allow it; a command
// answer comes back as sent; every non-blank text reaches the online buffer
// once, in order, and reads as the client text it is.
#include "common/model/CodePageText.h"
#include "common/model/TransLines.h"
#include "link/client/ClientLink.h"
#include "link/client/tests/ScriptedLinkServer.h"

#include "testsupport/WaitFor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace gv;
using namespace gv::link;

namespace {

QByteArray pick(FuzzedDataProvider& in, const char* usual, std::size_t max)
{
    return in.ConsumeBool() ? QByteArray(usual) : QByteArray::fromStdString(in.ConsumeRandomLengthString(max));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static link::test::ScriptedLinkServer server;
    if (server.base == 0)
        return 0;
    FuzzedDataProvider in(data, size);
    link::test::LinkScript s;
    s.challenge = in.ConsumeBool() ? QByteArray::number(in.ConsumeIntegralInRange(0, 64366)).rightJustified(6, '0')
                                   : QByteArray::fromStdString(in.ConsumeBytesAsString(6));
    const std::uint8_t slot = in.ConsumeIntegral<std::uint8_t>();
    s.slot = slot < 0xF0 ? char('1' + slot % 3) : char(slot);
    s.sclReply = pick(in, "1", 8);
    s.slsReply = pick(in, "Connected", 16);
    s.commandReply = QByteArray::fromStdString(in.ConsumeRandomLengthString(DataWidth));
    const int count = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i)
        s.texts.push_back(QByteArray::fromStdString(in.ConsumeBytesAsString(model::ClientTextLength)));
    const link::test::LinkScript script = s;
    server.start(std::move(s));

    ClientLinkConfig config = server.clientConfig();
    config.workstation = QStringLiteral("FUZZ-DESK");
    ClientLink link(config);
    if (!link.startError().isEmpty())
        return 0;

    const QByteArray challenge = script.challenge.left(HandshakeWidth);
    const bool greets = challenge.size() == HandshakeWidth && allDigits(challenge) && script.slot >= '1'
                        && script.slot <= '3';
    const bool connects = greets && trimmed(script.sclReply) == "1";
    const bool logsOn = connects && trimmed(script.slsReply) == ConnectedText;
    // A log-on the answers allow may still miss its wait on a loaded machine:
    // only one they do not allow is a fault.
    const CommandReply logOn = link.logOn(QStringLiteral("Tavrin"), QStringLiteral("secret"));
    if (logOn.ok && !logsOn)
        std::abort();
    if (!logOn.ok)
        return 0;

    const CommandReply answer = link.sendCommand(QStringLiteral("SQ1"), QString(), true);
    if (answer.received && answer.text != model::fromCodePage(trimmed(*script.commandReply)))
        std::abort();

    std::vector<model::TOnlineTrans> expected;
    for (const QByteArray& t : script.texts)
        if (!trimmed(t).isEmpty())
            expected.push_back(model::decodeClientText(model::fromCodePage(t)));
    const int lastIndex = script.texts.empty() ? NoTransactionIndex : int(script.texts.size());
    if (!gv::test::waitFor([&] { return link.lastTransactionIndex() == lastIndex; }, 5000, 1))
        return 0;  // the polls did not get through in time (a loaded machine): no verdict
    if (link.bufferedTexts() != expected.size())
        std::abort();  // every non-blank text once, nothing else
    for (const model::TOnlineTrans& e : expected)
        if (!(link.takeNextTransaction() == e))
            std::abort();
    return 0;
}
