#pragma once

#include "common/AllowList.h"
#include "server/feed/FeedHistory.h"
#include "server/feed/FeedQueue.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace gv {

// Client addresses allowed on the feed (parseAllowList); empty: everyone.
using TFeedAllowList = AllowList;

// The transaction feed: a TCP server that answers every request starting
// with "P" with the next feed line, or "XX" when none waits. Other requests
// are logged and not answered. A request is the text of one read, or one
// line of it when the client ends its requests with CR or LF. The answer
// goes to the client that asked. Each connection holds at most
// MaxBufferedRequestBytes of unhandled requests and MaxPendingBytesPerClient
// of unsent answers: a client that sends faster than it is answered, or
// stops reading its answers, is disconnected; the others are not disturbed.
// With an allow-list, a connection from any other address is closed at once
// and logged ("Refused " + address). With a history, a resume request
// ("N" + day + line, see FeedHistory.h) is answered from the daily files.
class TFeedServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 1024;
    static constexpr qint64 MaxPendingBytesPerClient = 64 * 1024;
    static constexpr qint64 MaxBufferedRequestBytes = 64 * 1024;
    // Requests handled per turn of the event loop for one connection, so that
    // one busy client cannot starve the others.
    static constexpr qint64 MaxReadPerTurn = 4096;

    explicit TFeedServer(TFeedQueue& queue, QObject* parent = nullptr);
    ~TFeedServer() override;

    // Stops listening, then listens on port (0 = any free port). False when the
    // port cannot be opened; the server stays inactive then.
    bool start(quint16 port, const QHostAddress& address);
    // The same on the address of the last start (at first every address).
    bool start(quint16 port) { return start(port, m_address); }
    // Stops listening and drops every connection.
    void stop();
    // Empty: every client is served.
    void setAllowList(TFeedAllowList allowed) { m_allowed = std::move(allowed); }
    // Answers resume requests from it; without one they are not answered. It must outlive the server.
    void setHistory(const TFeedHistory* history) { m_history = history; }
    bool isAllowed(const QHostAddress& peer) const;
    bool isActive() const;
    quint16 port() const;
    int clientCount() const;

    // "Ready .." until a client connects, then "Connected to" + ": " + address.
    QString statusText() const { return m_status; }
    QString enabledText() const;  // "Transaction Server is Enabled!" while listening

Q_SIGNALS:
    // "R <<" + request, "T >>" + reply, "Refused " + address.
    void logLine(const QString& line);
    void statusChanged(const QString& status);

private:
    class Connection;

    void onNewConnection();
    // False when the connection was dropped while answering.
    bool handleRequest(Connection& connection, const QByteArray& request);
    void forget(Connection* connection);

    TFeedQueue& m_queue;
    QTcpServer* m_server;
    std::vector<Connection*> m_connections;  // children of this object
    QString m_status;
    TFeedAllowList m_allowed;
    const TFeedHistory* m_history = nullptr;
    QHostAddress m_address = QHostAddress(QHostAddress::Any);
};

// The feed window's log memo: cleared when it holds more than 15 lines
// before a new request is added.
class TFeedLogMemo {
public:
    void add(const QString& line);
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

}  // namespace gv
