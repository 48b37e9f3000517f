#include "server/feed/FeedServer.h"

#include "server/feed/FeedRequests.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace gv {

namespace {
const char* const ReadyText = "Ready ..";
const char* const ConnectedText = "Connected to";
const char* const EnabledMessage = "Transaction Server is Enabled!";
const QByteArray NothingWaiting = "XX";
}  // namespace

// One client connection. It owns its socket, and is the only place that ends
// it: drop() aborts the socket once and deletes both through the event loop.
// Work queued for a later turn runs in this object's context, so it is
// discarded with it.
class TFeedServer::Connection final : public QObject {
public:
    Connection(TFeedServer& server, QTcpSocket* socket) : QObject(&server), m_server(server), m_socket(socket)
    {
        m_socket->setParent(this);
        // Qt stops reading from the network when this much waits unhandled.
        m_socket->setReadBufferSize(MaxBufferedRequestBytes);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readSome(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { drop(); });
        // A peer that closed its side is answered what is already written; then "disconnected" comes.
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                drop();
        });
    }

    QTcpSocket& socket() { return *m_socket; }
    bool dropped() const { return m_dropped; }

    void drop()
    {
        if (m_dropped)
            return;
        m_dropped = true;
        m_server.forget(this);
        m_socket->disconnect(this);
        m_socket->abort();
        deleteLater();
    }

    // Handles at most MaxReadPerTurn bytes of requests and leaves the rest for
    // a later turn of the event loop.
    void readSome()
    {
        if (m_dropped)
            return;
        if (m_socket->bytesAvailable() >= MaxBufferedRequestBytes) {
            drop();  // it sends faster than it is answered
            return;
        }
        QByteArray data = m_socket->peek(MaxReadPerTurn);
        if (m_socket->bytesAvailable() > data.size()) {
            // More follows: a request cut by the end of this turn's bytes waits for the next turn.
            const qsizetype lastEnd = std::max(data.lastIndexOf('\n'), data.lastIndexOf('\r'));
            if (lastEnd >= 0)
                data.truncate(lastEnd + 1);
        }
        m_socket->skip(data.size());
        for (const QByteArray& request : splitFeedRequests(data)) {
            if (!m_server.handleRequest(*this, request))
                return;
        }
        if (m_socket->bytesAvailable() > 0 && !m_turnQueued) {
            m_turnQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_turnQueued = false;
                    readSome();
                },
                Qt::QueuedConnection);
        }
    }

private:
    TFeedServer& m_server;
    QTcpSocket* m_socket;
    bool m_dropped = false;
    bool m_turnQueued = false;
};

TFeedServer::TFeedServer(TFeedQueue& queue, QObject* parent)
    : QObject(parent), m_queue(queue), m_server(new QTcpServer(this)), m_status(QString::fromLatin1(ReadyText))
{
    connect(m_server, &QTcpServer::newConnection, this, &TFeedServer::onNewConnection);
}

TFeedServer::~TFeedServer()
{
    stop();
}

bool TFeedServer::start(quint16 port, const QHostAddress& address)
{
    stop();
    m_address = address;
    return m_server->listen(address, port);
}

void TFeedServer::stop()
{
    m_server->close();
    const std::vector<Connection*> all = m_connections;
    for (Connection* c : all)
        c->drop();
}

bool TFeedServer::isActive() const
{
    return m_server->isListening();
}

quint16 TFeedServer::port() const
{
    return m_server->serverPort();
}

int TFeedServer::clientCount() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(), [](Connection* c) {
        return c->socket().state() == QAbstractSocket::ConnectedState;
    }));
}

QString TFeedServer::enabledText() const
{
    return isActive() ? QString::fromLatin1(EnabledMessage) : QString();
}

bool TFeedServer::isAllowed(const QHostAddress& peer) const
{
    return gv::isAllowed(m_allowed, peer);
}

void TFeedServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (!isAllowed(socket->peerAddress())) {
            const QString peer = plainAddress(socket->peerAddress()).toString();
            socket->abort();
            socket->deleteLater();
            Q_EMIT logLine(QStringLiteral("Refused ") + peer);
            continue;
        }
        auto* connection = new Connection(*this, socket);
        m_connections.push_back(connection);
        m_status = QString::fromLatin1(ConnectedText) + QStringLiteral(": ") + socket->peerAddress().toString();
        Q_EMIT statusChanged(m_status);
    }
}

void TFeedServer::forget(Connection* connection)
{
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection), m_connections.end());
}

bool TFeedServer::handleRequest(Connection& connection, const QByteArray& request)
{
    Q_EMIT logLine(QStringLiteral("R <<") + QString::fromLatin1(request));
    if (connection.dropped())
        return false;
    std::optional<FeedPosition> resumeAfter;
    if (m_history && isResumeRequest(request))
        resumeAfter = parseResumeRequest(request);
    if (!isFeedLineRequest(request) && !resumeAfter)
        return true;
    QTcpSocket& socket = connection.socket();
    if (socket.bytesToWrite() > MaxPendingBytesPerClient) {
        connection.drop();  // it stopped reading; a line taken for it would be lost
        return false;
    }
    QByteArray reply;
    if (resumeAfter) {
        reply = m_history->answer(*resumeAfter);
    } else {
        reply = m_queue.take();
        if (reply.isEmpty())
            reply = NothingWaiting;
    }
    socket.write(reply);
    Q_EMIT logLine(QStringLiteral("T >>") + QString::fromLatin1(reply));
    return !connection.dropped();
}

void TFeedLogMemo::add(const QString& line)
{
    if (line.startsWith(QLatin1String("R <<")) && m_lines.size() > 15)
        m_lines.clear();
    m_lines << line;
}

}  // namespace gv
