#pragma once

#include "server/FeedQueue.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace gv {

// The transaction feed: a TCP server that answers every request starting
// with "P" with the next feed line, or "XX" when none waits. Other requests
// are logged and not answered. A request is the text of one read, or one
// line of it when the client ends its requests with CR or LF. The answer
// goes to the client that asked. A client that stops reading while its
// unsent answers pile up is disconnected; the others are not disturbed.
class TFeedServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 1024;
    static constexpr qint64 MaxPendingBytesPerClient = 64 * 1024;

    explicit TFeedServer(TFeedQueue& queue, QObject* parent = nullptr);
    ~TFeedServer() override;

    // Stops listening, then listens on port (0 = any free port). False when the
    // port cannot be opened; the server stays inactive then.
    bool Start(quint16 port, const QHostAddress& address = QHostAddress::Any);
    void Stop();
    bool IsActive() const;
    quint16 Port() const;
    int ClientCount() const;

    // "Ready .." until a client connects, then "Connected to" + ": " + address.
    QString StatusText() const { return m_status; }
    QString EnabledText() const;  // "Transaction Server is Enabled!" while listening

Q_SIGNALS:
    // "R <<" + request, "T >>" + reply.
    void LogLine(const QString& line);
    void StatusChanged(const QString& status);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handleRequest(QTcpSocket* socket, const QByteArray& request);

    TFeedQueue& m_queue;
    QTcpServer* m_server;
    QString m_status;
};

// The feed window's log memo: cleared when it holds more than 15 lines
// before a new request is added.
class TFeedLogMemo {
public:
    void Add(const QString& line);
    const QStringList& Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

}  // namespace gv
