/*
 * Two worker threads, one per bound socket, answer requests from a single script held under one
 * mutex. start() swaps in a new script and forgets the slot key, so a fresh "SCC" greeting must
 * arrive before any other request is answered. The greeting sets the key from the script's
 * challenge, and both threads then decode requests and encode replies with it. Transaction polls
 * are answered from the texts by the index the client sends, and each thread keeps its own last
 * reply for the optional repeat.
 */
#pragma once

// A scripted server end of both client links on loopback sockets: the
// greeting's challenge and slot, the answers to "SCL", "SLS" and the other
// commands, and the transaction texts the polls fetch. It can also send each
// previous answer again right behind the current one, as a late or doubled
// datagram would arrive.
#include "link/client/ClientLink.h"
#include "link/proto/Handshake.h"
#include "link/proto/LinkRecord.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace gv::link::test {

// The defaults are a six-digit challenge, slot '1', the answer "1" to "SCL" and the connected text
// to "SLS"; a test changes fields before handing the script to start().
struct LinkScript {
    QByteArray challenge = "123456";
    char slot = '1';
    QByteArray sclReply = "1";
    QByteArray slsReply = ConnectedText;
    std::optional<QByteArray> commandReply;  // none: each command answered with its own code
    // The polls fetch these in order, and the answer carrying texts[n] has index n + 1 placed
    // before it.
    std::vector<QByteArray> texts;
    // When set, each thread sends its own previous reply again right after the current one and
    // adds one to repeated.
    bool repeatPrevious = false;
};

class ScriptedLinkServer {
public:
    // Stays 0 when no port pair could be bound, and callers check it before using the server.
    std::uint16_t base = 0;  // command port; transactions base + 1, the client's base + 2 and + 3
    // Both server threads increment it while the test thread reads it, so it is atomic.
    std::atomic<int> repeated{0};

    ScriptedLinkServer()
    {
        // Up to 20 tries, each at a block of four ports derived from the process id on a grid of
        // four, so the four ports of one try never overlap another try's. For example, pid 1234 at
        // attempt 0 gives 20000 + 1234 × 4 = 24936.
        for (int attempt = 0; attempt < 20 && base == 0; ++attempt) {
            const auto b = std::uint16_t(20000 + ((::getpid() + attempt * 7919) % 10000) * 4);
            // Each attempt makes new sockets, so a pair where only one bind succeeded is replaced
            // before the retry.
            m_command = std::make_unique<UdpSocket>();
            m_transactions = std::make_unique<UdpSocket>();
            if (m_command->bind(Loopback, b) && m_transactions->bind(Loopback, std::uint16_t(b + 1)))
                base = b;
        }
        // The threads start only after base is settled, because they read it to reach the client
        // ports.
        m_threads.emplace_back([this] { serve(*m_command, base + 2, true); });
        m_threads.emplace_back([this] { serve(*m_transactions, base + 3, false); });
    }
    ~ScriptedLinkServer()
    {
        // Each serve loop checks the flag after every receive wait of 5 returns, so join finishes
        // once both loops have seen it.
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    ScriptedLinkServer(const ScriptedLinkServer&) = delete;
    ScriptedLinkServer& operator=(const ScriptedLinkServer&) = delete;

    void start(LinkScript s)
    {
        // The script and the key change together under the lock, so no thread answers with the new
        // script and the old key.
        std::lock_guard lock(m_lock);
        m_script = std::move(s);
        m_key.reset();
    }

    // A client of this server with short waits.
    ClientLinkConfig clientConfig() const
    {
        ClientLinkConfig c;
        c.serverAddress = Loopback;
        c.localAddress = Loopback;
        c.serverCommandPort = base;
        c.serverTransactionPort = std::uint16_t(base + 1);
        c.clientCommandPort = std::uint16_t(base + 2);
        c.clientTransactionPort = std::uint16_t(base + 3);
        c.workstation = QStringLiteral("DESK");
        // Steps of 5 ms times 40 give each command and each poll a 200 ms wait, and the zero or
        // one-unit pauses keep scripted runs fast.
        c.timings.stepMs = 5;
        c.timings.commandWaitSteps = 40;
        c.timings.pollWaitSteps = 40;
        c.timings.connectPauseMs = 0;
        c.timings.idleDelayMs = 1;
        c.timings.busyDelayMs = 0;
        c.timings.queuePauseMs = 0;
        return c;
    }

private:
    inline static const QString Loopback = QStringLiteral("127.0.0.1");

    void serve(UdpSocket& socket, int clientPort, bool command)
    {
        QByteArray previous;
        while (!m_stop) {
            const UdpSocket::Received r = socket.receive(5);
            // Datagrams of the wrong length, and requests that answer() leaves empty, get no reply
            // at all.
            if (r.status != UdpSocket::Status::Data || r.size != RecordLength)
                continue;
            // start() can replace the script at any time, and both threads share the script and
            // the key, so each answer is built under the lock.
            std::lock_guard lock(m_lock);
            const QByteArray reply = answer(r.bytes, command);
            if (reply.isEmpty())
                continue;
            socket.sendTo(reply, Loopback, std::uint16_t(clientPort));
            // The stale copy goes out after the fresh one, so the client gets the current answer
            // first and the previous one right behind it.
            if (m_script.repeatPrevious && !previous.isEmpty()) {
                socket.sendTo(previous, Loopback, std::uint16_t(clientPort));
                ++repeated;
            }
            previous = reply;
        }
    }

    // A command-link "SCC" is decoded unsecured and answered under the greeting key with the
    // script's challenge and slot. Every other request needs the key, and commands get the
    // scripted answer for their code; with no commandReply set, a command's answer is its own
    // code.
    QByteArray answer(const QByteArray& request, bool command)
    {
        if (command && request.first(CodeWidth) == "SCC") {
            const Decoded d = decodeRecord(request, std::nullopt, UnsecuredSlot, {});
            LinkRecord g;
            g.code = "SCC";
            g.data = m_script.challenge;
            g.slot = m_script.slot;
            // The greeting echoes the sequence number of the request it answers.
            g.sequence = d.record.sequence;
            // A slot key is set only when the challenge's leading characters are all digits;
            // otherwise every later request stays unanswered.
            if (allDigits(m_script.challenge.left(HandshakeWidth)))
                m_key = slotKeyOf(answerOf(m_script.challenge.left(HandshakeWidth).toInt()));
            return encodeRecord(g, GreetingKey);
        }
        if (!m_key)
            return {};
        const Decoded d = decodeRecord(request, *m_key, ' ', {});
        LinkRecord a = d.record;
        if (command) {
            a.data = a.code == "SCL"   ? m_script.sclReply
                     : a.code == "SLS" ? m_script.slsReply
                                       : m_script.commandReply.value_or(a.code);
        } else {
            a.code = "SGT";
            // The first four data characters are the last index the client holds; non-digits or
            // NoTransactionIndex start from texts[0]. For example, last 3 sends texts[3] after
            // sequenceText(4), and past the end the answer is "0000".
            const int last = allDigits(d.record.data.left(4)) ? d.record.data.left(4).toInt() : 0;
            const std::size_t next = last == NoTransactionIndex ? 0 : std::size_t(last);
            a.data = next < m_script.texts.size() ? sequenceText(int(next) + 1) + m_script.texts[next]
                                                  : QByteArray("0000");
        }
        return encodeRecord(a, *m_key);
    }

    std::mutex m_lock;
    LinkScript m_script;
    // Set by a digit-only greeting challenge and cleared by start().
    std::optional<std::uint8_t> m_key;
    std::unique_ptr<UdpSocket> m_command, m_transactions;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

}  // namespace gv::link::test
