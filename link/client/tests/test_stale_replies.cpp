// The client against a server whose datagrams arrive late or twice: right
// after each answer, the answer to the previous poll (or command) comes
// again. Only the answer to the request outstanding may count, so every
// text reaches the online buffer once, in order.
#include "common/model/CodePageText.h"
#include "common/model/TransLines.h"
#include "link/client/ClientLink.h"
#include "link/proto/Handshake.h"
#include "link/proto/LinkRecord.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

namespace gv::link {
namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

class EchoingServer {
public:
    explicit EchoingServer(std::vector<QByteArray> texts) : m_texts(std::move(texts))
    {
        for (std::uint16_t b = 31000; b < 39000 && base == 0; b = std::uint16_t(b + 4 + (::getpid() % 7) * 4)) {
            m_command = std::make_unique<UdpSocket>();
            m_transactions = std::make_unique<UdpSocket>();
            if (m_command->bind(Loopback, b) && m_transactions->bind(Loopback, std::uint16_t(b + 1)))
                base = b;
        }
        m_threads.emplace_back([this] { serve(*m_command, base + 2, true); });
        m_threads.emplace_back([this] { serve(*m_transactions, base + 3, false); });
    }
    ~EchoingServer()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    std::uint16_t base = 0;
    std::atomic<int> staleSent{0};

private:
    void serve(UdpSocket& socket, int clientPort, bool command)
    {
        QByteArray previous;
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
                g.data = "123456";
                g.slot = '1';
                g.sequence = d.record.sequence;
                reply = encodeRecord(g, GreetingKey);
                m_key = slotKeyOf(answerOf(123456));
            } else if (m_key) {
                const Decoded d = decodeRecord(r.bytes, *m_key, ' ', {});
                LinkRecord a = d.record;
                if (command) {
                    a.data = a.code == "SCL" ? QByteArray("1") : a.code == "SLS" ? QByteArray(ConnectedText) : a.code;
                } else {
                    a.code = "SGT";
                    const int last = d.record.data.left(4).toInt();
                    const std::size_t next = last == NoTransactionIndex ? 0 : std::size_t(last);
                    a.data = next < m_texts.size() ? sequenceText(int(next) + 1) + m_texts[next] : QByteArray("0000");
                }
                reply = encodeRecord(a, *m_key);
            }
            if (reply.isEmpty())
                continue;
            socket.sendTo(reply, Loopback, std::uint16_t(clientPort));
            if (!previous.isEmpty()) {
                socket.sendTo(previous, Loopback, std::uint16_t(clientPort));
                ++staleSent;
            }
            previous = reply;
        }
    }

    std::vector<QByteArray> m_texts;
    std::mutex m_lock;
    std::optional<std::uint8_t> m_key;
    std::unique_ptr<UdpSocket> m_command, m_transactions;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

TEST(StaleReplies, EveryTextOnceAndEveryCommandItsOwnAnswer)
{
    std::vector<QByteArray> texts;
    std::vector<model::TOnlineTrans> expected;
    for (int i = 0; i < 40; ++i) {
        model::TOnlineTrans t;
        t.date = "2026/03/14";
        t.time = QStringLiteral("08:%1:00").arg(i, 2, 10, QLatin1Char('0'));
        t.code = "C0";
        t.description = "Valid Entry Access";
        t.cardNo = QStringLiteral("%1").arg(1000 + i, 6, 10, QLatin1Char('0'));
        t.name = QStringLiteral("Holder %1").arg(i);
        texts.push_back(model::toCodePage(model::encodeClientText(t)));
        expected.push_back(model::decodeClientText(model::fromCodePage(texts.back())));
    }
    EchoingServer server(texts);
    ASSERT_NE(server.base, 0);

    ClientLinkConfig config;
    config.serverAddress = Loopback;
    config.localAddress = Loopback;
    config.serverCommandPort = server.base;
    config.serverTransactionPort = std::uint16_t(server.base + 1);
    config.clientCommandPort = std::uint16_t(server.base + 2);
    config.clientTransactionPort = std::uint16_t(server.base + 3);
    config.workstation = QStringLiteral("DESK");
    config.timings.stepMs = 10;
    config.timings.connectPauseMs = 0;
    config.timings.idleDelayMs = 1;
    config.timings.busyDelayMs = 0;
    config.timings.queuePauseMs = 0;
    ClientLink link(config);
    ASSERT_TRUE(link.startError().isEmpty());
    ASSERT_TRUE(link.logOn(QStringLiteral("Tavrin"), QStringLiteral("secret")).ok);

    // Each command answered with its own code: the previous answer, sent
    // again behind it, never stands in for it.
    for (const char* code : {"SQ1", "SQ2", "SQ3", "SQ4"}) {
        const CommandReply r = link.sendCommand(QString::fromLatin1(code), QString(), true);
        ASSERT_TRUE(r.received) << code;
        EXPECT_EQ(r.text, QString::fromLatin1(code));
    }

    ASSERT_TRUE(gv::test::waitFor([&] { return link.lastTransactionIndex() == int(texts.size()); }, 20000));
    EXPECT_GT(server.staleSent.load(), int(texts.size()));
    std::vector<model::TOnlineTrans> got;
    for (model::TOnlineTrans t = link.takeNextTransaction(); !t.date.isEmpty(); t = link.takeNextTransaction())
        got.push_back(t);
    ASSERT_EQ(got.size(), expected.size()) << "every text once";
    EXPECT_TRUE(got == expected) << "in order";
}

}  // namespace
}  // namespace gv::link
