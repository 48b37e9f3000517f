#pragma once

#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/model/ControllerTable.h"
#include "controllers/CommSettings.h"
#include "controllers/CommandPort.h"
#include "controllers/ControllerLink.h"
#include "controllers/DatagramSocket.h"
#include "controllers/FairLock.h"
#include "controllers/SerialPort.h"
#include "controllers/TcpConnectionPool.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gv::model {
class TransactionBuilder;
}

namespace gv::proto {

// Keeps a poll reply's transactions and the unit's next sequence number on
// the disk together, before the next poll confirms the events to the unit.
class IPollJournal {
public:
    virtual ~IPollJournal() = default;
    // The transactions the calling thread builds from now on belong to the reply.
    virtual void beginReply() = 0;
    // Keeps them with the number; false: neither is kept (nor stored).
    virtual bool commitReply(int bus, int unit, std::int32_t nextSequence) = 0;
    // Drops what the thread built since beginReply (the reply was cut short).
    virtual void abandonReply() = 0;
};

// The communication module: one poll thread and one clock thread per bus,
// the serial, TCP and datagram links, and the exchange that the poll, clock
// and command threads share.
//
// Locks, in the order they are taken: the global poll lock (one bus polled
// at a time, held for a whole pass), the exchange lock (one exchange in the
// whole server), the table lock (controller table counters; the owner's
// reloads take it through WithTable), then the builder's own lock.
class TCommSys final : public ICommandPort {
public:
    using ScanIndicator = std::function<void(int bus, int unit, bool down)>;
    using ErrorHandler = std::function<void(const QString& message)>;
    // The link to use for a unit instead of its own; nullptr: its own.
    using LinkOverride = std::function<IControllerLink*(int bus, int unit)>;

    static constexpr int BusCount = 4;
    static constexpr int SerialBusCount = 3;  // buses that may open a serial port

    TCommSys(CommSettings settings, model::ControllerTable& table, model::TransactionBuilder& builder,
             const IClock& clock = SystemClock::instance());
    ~TCommSys() override;
    TCommSys(const TCommSys&) = delete;
    TCommSys& operator=(const TCommSys&) = delete;

    // Opens the datagram sockets (Start does it first; tests that drive
    // passes by hand call it alone).
    bool openNetwork(QString* error = nullptr);
    // Opens the datagram sockets, starts the eight threads (idle until
    // polling is enabled) and records "SI".
    bool start(QString* error = nullptr);
    // Sets or clears "polling enabled" and "started" together.
    void setPollingEnabled(bool on);
    bool pollingEnabled() const { return m_enabled.load(); }
    // Ends the threads (an exchange in progress finishes), closes the links,
    // records "SJ" and then calls drainStore, which writes every queued record.
    void shutdown(const std::function<void()>& drainStore = {});
    bool closing() const { return m_closing.load(); }

    // Bus 0..2; with enable, port 1..8 ("COM1".."COM8") and baud 2400 or 9600
    // the port is closed and reopened, otherwise only closed. False when it
    // stays closed; an open failure is also told to the error handler.
    // Once open, the bus keeps its port: when the periodic reopen fails (the
    // device went away) the error handler is told once, and each later pass
    // over the bus tries to open it again until it succeeds.
    bool openSerialBus(int bus, bool enable, int baud, int portNumber);
    // The same with a device path instead of a COM number.
    bool openSerialBusPath(int bus, const QString& path, int baud);
    bool serialBusOpen(int bus) const;
    // How often the bus's port has been opened (start-up and periodic reopens).
    int serialOpenCount(int bus) const;

    // Closes every TCP connection and empties the slot table.
    void resetNetwork();
    TSocketRecord socketRecord(int slot) const;
    int datagramLocalPort() const;

    // Runs f on the controller table under the table lock (reloads).
    template <class F>
    void withTable(F&& f)
    {
        std::lock_guard lock(m_tableLock);
        f(m_table);
    }

    // One pass over the bus's units under the global poll lock (the poll
    // thread's body; also for benchmarks and tests while threads are not started).
    // Returns the number of units polled.
    int runPass(int bus);

    // With a journal, a reply's events count as collected (the unit is asked
    // for its next number) only once the journal kept them; a reply it cannot
    // keep fails the poll, so the unit hands the same events out again.
    // Set before polling starts; it must outlive the module.
    void setPollJournal(IPollJournal* journal) { m_journal = journal; }
    // Where an earlier run left each unit: its first poll asks for this
    // number (when the unit's model has it) instead of the model's maximum,
    // which confirms to the unit what that run kept.
    void setResumeSequences(std::map<std::pair<int, int>, std::int32_t> next);

    void setScanIndicator(ScanIndicator f) { m_scan = std::move(f); }
    // Called on the thread that meets the error (a poll thread for a lost
    // serial port); it must not call back into the module.
    void setErrorHandler(ErrorHandler f) { m_onError = std::move(f); }
    // Tests put fakes in place of the units' links; the exchange still
    // times its reception by the unit's link kind.
    void setLinkOverride(LinkOverride f);
    std::uint64_t exchangeCount() const { return m_exchanges.load(); }
    std::uint64_t passCount(int bus) const { return m_passes.at(bus).load(); }

    // ICommandPort
    bool isDefined(int bus, int unit) const override;
    bool isOnTcpStream(int bus, int unit) const override;
    // Also fills request.headerByte from the unit's model.
    ExchangeOutcome exchange(int bus, int unit, ExchangeRequest request) override;
    void handOverPendingCommand(int bus, int unit, const QByteArray& command, const QByteArray& data) override;
    std::optional<QByteArray> pendingReply() const override;
    // Counted: each SuspendPolling needs its ResumePolling.
    void suspendPolling() override;
    void resumePolling() override;
    bool pollingSuspended() const;

private:
    struct Pending {
        int bus = -1;
        int unit = -1;
        QByteArray command;
        QByteArray data;
        QString address;
        std::optional<QByteArray> reply;
    };

    ExchangeOutcome exchangeLocked(int bus, int unit, ExchangeRequest request);
    // Under the exchange lock: opens the bus's port again at its path and
    // baud; the first failure after the port was open tells the error handler.
    bool reopenSerial(int bus);
    void pollThread(int bus);
    void clockThread(int bus);
    int pollPass(int bus);
    void clockRound(int bus);
    bool sleepFor(int ms);                  // false when closing
    bool waitWhileSuspended();              // false when closing
    void addTransaction(const QString& code, int bus, int unit);
    void logThreadException(const char* prefix, const QString& what);
    void onTcpFrame(int slot, const QByteArray& frame);

    CommSettings m_settings;
    model::ControllerTable& m_table;
    model::TransactionBuilder& m_builder;
    const IClock& m_clock;
    TDebugLog m_errorLog;

    FairLock m_pollLock;
    mutable std::mutex m_exchangeLock;
    mutable std::mutex m_tableLock;

    std::array<SerialPort, BusCount> m_serial;
    std::array<SerialReopenCounter, BusCount> m_reopen;
    // Guarded by m_exchangeLock: the bus's port was opened and not given up
    // by the operator; its reopen failed (told once, tried again each pass).
    std::array<bool, BusCount> m_serialKept{};
    std::array<bool, BusCount> m_serialLost{};
    LinkOverride m_linkOverride;  // guarded by m_exchangeLock
    TcpConnectionPool m_tcp;
    DatagramSocket m_udp;
    mutable Pending m_pending;  // guarded by m_exchangeLock

    mutable std::mutex m_stateMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_closing{false};
    int m_suspendCount = 0;  // guarded by m_stateMutex

    std::vector<std::thread> m_threads;
    bool m_shutDown = false;
    ScanIndicator m_scan;
    ErrorHandler m_onError;
    IPollJournal* m_journal = nullptr;
    bool m_journalFailing = false;                           // guarded by m_tableLock
    std::map<std::pair<int, int>, std::int32_t> m_resume;  // guarded by m_tableLock
    std::atomic<std::uint64_t> m_exchanges{0};
    std::array<std::atomic<std::uint64_t>, BusCount> m_passes{};
};

}  // namespace gv::proto
