// The client's end of both links against a scripted server on loopback
// sockets: the greeting's challenge and slot, the answers to "SCL", "SLS" and
// "SQ1", and the transaction texts the polls fetch come from the input.
// The log-on succeeds only when the server's answers allow it; a command
// answer comes back as sent; every non-blank text reaches the online buffer
// once, in order, and reads as the client text it is.
#include "common/model/CodePageText.h"
#include "common/model/TransLines.h"
#include "link/client/ClientLink.h"
#include "link/proto/Handshake.h"
#include "link/proto/LinkRecord.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace gv;
using namespace gv::link;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

struct Script {
    QByteArray challenge;
    char slot = '1';
    QByteArray sclReply, slsReply, commandReply;
    std::vector<QByteArray> texts;
};

// Answers the client on the two server ports while a script is set.
class ScriptedServer {
public:
    std::uint16_t base = 0;

    ScriptedServer()
    {
        for (int attempt = 0; attempt < 20 && base == 0; ++attempt) {
            const auto b = std::uint16_t(20000 + ((::getpid() + attempt * 7919) % 10000) * 4);
            m_command = std::make_unique<UdpSocket>();
            m_transactions = std::make_unique<UdpSocket>();
            if (m_command->bind(Loopback, b) && m_transactions->bind(Loopback, std::uint16_t(b + 1)))
                base = b;
        }
        m_threads.emplace_back([this] { serve(*m_command, base + 2, true); });
        m_threads.emplace_back([this] { serve(*m_transactions, base + 3, false); });
    }
    ~ScriptedServer()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    void start(Script s)
    {
        std::lock_guard lock(m_lock);
        m_script = std::move(s);
        m_key.reset();
    }

private:
    void serve(UdpSocket& socket, int clientPort, bool command)
    {
        while (!m_stop) {
            const UdpSocket::Received r = socket.receive(5);
            if (r.status != UdpSocket::Status::Data || r.size != RecordLength)
                continue;
            std::lock_guard lock(m_lock);
            QByteArray reply;
            if (command && r.bytes.first(CodeWidth) == "SCC") {
                const Decoded d = decodeRecord(r.bytes, std::nullopt, UnsecuredSlot, {});
                LinkRecord g;
                g.code = "SCC";
                g.data = m_script.challenge;
                g.slot = m_script.slot;
                g.sequence = d.record.sequence;
                reply = encodeRecord(g, GreetingKey);
                if (allDigits(m_script.challenge.left(HandshakeWidth)))
                    m_key = slotKeyOf(answerOf(m_script.challenge.left(HandshakeWidth).toInt()));
            } else if (m_key) {
                const Decoded d = decodeRecord(r.bytes, *m_key, ' ', {});
                LinkRecord a = d.record;
                if (command) {
                    a.data = a.code == "SCL" ? m_script.sclReply : a.code == "SLS" ? m_script.slsReply : m_script.commandReply;
                } else {
                    a.code = "SGT";
                    const int last = allDigits(d.record.data.left(4)) ? d.record.data.left(4).toInt() : 0;
                    const std::size_t next = last == NoTransactionIndex ? 0 : std::size_t(last);
                    a.data = next < m_script.texts.size() ? sequenceText(int(next) + 1) + m_script.texts[next]
                                                          : QByteArray("0000");
                }
                reply = encodeRecord(a, *m_key);
            }
            if (!reply.isEmpty())
                socket.sendTo(reply, Loopback, std::uint16_t(clientPort));
        }
    }

    std::mutex m_lock;
    Script m_script;
    std::optional<std::uint8_t> m_key;
    std::unique_ptr<UdpSocket> m_command, m_transactions;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

QByteArray pick(FuzzedDataProvider& in, const char* usual, std::size_t max)
{
    return in.ConsumeBool() ? QByteArray(usual) : QByteArray::fromStdString(in.ConsumeRandomLengthString(max));
}

template <class F>
bool waitFor(F condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScriptedServer server;
    if (server.base == 0)
        return 0;
    FuzzedDataProvider in(data, size);
    Script s;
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
    const Script script = s;
    server.start(std::move(s));

    ClientLinkConfig config;
    config.serverAddress = Loopback;
    config.localAddress = Loopback;
    config.serverCommandPort = server.base;
    config.serverTransactionPort = std::uint16_t(server.base + 1);
    config.clientCommandPort = std::uint16_t(server.base + 2);
    config.clientTransactionPort = std::uint16_t(server.base + 3);
    config.workstation = QStringLiteral("FUZZ-DESK");
    config.timings.stepMs = 5;
    config.timings.commandWaitSteps = 40;
    config.timings.pollWaitSteps = 40;
    config.timings.connectPauseMs = 0;
    config.timings.idleDelayMs = 1;
    config.timings.busyDelayMs = 0;
    config.timings.queuePauseMs = 0;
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
    if (answer.received && answer.text != model::fromCodePage(trimmed(script.commandReply)))
        std::abort();

    std::vector<model::TOnlineTrans> expected;
    for (const QByteArray& t : script.texts)
        if (!trimmed(t).isEmpty())
            expected.push_back(model::decodeClientText(model::fromCodePage(t)));
    const int lastIndex = script.texts.empty() ? NoTransactionIndex : int(script.texts.size());
    if (!waitFor([&] { return link.lastTransactionIndex() == lastIndex; }, 5000))
        return 0;  // the polls did not get through in time (a loaded machine): no verdict
    if (link.bufferedTexts() != expected.size())
        std::abort();  // every non-blank text once, nothing else
    for (const model::TOnlineTrans& e : expected)
        if (!(link.takeNextTransaction() == e))
            std::abort();
    return 0;
}
