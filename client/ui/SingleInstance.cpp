/*
 * Keeps one client per program folder over a named local socket. A start first calls
 * otherInstanceRunning, which connects, sends "raise" and reports success. If nothing answers
 * within a second, listen creates the server instead. The server then emits raiseRequested for
 * each connection whose data contains "raise".
 */
#include "client/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace gv::client {
namespace {

constexpr int kWaitMs = 1000;
const QByteArray kRaise = QByteArrayLiteral("raise\n");

}  // namespace

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), m_name(socketName(programFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketName(const QString& programFolder)
{
    // The absolute path gives relative and absolute spellings of one folder the same name; the
    // SHA-256 hex is cut to 16 characters, so the name stays short whatever the path length.
    const QByteArray folder = QDir(programFolder).absolutePath().toUtf8();
    return QStringLiteral("gvclient-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::otherInstanceRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket file left by a client that died.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains(kRaise.trimmed()))
                    Q_EMIT raiseRequested();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}

}  // namespace gv::client
