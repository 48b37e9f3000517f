/*
 * Checks UdpSocket over loopback: each datagram arrives with its source address and full size, an
 * empty socket times out, and a bad host makes sendTo fail. A connected socket reports a closed
 * peer port as an Error, and a socket bound to every address can answer from the exact address a
 * datagram reached.
 */
#include "link/proto/UdpSocket.h"

#include <gtest/gtest.h>

using gv::link::UdpSocket;

TEST(UdpSocket, DeliversDatagramsWithTheirSourceAndRealSize)
{
    UdpSocket a;
    UdpSocket b;
    ASSERT_TRUE(a.bind("127.0.0.1", 0)) << a.errorString().toStdString();
    // Binding b to a different loopback address lets the check on r.source tell the two sockets
    // apart.
    ASSERT_TRUE(b.bind("127.0.0.2", 0)) << b.errorString().toStdString();
    ASSERT_TRUE(b.sendTo("hello", "127.0.0.1", a.localPort()));
    auto r = a.receive(2000);
    ASSERT_EQ(r.status, UdpSocket::Status::Data);
    EXPECT_EQ(r.bytes, "hello");
    EXPECT_EQ(r.source, "127.0.0.2");

    // A 3000-byte datagram checks that size reports the whole datagram length.
    ASSERT_TRUE(b.sendTo(QByteArray(3000, 'x'), "127.0.0.1", a.localPort()));
    r = a.receive(2000);
    ASSERT_EQ(r.status, UdpSocket::Status::Data);
    EXPECT_EQ(r.size, 3000);

    // Nothing is left to read, so a short wait ends in Timeout.
    EXPECT_EQ(a.receive(10).status, UdpSocket::Status::Timeout);
    // A host text that is not an address makes sendTo fail instead of sending.
    EXPECT_FALSE(a.sendTo("x", "not-an-address", 1));
}

TEST(UdpSocket, ConnectedSocketReportsAnUnreachablePort)
{
    // Binding and then closing a probe gives a port that has no listener for the rest of the test.
    UdpSocket probe;
    ASSERT_TRUE(probe.bind("127.0.0.1", 0));
    const auto closedPort = probe.localPort();
    probe.close();

    UdpSocket s;
    ASSERT_TRUE(s.bind("127.0.0.1", 0));
    ASSERT_TRUE(s.connectTo("127.0.0.1", closedPort));
    ASSERT_TRUE(s.send("ping"));
    UdpSocket::Received r;
    // Up to 20 waits of 100 ms give the port-unreachable report time to arrive, ending as soon as
    // the status is no longer Timeout.
    for (int i = 0; i < 20 && r.status == UdpSocket::Status::Timeout; ++i)
        r = s.receive(100);
    EXPECT_EQ(r.status, UdpSocket::Status::Error);
}

TEST(UdpSocket, ASocketOnEveryAddressAnswersFromTheAddressItWasReachedOn)
{
    UdpSocket server;
    ASSERT_TRUE(server.bind("0.0.0.0", 0)) << server.errorString().toStdString();
    // The same wildcard-bound server is reached through two different destination addresses, one
    // per round.
    for (const char* local : {"127.0.0.5", "127.0.0.1"}) {
        // A peer that accepts datagrams only from the address it wrote to.
        UdpSocket peer;
        ASSERT_TRUE(peer.bind("127.0.0.3", 0));
        ASSERT_TRUE(peer.connectTo(local, server.localPort()));
        ASSERT_TRUE(peer.send("ping"));
        const auto r = server.receive(2000);
        ASSERT_EQ(r.status, UdpSocket::Status::Data);
        EXPECT_EQ(r.source, "127.0.0.3");
        // destination is the local address the datagram arrived on, which the server cannot learn
        // from its own binding to 0.0.0.0.
        EXPECT_EQ(r.destination, local);
        // Sending from r.destination makes the reply's source the address the connected peer wrote
        // to; the peer takes datagrams only from that address, so a reply from any other address
        // would leave answer at Timeout.
        ASSERT_TRUE(server.sendFrom("pong", r.destination, r.source, peer.localPort()));
        const auto answer = peer.receive(2000);
        ASSERT_EQ(answer.status, UdpSocket::Status::Data) << local;
        EXPECT_EQ(answer.bytes, "pong");
        EXPECT_EQ(answer.source, local);
    }
}
