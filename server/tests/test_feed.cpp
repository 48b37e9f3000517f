/*
 * Tests the feed queue, the TCP feed server and its log memo. The queue holds 69-byte lines and
 * drops the oldest when full. The server answers each P request with the next line, or with XX
 * when the queue is empty, and only logs other requests. It serves several clients at once, drops
 * clients that flood it, and refuses addresses outside its allow list. Clients run over loopback
 * inside the test's event loop, or as a Python process talking to a server that lives on its own
 * thread.
 */
#include "server/feed/FeedServer.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <memory>
#include <vector>

using gv::TFeedLogMemo;
using gv::TFeedQueue;
using gv::TFeedServer;

namespace {

QByteArray feedLine(int n)
{
    // Builds a 69-byte line: 2-byte code, 8-digit date, a 6-digit time from 100000 + n, a 6-byte
    // card, the name padded to 35 and the door padded to 12. Each n gives a different line.
    return QByteArray("C0") + QByteArray::number(20040309) + QByteArray::number(100000 + n) + "123456" +
           QByteArray("Holder ").append(QByteArray::number(n)).leftJustified(35, ' ') + QByteArray("Front Door").leftJustified(12, ' ');
}

// A client on loopback that reads replies as they come.
struct Client {
    QTcpSocket socket;
    QByteArray received;

    explicit Client(quint16 port)
    {
        // Replies are collected as readyRead fires, which needs the event loop that qWaitFor runs.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(5000));
    }
    // Sends a request and waits until `bytes` more bytes have arrived.
    QByteArray ask(const QByteArray& request, int bytes)
    {
        // Returns the bytes that arrived after the request was sent, which may be more than
        // `bytes` if they came together.
        const qsizetype before = received.size();
        socket.write(request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= before + bytes; }, 5000)) << request.constData();
        return received.mid(before);
    }
};

// Closes with a reset (RST) instead of the normal close.
void resetConnection(QTcpSocket& socket)
{
    // With linger on and a zero timeout, closing sends a reset instead of the orderly close.
    const linger l{1, 0};
    ASSERT_EQ(::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
    socket.abort();
}

class FeedServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, which tests read back through server.port().
    void SetUp() override { ASSERT_TRUE(server.start(0, QHostAddress::LocalHost)); }
    TFeedQueue queue;
    TFeedServer server{queue};
};

}  // namespace

TEST(FeedQueue, KeepsTheNewestWholeLines)
{
    TFeedQueue queue;  // 8000 bytes
    EXPECT_EQ(queue.capacityLines(), 115);
    for (int i = 0; i < 200; ++i)
        queue.push(feedLine(i));
    EXPECT_EQ(queue.count(), 115);
    EXPECT_EQ(queue.dropped(), 85u);
    EXPECT_EQ(queue.take(), feedLine(85));
    while (queue.count() > 1)
        queue.take();
    EXPECT_EQ(queue.take(), feedLine(199));
    // An empty queue yields an empty line.
    EXPECT_TRUE(queue.take().isEmpty());
}

TEST(FeedQueue, LinesAreExactlySixtyNineCharacters)
{
    TFeedQueue queue;
    queue.push("C0short");
    queue.push(QByteArray(100, 'x'));
    // A short line is padded with spaces to 69 bytes, and a long one is cut to 69.
    EXPECT_EQ(queue.take(), QByteArray("C0short").leftJustified(69, ' '));
    EXPECT_EQ(queue.take(), QByteArray(69, 'x'));
}

TEST_F(FeedServerTest, AnswersLinesInOrderThenXX)
{
    queue.push(feedLine(1));
    queue.push(feedLine(2));
    Client client(server.port());
    EXPECT_EQ(client.ask("P", 69), feedLine(1));
    EXPECT_EQ(client.ask("P", 69), feedLine(2));
    // With the queue empty, the answer is the two bytes XX.
    EXPECT_EQ(client.ask("P", 2), "XX");
    EXPECT_EQ(server.statusText(), "Connected to: 127.0.0.1");
    EXPECT_EQ(server.enabledText(), "Transaction Server is Enabled!");
}

TEST_F(FeedServerTest, OtherRequestsAreLoggedNotAnswered)
{
    QStringList log;
    QObject::connect(&server, &TFeedServer::logLine, [&](const QString& l) { log << l; });
    Client client(server.port());
    client.socket.write("Q");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 5000));
    // The first bytes to arrive are the answer to the next request, so "Q" got none.
    EXPECT_EQ(client.ask("P", 2), "XX");
    // The log has an R << entry for each request received and a T >> entry for each reply sent,
    // and Q gets no T entry.
    EXPECT_EQ(log, (QStringList{"R <<Q", "R <<P", "T >>XX"}));
}

TEST_F(FeedServerTest, RequestsEndedByLineBreaksAreAnsweredEach)
{
    queue.push(feedLine(1));
    Client client(server.port());
    // Two CRLF-ended requests in one write get two answers: the one queued line, then XX, which
    // makes 69 + 2 = 71 bytes.
    EXPECT_EQ(client.ask("P\r\nP\r\n", 71), feedLine(1) + "XX");
}

TEST_F(FeedServerTest, EachClientGetsItsOwnAnswers)
{
    Client first(server.port());
    Client second(server.port());
    // The line is pushed after both clients connect, and only the client that asks receives it.
    queue.push(feedLine(1));
    EXPECT_EQ(second.ask("P", 69), feedLine(1));
    EXPECT_TRUE(first.received.isEmpty());
    EXPECT_EQ(first.ask("P", 2), "XX");
}

TEST_F(FeedServerTest, VanishingClientDoesNotDisturbTheOthers)
{
    {
        QTcpSocket gone;
        gone.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(gone.waitForConnected(5000));
        gone.write("P");
        gone.flush();
        gone.abort();
    }
    queue.push(feedLine(7));
    Client client(server.port());
    const QByteArray reply = client.ask("P", 2);
    EXPECT_TRUE(reply == feedLine(7) || reply == "XX") << reply.constData();
    EXPECT_TRUE(server.isActive());
}

// Clients that send more requests than one turn handles and then go away,
// normally or by reset, while the server is still working through them.
TEST_F(FeedServerTest, BurstsThenCloseOrResetFromManyConnections)
{
    for (int i = 0; i < 200; ++i)
        queue.push(feedLine(i));
    // Each client sends 20000 bytes of P requests. A third of them close normally, a third reset
    // at once, and a third reset after the first answers arrive.
    const QByteArray burst = QByteArray("P\n").repeated(10000);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 24; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(s->waitForConnected(5000));
        clients.push_back(std::move(s));
    }
    // The test waits until the server holds all 24 clients before any of them sends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 24; }, 5000));
    for (std::size_t i = 0; i < clients.size(); ++i) {
        QTcpSocket& s = *clients[i];
        s.write(burst);
        ASSERT_TRUE(s.waitForBytesWritten(5000));
        switch (i % 3) {
        case 0:
            s.disconnectFromHost();
            break;
        case 1:
            resetConnection(s);
            break;
        default:
            // Reset once the first answers are on their way.
            ASSERT_TRUE(QTest::qWaitFor([&] { return s.bytesAvailable() > 0; }, 5000));
            resetConnection(s);
        }
    }
    // The server must notice every close and reset and drop each client, then still accept and
    // answer a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 0; }, 10000)) << server.clientCount();
    EXPECT_TRUE(server.isActive());
    queue.push(feedLine(500));
    Client client(server.port());
    const QByteArray reply = client.ask("P", 2);
    // How many lines the departed clients took is not fixed, so either a line or XX is accepted.
    EXPECT_TRUE(reply == "XX" || reply.startsWith("C0")) << reply.constData();
}

// A client that sends without waiting for its answers is disconnected once a
// bounded amount of its requests waits; a client that reads is served meanwhile.
TEST_F(FeedServerTest, FloodingClientIsDisconnected)
{
    const struct {
        const char* name;
        QByteArray unit;
    } floods[] = {
        {"answered requests", "P\n"},
        {"requests that get no answer", "Q\n"},
        {"no line ends", "P"},
        {"one endless request", "Q"},
    };
    for (const auto& f : floods) {
        SCOPED_TRACE(f.name);
        Client reader(server.port());
        QTcpSocket flooder;
        flooder.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(flooder.waitForConnected(5000));
        // About 4 MiB of whole units is sent in each case.
        flooder.write(f.unit.repeated(4 * 1024 * 1024 / f.unit.size()));
        // The reader is answered during the flood. After the flooder is dropped, only the reader
        // stays connected and it is still served.
        EXPECT_EQ(reader.ask("P", 2), "XX");
        EXPECT_TRUE(QTest::qWaitFor([&] { return flooder.state() == QAbstractSocket::UnconnectedState; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 1; }, 5000)) << server.clientCount();
        EXPECT_EQ(reader.ask("P", 2), "XX");
    }
}

// The bytes of one turn end where a request ends, so a burst's requests stay whole.
TEST_F(FeedServerTest, LongBurstKeepsEveryRequestWhole)
{
    QStringList answered;
    bool last = false;
    QObject::connect(&server, &TFeedServer::logLine, [&](const QString& l) {
        if (l.startsWith(u"T >>"))
            answered << l;
        last = last || l == u"R <<PLAST";
    });
    Client client(server.port());
    // "QP" is no request for a line; cut after its "Q" it would become one.
    client.socket.write(QByteArray("QP\n").repeated(6000) + "PLAST\n");
    // The test waits until PLAST is logged and its reply has arrived. A single T >> entry shows
    // that no QP was split.
    ASSERT_TRUE(QTest::qWaitFor([&] { return last && client.received.size() >= 2; }, 5000));
    EXPECT_EQ(client.received, "XX");
    EXPECT_EQ(answered.size(), 1);
}

TEST(FeedServer, PortInUseLeavesTheServerInactive)
{
    TFeedQueue queue;
    TFeedServer first(queue), second(queue);
    ASSERT_TRUE(first.start(0, QHostAddress::LocalHost));
    // Listening on the port the first server holds fails, and the second server stays inactive
    // with no enabled text.
    EXPECT_FALSE(second.start(first.port(), QHostAddress::LocalHost));
    EXPECT_FALSE(second.isActive());
    EXPECT_TRUE(second.enabledText().isEmpty());
}

TEST(FeedServer, ListensOnlyOnItsAddress)
{
    TFeedQueue queue;
    TFeedServer server(queue);
    ASSERT_TRUE(server.start(0, QHostAddress::LocalHost));
    QTcpSocket other;
    other.connectToHost(QHostAddress(QStringLiteral("127.0.0.5")), server.port());
    EXPECT_FALSE(other.waitForConnected(5000));
    EXPECT_EQ(other.error(), QAbstractSocket::ConnectionRefusedError);

    // A new port from the window keeps the address.
    ASSERT_TRUE(server.start(0));
    QTcpSocket again;
    again.connectToHost(QHostAddress(QStringLiteral("127.0.0.5")), server.port());
    EXPECT_FALSE(again.waitForConnected(5000));
    Client client(server.port());
    EXPECT_EQ(client.ask("P", 2), "XX");
}

TEST(FeedServer, AllowListServesListedClientsAndClosesOthersAtOnce)
{
    // An empty list admits everyone. A single address, a list, a /29 holding .3 and the
    // IPv4-mapped IPv6 form all admit 127.0.0.3. Another address, or a /29 that does not hold .3,
    // refuses it.
    const struct {
        const char* allow;
        const char* from;
        bool served;
    } rows[] = {
        {"", "127.0.0.3", true},
        {"127.0.0.3", "127.0.0.3", true},
        {"127.0.0.2, 127.0.0.3", "127.0.0.3", true},
        {"127.0.0.0/29", "127.0.0.3", true},
        {"::ffff:127.0.0.3", "127.0.0.3", true},
        {"127.0.0.2", "127.0.0.3", false},
        {"127.0.0.8/29 10.0.0.1", "127.0.0.3", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.allow) + " from " + row.from);
        TFeedQueue queue;
        queue.push(feedLine(1));
        TFeedServer server(queue);
        const auto allowed = gv::parseAllowList(QString::fromLatin1(row.allow));
        ASSERT_TRUE(allowed.has_value());
        server.setAllowList(*allowed);
        QStringList log;
        QObject::connect(&server, &TFeedServer::logLine, [&](const QString& l) { log << l; });
        ASSERT_TRUE(server.start(0, QHostAddress::Any));

        QTcpSocket socket;
        QByteArray received;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        // Binding the client to row.from sets the source address the server sees, while the
        // connection still goes to 127.0.0.1.
        ASSERT_TRUE(socket.bind(QHostAddress(QString::fromLatin1(row.from)), 0));
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write("P");
        if (row.served) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 69; }, 5000));
            EXPECT_EQ(received, feedLine(1));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
            EXPECT_TRUE(received.isEmpty());
            EXPECT_EQ(log, QStringList{QStringLiteral("Refused ") + QString::fromLatin1(row.from)});
            // A refused client takes nothing from the queue, its address is logged after Refused,
            // and the status stays Ready ..
            EXPECT_EQ(queue.count(), 1);  // nothing taken for it
            EXPECT_EQ(server.statusText(), "Ready ..");
        }
    }
}

TEST(FeedServer, AllowListParsing)
{
    QString error;
    // Entries may be separated by comma, semicolon or space, and outer spaces are trimmed. An
    // address with no prefix gets /32.
    const auto list = gv::parseAllowList(QStringLiteral(" 10.1.0.0/16, 192.168.1.7;fe80::/10 "), &error);
    ASSERT_TRUE(list.has_value()) << error.toStdString();
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0), qMakePair(QHostAddress(QStringLiteral("10.1.0.0")), 16));
    EXPECT_EQ(list->at(1), qMakePair(QHostAddress(QStringLiteral("192.168.1.7")), 32));
    EXPECT_EQ(list->at(2).second, 10);
    // A prefix over 32, a host name, an empty prefix and an octet over 255 are each rejected, and
    // the error names the bad text.
    for (const char* bad : {"10.1.0.0/40", "gate.example", "10.1.0.0/", "300.1.1.1"}) {
        error.clear();
        EXPECT_FALSE(gv::parseAllowList(QString::fromLatin1(bad), &error).has_value()) << bad;
        EXPECT_TRUE(error.contains(QString::fromLatin1(bad))) << bad;
    }
}

// An outside program with a plain socket: the server runs in its own thread.
TEST(FeedServer, PlainPythonClientReadsTheFeed)
{
    TFeedQueue queue;
    queue.push(feedLine(1));
    queue.push(feedLine(2));
    QThread thread;
    // The server has no parent, so it can move to the thread. Its start and its deletion run on
    // that thread through blocking queued calls.
    auto* server = new TFeedServer(queue);
    server->moveToThread(&thread);
    thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(server, [&] { server->start(0, QHostAddress::LocalHost); port = server->port(); },
                              Qt::BlockingQueuedConnection);
    ASSERT_NE(port, 0);

    // The script sends P three times and reads exactly 69, 69 and 2 bytes, printing each decoded
    // as cp1252.
    const char* script = R"(
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
def ask(req, n):
    s.sendall(req)
    buf = b""
    while len(buf) < n:
        chunk = s.recv(n - len(buf))
        if not chunk: break
        buf += chunk
    return buf
print(ask(b"P", 69).decode("cp1252"))
print(ask(b"P", 69).decode("cp1252"))
print(ask(b"P", 2).decode("cp1252"))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, QString::number(port)});
    ASSERT_TRUE(python.waitForFinished(15000));
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    // The server is deleted on its own thread before that thread is stopped.
    QMetaObject::invokeMethod(server, [&] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    ASSERT_GE(lines.size(), 3) << python.readAllStandardError().constData();
    EXPECT_EQ(lines[0], feedLine(1));
    EXPECT_EQ(lines[1], feedLine(2));
    EXPECT_EQ(lines[2], "XX");
}

TEST(FeedLogMemo, ClearsWhenMoreThanFifteenLines)
{
    TFeedLogMemo memo;
    // 16 lines are kept, and the 17th add clears the memo first, leaving only the new line.
    for (int i = 0; i < 8; ++i) {
        memo.add("R <<P");
        memo.add("T >>XX");
    }
    EXPECT_EQ(memo.lines().size(), 16);
    memo.add("R <<P");
    EXPECT_EQ(memo.lines(), QStringList{"R <<P"});
}
