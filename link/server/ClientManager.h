#pragma once

#include "common/AllowList.h"
#include "common/model/TransactionBuilder.h"
#include "link/server/ClientSlot.h"
#include "link/server/CommandQueue.h"
#include "link/server/ServerServices.h"
#include "link/server/TransactionRing.h"
#include "link/proto/LinkRecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace gv {
class IClock;
}
namespace gv::proto {
class ICommandPort;
}

namespace gv::link {

enum class LinkKind { Command, Transaction };

struct Outgoing {
    LinkKind link = LinkKind::Command;
    QString address;
    QByteArray bytes;
    QString from;  // local address to send from; empty: the one the request came to
    int delayMs = 0;  // send this long after handling (a refused log-on); the timer thread sends it
};

// What handling one datagram produced: datagrams to send, work to run after
// the client-table lock is released (quick: it only hands work on), and long
// work for the link's worker thread, run in order while the link keeps
// answering (the populate and its report-ready bytes).
struct HandleResult {
    std::vector<Outgoing> out;
    std::vector<std::function<void()>> after;
    std::vector<std::function<void()>> background;
};

using EventSink = std::function<void(const model::TransInput&)>;

struct ClientManagerSettings {
    int logOutTime = 120;  // [Client] LogOutTime
    QString serverFolder;  // the program folder; not sent to clients (the "SCC" reply leaves it blank)
    int suspendLimit = 600;  // [Client] SuspendLimit: seconds an "SOS" may hold the poll threads; 0: none
    int logOnLockAfter = 5;       // failed log-ons from one address before it is locked out
    int logOnLockSeconds = 300;   // lock-out, and the quiet time after which failures are forgotten
    int logOnMaxDelayMs = 5000;   // the answer delay of a failed log-on doubles from 250 ms up to this
    int secureWithin = 10;  // seconds a slot may stay unsecured before it is freed; 0: only LogOutTime
    int forgedLimit = 5;    // records failing a slot's match within one second that reset it; 0: never
    AllowList allowed{};    // [Client] Allow: client addresses served; empty: everyone
    // The installation's link key ([Client] LinkKeyFile); empty: the default
    // wire format. When set, every client must use the authenticated mode.
    QByteArray linkKey{};
    std::size_t commandQueueCapacity = CommandQueue::DefaultCapacity;  // records per slot
};

using GridRow = std::array<QString, 8>;
using GridRows = std::array<GridRow, SlotCount>;

// The server's client manager (TClientManager) without sockets or timers:
// the slot table, the handshake, the command catalogue, the rings and the
// command queues. Every datagram is handled under the client-table lock;
// ring reads take the slot's ring lock inside it.
class ClientManager {
public:
    ClientManager(ClientManagerSettings settings, EventSink events, ISystemUsers& users, IServerServices& services,
                  IRebuildRequests& rebuild, proto::ICommandPort* port, const IClock& clock,
                  std::function<int(int)> random = {});

    // local: the server address the datagram came to (kept for a connect byte).
    HandleResult handleCommandDatagram(QByteArrayView datagram, const QString& source, const QString& local = {});
    HandleResult handleTransactionDatagram(QByteArrayView datagram, const QString& source);

    // The one-second timer: time-outs and suspension limits, then the grid rows.
    void tick();
    GridRows grid() const;

    // Adds a 156-character client text to every slot's ring.
    void publish(const QString& clientText);
    TransactionRing::Next nextTransaction(int slot, int index);

    // Command thread side.
    bool takeCommand(int slot, QByteArray& record);
    SlotIdentity identity(int slot) const;
    bool anyClientEver() const { return m_anyClient.load(); }

    // Main window side.
    void setAccepting(bool accept);
    bool accepting() const { return m_accepting.load(); }
    bool anyUserLoggedOn() const;
    // Address of a slot in use (dropping) or holding an address (report ready); else none.
    std::optional<QString> addressInUse(int slot) const;
    std::optional<QString> addressHeld(int slot) const;
    // The server address the slot's client reached us on (empty when unknown).
    QString serverAddress(int slot) const;
    void resetSlot(int slot, bool report);
    std::optional<int> allocate(const QString& address, const QString& local = {});
    std::optional<int> findSlot(const QString& address) const;

    // Called after "SPT" has filled the log-transaction table, when at
    // least one slot has a user logged on.
    void setReportReadyNotifier(std::function<void()> f);
    // ERROR.LOG lines (a suspension that ran into its limit).
    void setErrorLog(std::function<void(const QString&)> f);

    TClientRec slot(int slot) const;
    std::size_t queued(int slot) const;

private:
    struct Request {
        int slot = 0;
        LinkRecord record;
        QString source;
    };
    using Handler = void (ClientManager::*)(Request&, HandleResult&);
    struct CommandRow {
        const char* code;
        Handler handler;
        bool needsUser;  // acts on controllers or data: only for a slot with a user logged on
    };
    static const std::array<CommandRow, 23>& catalogue();

    // Failed log-ons of one source address or one user id.
    struct Failures {
        int count = 0;
        QDateTime last;
        QDateTime lockedUntil;  // addresses only
    };
    Failures& failuresOf(std::map<QString, Failures>& table, const QString& key, const QDateTime& now);
    int failureDelayMs(int count) const;
    void forgetOldFailures(std::map<QString, Failures>& table, const QDateTime& now);

    TClientRec& rec(int slot) { return m_slots[std::size_t(slot - 1)]; }
    const TClientRec& rec(int slot) const { return m_slots[std::size_t(slot - 1)]; }
    void resetLocked(int slot, bool report);
    void endSuspension(int slot);
    void populateDone();
    std::optional<int> findLocked(const QString& address) const;
    bool acceptSequence(int& last, QByteArrayView sequence) const;
    // A record that failed the slot's match; the limit within a second
    // resets the slot as a drop ("S2", the dropped byte, "S1").
    void countForged(int slot, HandleResult& out);
    // The 249 bytes of a record of the slot's session; none when it fails.
    std::optional<QByteArray> openRecord(int slot, LinkChannel channel, QByteArrayView datagram);
    QByteArray sealed(int slot, LinkChannel channel, QByteArray record);
    void event(const QString& code, const QString& card, const QString& ip, const QString& workstation = {},
               const QString& detail = {}, const QString& bus = {}, const QString& unit = {});
    void reply(Request& r, const QByteArray& data, HandleResult& out);

    void onConnectionRequest(const LinkRecord& request, const QString& source, HandleResult& out);
    void onHandshake(QByteArrayView datagram, const QString& source, HandleResult& out);

    void cmdLogOn(Request&, HandleResult&);
    void cmdLogOff(Request&, HandleResult&);
    void cmdAlarmAck(Request&, HandleResult&);
    void cmdWrongPassword(Request&, HandleResult&);
    void cmdDataChanged(Request&, HandleResult&);
    void cmdDuplicateCheck(Request&, HandleResult&);
    void cmdPopulate(Request&, HandleResult&);
    void cmdClock(Request&, HandleResult&);
    void cmdQueue(Request&, HandleResult&);
    void cmdReloadControllers(Request&, HandleResult&);
    void cmdReloadDoors(Request&, HandleResult&);
    void cmdSuspend(Request&, HandleResult&);
    void cmdResume(Request&, HandleResult&);
    void cmdControllerStatus(Request&, HandleResult&);
    void cmdDoorStatus(Request&, HandleResult&);
    void cmdCardLookup(Request&, HandleResult&);
    void cmdCardChanged(Request&, HandleResult&);
    void cmdTest(Request&, HandleResult&);
    void cmdFileExists(Request&, HandleResult&);
    void cmdDailyRebuild(Request&, HandleResult&);
    void cmdMonthlyRebuild(Request&, HandleResult&);
    void cmdDailyPending(Request&, HandleResult&);
    void cmdMonthlyPending(Request&, HandleResult&);

    ClientManagerSettings m_settings;
    EventSink m_events;
    ISystemUsers& m_users;
    IServerServices& m_services;
    IRebuildRequests& m_rebuild;
    proto::ICommandPort* m_port;
    const IClock& m_clock;
    std::function<int(int)> m_random;
    std::mutex m_notifierLock;
    std::function<void()> m_reportReady;
    std::function<void(const QString&)> m_errorLog;

    mutable std::mutex m_table;  // the client-table lock
    std::array<TClientRec, SlotCount> m_slots;
    std::array<TransactionRing, SlotCount> m_rings;
    std::array<CommandQueue, SlotCount> m_queues;
    std::map<QString, Failures> m_addressFailures;
    std::map<QString, Failures> m_userFailures;  // keyed by the upper-case id
    std::atomic<bool> m_accepting{true};
    std::atomic<bool> m_anyClient{false};
};

}  // namespace gv::link
