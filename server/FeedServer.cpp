/*
 * Runs the feed's TCP server. Incoming sockets are parented to the server, so Stop and ClientCount
 * find them through findChildren. Each read is split into requests, and each line request takes
 * one entry from the shared queue and writes it back to the same socket. The status changes on
 * every new connection, and a log line is emitted for each request and each reply.
 */
#include "server/FeedServer.h"

#include "server/FeedRequests.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace gv {

namespace {
const char* const ReadyText = "Ready ..";
const char* const ConnectedText = "Connected to";
const char* const EnabledMessage = "Transaction Server is Enabled!";
const QByteArray NothingWaiting = "XX";
constexpr qint64 MaxReadPerEvent = 4096;
}  // namespace

TFeedServer::TFeedServer(TFeedQueue& queue, QObject* parent)
    : QObject(parent), m_queue(queue), m_server(new QTcpServer(this)), m_status(QString::fromLatin1(ReadyText))
{
    connect(m_server, &QTcpServer::newConnection, this, &TFeedServer::onNewConnection);
}

TFeedServer::~TFeedServer()
{
    Stop();
}

bool TFeedServer::Start(quint16 port, const QHostAddress& address)
{
    Stop();
    return m_server->listen(address, port);
}

void TFeedServer::Stop()
{
    m_server->close();
    // Disconnecting from this first keeps a late readyRead from reaching onReadyRead for a socket
    // that is about to be deleted.
    for (QTcpSocket* s : findChildren<QTcpSocket*>()) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

bool TFeedServer::IsActive() const
{
    return m_server->isListening();
}

quint16 TFeedServer::Port() const
{
    return m_server->serverPort();
}

int TFeedServer::ClientCount() const
{
    int n = 0;
    for (QTcpSocket* s : findChildren<QTcpSocket*>())
        n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return n;
}

QString TFeedServer::EnabledText() const
{
    return IsActive() ? QString::fromLatin1(EnabledMessage) : QString();
}

void TFeedServer::onNewConnection()
{
    // Loops because several connections can be pending for one newConnection signal; the status
    // names the last of them.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_status = QString::fromLatin1(ConnectedText) + QStringLiteral(": ") + socket->peerAddress().toString();
        Q_EMIT StatusChanged(m_status);
    }
}

void TFeedServer::onReadyRead(QTcpSocket* socket)
{
    // Bounded work per event: a client that floods requests cannot starve the others.
    const QByteArray data = socket->read(MaxReadPerEvent);
    // Any rest is handled by a later queued call; for example, 10000 waiting bytes are taken in
    // passes of 4096, 4096 and 1808.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, [this, socket] { onReadyRead(socket); }, Qt::QueuedConnection);
    for (const QByteArray& request : SplitFeedRequests(data))
        handleRequest(socket, request);
}

void TFeedServer::handleRequest(QTcpSocket* socket, const QByteArray& request)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    Q_EMIT LogLine(QStringLiteral("R <<") + QString::fromLatin1(request));
    if (!IsFeedLineRequest(request))
        return;
    if (socket->bytesToWrite() > MaxPendingBytesPerClient) {
        socket->abort();  // it stopped reading; a line taken for it would be lost
        return;
    }
    QByteArray reply = m_queue.Take();
    if (reply.isEmpty())
        reply = NothingWaiting;
    socket->write(reply);
    Q_EMIT LogLine(QStringLiteral("T >>") + QString::fromLatin1(reply));
}

void TFeedLogMemo::Add(const QString& line)
{
    // Clearing only before a request keeps a request and its reply together; once 16 lines are
    // held, the next request starts a fresh memo.
    if (line.startsWith(QLatin1String("R <<")) && m_lines.size() > 15)
        m_lines.clear();
    m_lines << line;
}

}  // namespace gv
