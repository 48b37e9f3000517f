// The feed server behind a real loopback socket: up to four clients connect,
// write the fuzzer's bytes in pieces and bursts, close or reset at any
// moment, while feed lines are queued. Afterwards the server still listens
// and answers a new client, no line reached two clients or came twice, each
// client got its lines in queue order, and every connection is gone once its
// client has closed.
//
// Input: a list of operations. One byte: kind (low 3 bits) and client (next 2).
//   0..2 write: a length byte, then that many bytes
//   3    close normally      4 reset (RST)
//   5    queue a feed line   6 let the server run a little
//   7    burst: a count byte and a pattern byte; "<pattern>\n" count*512 times
#include "server/feed/FeedServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

struct Harness {
    int argc = 1;
    char name[16] = "fuzz_feed";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    gv::TFeedQueue queue;
    gv::TFeedServer server{queue};
};

Harness& harness()
{
    static Harness* h = [] {
        auto* made = new Harness;
        if (!made->server.start(0, QHostAddress::LocalHost))
            std::abort();
        return made;
    }();
    return *h;
}

// Runs the event loop until done() or the deadline.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    QEventLoop loop;
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QByteArray feedLine(int n)
{
    return (QByteArray("C0") + QByteArray::number(n).rightJustified(8, '0')).leftJustified(gv::TFeedQueue::LineLength, '.');
}

struct Client {
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;               // on the current connection
    std::vector<QByteArray> earlier;  // what earlier connections received

    void open(quint16 port)
    {
        if (socket)
            earlier.push_back(std::exchange(received, {}));
        socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [this] { received += socket->readAll(); });
        socket->connectToHost(QHostAddress::LocalHost, port);
    }
    bool open() const { return socket && socket->state() != QAbstractSocket::UnconnectedState; }
    void close(bool reset)
    {
        if (!socket)
            return;
        if (reset) {
            const linger l{1, 0};
            if (socket->socketDescriptor() >= 0)
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
            socket->abort();
        } else {
            socket->disconnectFromHost();
        }
    }
};

// The replies a client got: "XX" or whole feed lines; a connection that was
// cut may end inside a line. Appends the line numbers; false on anything else.
bool parseReplies(const QByteArray& in, std::vector<int>& lines)
{
    qsizetype i = 0;
    while (i < in.size()) {
        if (in.mid(i, 2) == "XX") {
            i += 2;
        } else if (in.mid(i, 2) == "C0" || (i + 1 == in.size() && in[i] == 'C')) {
            if (in.size() - i < gv::TFeedQueue::LineLength)
                return true;
            lines.push_back(in.mid(i + 2, 8).toInt());
            i += gv::TFeedQueue::LineLength;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Harness& h = harness();
    h.queue.clear();
    const quint16 port = h.server.port();
    std::array<Client, 4> clients;
    int pushed = 0;

    std::size_t i = 0;
    auto next = [&]() -> int { return i < size ? data[i++] : -1; };
    while (i < size) {
        const int op = next();
        Client& c = clients[std::size_t((op >> 3) & 3)];
        switch (op & 7) {
        case 0:
        case 1:
        case 2: {
            const int n = std::max(next(), 0);
            const std::size_t take = std::min<std::size_t>(std::size_t(n), size - i);
            if (!c.open())
                c.open(port);
            c.socket->write(reinterpret_cast<const char*>(data + i), qint64(take));
            i += take;
            break;
        }
        case 3:
        case 4:
            c.close((op & 7) == 4);
            break;
        case 5:
            h.queue.push(feedLine(++pushed));
            break;
        case 6:
            waitFor([] { return false; }, 2);
            break;
        case 7: {
            const int count = std::max(next(), 0);
            const int pattern = std::max(next(), 0);
            if (!c.open())
                c.open(port);
            const QByteArray one = QByteArray(1, char(pattern)) + '\n';
            c.socket->write(one.repeated(qsizetype(count) * 512));
            break;
        }
        }
    }
    // What was written arrives (or the server dropped the client).
    for (Client& c : clients) {
        if (c.open() && !waitFor([&] { return !c.open() || c.socket->bytesToWrite() == 0; }, 15000))
            std::abort();
    }

    Client probe;
    probe.open(port);
    probe.socket->write("P\n");
    if (!waitFor([&] { return probe.received.size() >= 2 && (probe.received == "XX" || probe.received.size() >= 69); },
                 15000))
        std::abort();  // the server stopped answering
    if (!h.server.isActive())
        std::abort();

    std::set<int> seen;
    for (Client* c : {&clients[0], &clients[1], &clients[2], &clients[3], &probe}) {
        std::vector<int> lines;
        for (const QByteArray& stream : c->earlier)
            if (!parseReplies(stream, lines))
                std::abort();  // bytes that are no reply
        if (!parseReplies(c->received, lines))
            std::abort();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k] < 1 || lines[k] > pushed || !seen.insert(lines[k]).second)
                std::abort();  // a line that was never queued, or came twice
            if (k > 0 && lines[k] <= lines[k - 1])
                std::abort();  // out of order
        }
    }

    for (Client* c : {&clients[0], &clients[1], &clients[2], &clients[3], &probe})
        c->close(false);
    if (!waitFor([&] { return h.server.clientCount() == 0; }, 15000))
        std::abort();  // a connection outlived its client
    return 0;
}
