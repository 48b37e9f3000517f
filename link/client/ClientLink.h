#pragma once

#include "common/model/TransRecord.h"
#include "link/client/OnlineTextBuffer.h"
#include "link/client/StatusTables.h"
#include "link/proto/Handshake.h"
#include "link/proto/LinkAuth.h"
#include "link/proto/LinkConstants.h"
#include "link/proto/UdpSocket.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace gv::link {

// Waits of the link; the defaults are the protocol's.
struct LinkTimings {
    int stepMs = 50;
    int commandWaitSteps = 200;  // 10 s for a command reply
    int pollWaitSteps = 50;      // 2.5 s for a poll reply
    int connectPauseMs = 1000;   // between the connect byte and "SCC"
    int idleDelayMs = 1000;      // before the next poll when the last one brought nothing
    int busyDelayMs = 25;        // from one poll to the next when the last one brought a transaction
    int queuePauseMs = 500;      // after queuing a controller command
    // While outcomes are watched (a download runs) the poll follows the
    // server's ring closely: these replace the busy and idle delays.
    int watchBusyDelayMs = 2;
    int watchIdleDelayMs = 20;
    int failureLimit = 50;       // unusable transaction-link receives before the link is given up
};

struct ClientLinkConfig {
    QString serverAddress;
    QString localAddress = QStringLiteral("0.0.0.0");  // several clients on one machine use 127.0.0.2, .3, ...
    std::uint16_t serverCommandPort = ServerCommandPort;
    std::uint16_t serverTransactionPort = ServerTransactionPort;
    std::uint16_t clientCommandPort = ClientCommandPort;
    std::uint16_t clientTransactionPort = ClientTransactionPort;
    QString workstation;  // empty: the machine's host name
    // The installation's link key (loadLinkKey); empty: the default wire
    // format. With it the client speaks only the authenticated mode.
    QByteArray linkKey;
    LinkTimings timings;
};

// The server's answer to an awaited "SMD".
enum class QueueAnswer {
    Queued,    // "1": the command is in the slot's queue
    Refused,   // "0": the queue is full; the command was not queued
    NoAnswer,  // nothing within the command wait
};

// A command outcome ("D", "E" or "F" + letter) of this workstation's slot, as
// the poll thread received it.
struct OwnOutcome {
    char kind = 0;    // 'D', 'E' or 'F'
    char letter = 0;  // the command table's letter
    int bus = -1;
    int unit = -1;
    QString detail;   // the card field: the slice of the command's data
};

struct CommandReply {
    bool ok = false;
    QString text;  // trimmed reply data; empty when nothing came
    bool received = false;  // a matching reply came (its text may be empty)
};

// The management client's end of both links (TCommSys): connects and logs
// on, sends commands, queues controller commands, and polls transactions
// into the online buffer on its own thread. Receives run on two threads of
// their own; every wait is a bounded wait on a condition.
class ClientLink : public QObject {
    Q_OBJECT
public:
    explicit ClientLink(ClientLinkConfig config, QObject* parent = nullptr);
    ~ClientLink() override;

    CommandReply logOn(const QString& userId, const QString& password);
    // data: at most 180 characters.
    CommandReply sendCommand(const QString& code, const QString& data, bool wait);
    // "SMD" of bus, unit, 0, command and data without waiting, then a pause.
    bool queueControllerCommand(int bus, int unit, const QString& command, const QString& data);
    // "SMD" awaiting the server's answer; no pause.
    QueueAnswer queueControllerCommandAwaited(int bus, int unit, const QString& command, const QString& data);
    // Collects this workstation's command outcomes as the poll thread
    // receives them (the texts still go to the online buffer), and polls at
    // the watch delays. Watches nest; the last end clears what was collected.
    void beginOutcomeWatch();
    void endOutcomeWatch();
    // The outcomes collected since the last call; waits up to waitMs for one.
    std::vector<OwnOutcome> takeOutcomes(int waitMs);
    // The next buffered transaction, or a record with an empty date.
    model::TOnlineTrans takeNextTransaction();

    bool isConnected() const { return m_connected.load(); }
    bool isDroppedByServer() const { return m_dropped.load(); }
    bool isReportReady() const { return m_reportReady.load(); }
    void clearReportReady() { m_reportReady = false; }
    bool isTerminating() const { return m_terminating.load(); }
    // Unusable receives on the transaction link so far, and whether they
    // reached the limit: the link is given up and the program is to end.
    int linkFailures() const { return m_failures.load(); }
    bool isConnectionLost() const { return m_failures.load() >= m_config.timings.failureLimit; }
    void setBusy(bool busy);
    void setRunning(bool running);
    int lastTransactionIndex() const;
    std::size_t bufferedTexts() const { return m_online.size(); }
    // Polls answered with nothing to fetch, since the link was made.
    std::int64_t emptyPolls() const { return m_emptyPolls.load(); }
    QString userId() const;
    QString startError() const { return m_startError; }

    ControllerStatusTable& controllers() { return m_controllers; }
    DoorNameTable& doors() { return m_doors; }

Q_SIGNALS:
    void droppedByServer();
    void reportReady();
    void connectionLost();  // 50 unusable receives on the transaction link
    void transactionsAvailable();

private:
    CommandReply sendCommandLocked(const QString& code, const QString& data, bool wait);
    void commandReceiveLoop();
    void transactionReceiveLoop();
    void pollLoop();
    bool pollOnce();
    void onCommandRecord(const QByteArray& datagram);
    void sendRecord(UdpSocket& socket, SequenceCounter& counter, const QByteArray& code, const QByteArray& data,
                    std::optional<std::uint8_t> key, QByteArray* sequence);
    // The greeting (the "SCC" reply) while connecting; false when it is not one.
    bool onGreeting(const QByteArray& datagram);
    // The 249 record bytes of a received datagram; none when the session refuses it.
    std::optional<QByteArray> openReceived(LinkChannel channel, const QByteArray& datagram);
    bool sleepFor(int ms);  // false when stopping
    bool pollSleep(int ms);  // as sleepFor; a watch that begins cuts it short
    void noteOutcome(const QByteArray& text);  // m_lock held
    void countFailure();

    ClientLinkConfig m_config;
    UdpSocket m_command;
    UdpSocket m_transactions;
    QString m_startError;

    mutable std::mutex m_lock;  // the link state below
    std::condition_variable m_cv;
    std::uint8_t m_key = InitialKey;
    int m_handshake = 0;
    char m_slot = UnsecuredSlot;
    QByteArray m_workstation;
    QByteArray m_user;
    QString m_userId, m_password;
    SequenceCounter m_commandSeq, m_pollSeq;
    QByteArray m_lastCommandSeq, m_lastPollSeq;
    QByteArray m_commandReply, m_pollReply;
    bool m_commandReceived = false, m_commandOk = false;
    bool m_pollReceived = false, m_pollOk = false;
    bool m_handshaking = false;
    QByteArray m_clientNonce;  // of the current handshake (authenticated mode)
    LinkSession m_session;
    QString m_handshakeError;  // why the current handshake cannot succeed
    int m_lastIndex = NoTransactionIndex;
    bool m_busy = false;
    bool m_running = false;
    bool m_stop = false;
    int m_watchers = 0;
    bool m_pollWake = false;
    std::vector<OwnOutcome> m_outcomes;

    std::mutex m_commandCall;  // one command wait at a time
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_reportReady{false};
    std::atomic<bool> m_terminating{false};
    std::atomic<int> m_failures{0};
    std::atomic<std::int64_t> m_emptyPolls{0};

    OnlineTextBuffer m_online;
    ControllerStatusTable m_controllers;
    DoorNameTable m_doors;
    std::thread m_commandThread, m_transactionThread, m_pollThread;
};

}  // namespace gv::link
