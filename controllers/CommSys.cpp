/*
 * Runs the controller communication. Each bus has a poll thread and a clock thread that send
 * commands to units over a serial port, the TCP connection pool or the datagram link, chosen per
 * unit from the shared controller table. In the shown code the exchange lock is taken before the
 * table lock and never the reverse. The table lock guards the table and the resume map, and the
 * state mutex with m_wake carries the enabled, started, suspended and closing flags that sleeping
 * threads wait on. Accepted poll replies become transactions and, with a journal, are committed
 * before a unit's sequence advances; failed polls count toward marking a unit down. start launches
 * the threads and records "SI", and shutdown stops them, closes the links and records "SJ".
 */
#include "controllers/CommSys.h"

#include "common/model/ControllerModels.h"
#include "common/model/TransactionBuilder.h"
#include "controllers/ClockCommand.h"
#include "controllers/DatagramWrapper.h"
#include "controllers/PollCommand.h"
#include "controllers/UnitLinks.h"

#include <exception>

namespace gv::proto {

namespace {

// Reception time-outs are counted on this clock; scale > 1 makes them pass
// faster (tests), while waits for bytes stay real.
class ScaledClock final : public IClock {
public:
    // A scale below 1 is taken as 1. With scale 5, a 10 s reception time-out is reached after 2 s
    // of real ticks.
    ScaledClock(const IClock& base, int scale) : m_base(base), m_scale(scale < 1 ? 1 : scale) {}
    QDateTime now() const override { return m_base.now(); }
    std::int64_t tickMs() const override { return m_base.tickMs() * m_scale; }
    int scale() const { return m_scale; }

private:
    const IClock& m_base;
    const int m_scale;
};

// For example, 3 gives "03"; a value of 100 or more keeps all its digits.
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

TcpPoolSettings tcpSettings(const CommSettings& s)
{
    TcpPoolSettings t;
    t.port = s.tcpPort;
    t.pauseMs = s.timings.tcpPauseMs;
    t.connectWaitMs = s.timings.tcpConnectWaitMs;
    t.replyWaitMs = s.timings.tcpReplyWaitMs;
    t.mask = s.masks.tcp;
    return t;
}

}  // namespace

// m_errorLog and m_tcp are built from the moved-in m_settings, not from the moved-from parameter.
TCommSys::TCommSys(CommSettings settings, model::ControllerTable& table, model::TransactionBuilder& builder,
                   const IClock& clock)
    : m_settings(std::move(settings)),
      m_table(table),
      m_builder(builder),
      m_clock(clock),
      m_errorLog(m_settings.errorLogPath, clock, m_settings.errorLogFailed),
      m_tcp(tcpSettings(m_settings))
{
    std::lock_guard lock(m_tableLock);
    // Every unit starts neither polled nor defined, so no thread polls it until those flags are
    // set again.
    for (int b = 0; b < model::BusCount; ++b) {
        for (int u = 0; u < model::UnitsPerBus; ++u) {
            m_table.at(b, u).polled = false;
            m_table.at(b, u).defined = false;
        }
    }
    // Every frame the pool reads is passed to onTcpFrame, which may fill the pending command's
    // reply.
    m_tcp.setFrameObserver([this](int slot, const QByteArray& frame) { onTcpFrame(slot, frame); });
}

TCommSys::~TCommSys()
{
    // Destroying a joinable std::thread terminates the program, so the threads are joined here if
    // shutdown was never called.
    if (!m_shutDown)
        shutdown();
}

bool TCommSys::openNetwork(QString* error)
{
    std::lock_guard x(m_exchangeLock);
    // With no datagram ports configured, or with the link already open, there is nothing to do and
    // the call counts as a success.
    if (m_settings.datagramLocalPorts.empty() || m_udp.isOpen())
        return true;
    QString why;
    if (m_udp.open(m_settings.datagramLocalPorts, m_settings.datagramBindAddress, &why))
        return true;
    if (error)
        *error = why;
    if (m_onError)
        m_onError(why);
    return false;
}

bool TCommSys::start(QString* error)
{
    // A failed network open does not stop the threads from starting; the return value only reports
    // it.
    const bool network = openNetwork(error);
    for (int b = 0; b < BusCount; ++b) {
        m_threads.emplace_back([this, b] { pollThread(b); });
        m_threads.emplace_back([this, b] { clockThread(b); });
    }
    // Recorded with no bus or unit, so its bus and unit fields stay blank.
    addTransaction(QStringLiteral("SI"), -1, -1);
    return network;
}

void TCommSys::setPollingEnabled(bool on)
{
    {
        std::lock_guard l(m_stateMutex);
        m_enabled = on;
        // Both flags are set, because the clock thread does nothing until m_started is true.
        m_started = on;
    }
    m_wake.notify_all();
}

void TCommSys::shutdown(const std::function<void()>& drainStore)
{
    if (m_shutDown)
        return;
    // Further calls, including the one from the destructor, return at once.
    m_shutDown = true;
    {
        std::lock_guard l(m_stateMutex);
        // The closing flag is set under the state mutex before the notify, so a thread that is
        // just about to wait still sees it and returns.
        m_closing = true;
        m_enabled = false;
        m_started = false;
    }
    m_wake.notify_all();
    // The threads are joined before the links close, because a thread in the middle of an exchange
    // is still using them.
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
    {
        std::lock_guard x(m_exchangeLock);
        for (SerialPort& p : m_serial)
            p.close();
        m_tcp.resetNetwork();
        m_udp.close();
    }
    // After the threads: nothing polled later can follow "SJ" into the files.
    addTransaction(QStringLiteral("SJ"), -1, -1);
    if (drainStore)
        drainStore();
}

bool TCommSys::openSerialBus(int bus, bool enable, int baud, int portNumber)
{
    if (bus < 0 || bus >= SerialBusCount)
        return false;
    // A disabled bus, a port number outside 1..8 or an unsupported baud rate closes the bus.
    // Clearing m_serialKept stops pollPass from trying to reopen it.
    if (!enable || portNumber < 1 || portNumber > ComPortCount || !SerialPort::baudSupported(baud)) {
        std::lock_guard x(m_exchangeLock);
        m_serial[bus].close();
        m_serialKept[bus] = false;
        m_serialLost[bus] = false;
        return false;
    }
    // Port number 1 selects comPorts[0], up to 8 and comPorts[7].
    return openSerialBusPath(bus, m_settings.comPorts[portNumber - 1], baud);
}

bool TCommSys::openSerialBusPath(int bus, const QString& path, int baud)
{
    if (bus < 0 || bus >= SerialBusCount)
        return false;
    QString error;
    bool ok;
    {
        std::lock_guard x(m_exchangeLock);
        ok = m_serial[bus].open(path, baud, &error);
        // A fresh open restarts the periodic-reopen count, and m_serialKept marks the port as one
        // that pollPass reopens if it is lost.
        m_reopen[bus] = SerialReopenCounter{};
        m_serialKept[bus] = ok;
        m_serialLost[bus] = false;
    }
    // The error callback runs after the exchange lock is released.
    if (!ok && m_onError)
        m_onError(QStringLiteral("Error Opening Comm Port!"));
    return ok;
}

bool TCommSys::serialBusOpen(int bus) const
{
    std::lock_guard x(m_exchangeLock);
    return m_serial.at(bus).isOpen();
}

int TCommSys::serialOpenCount(int bus) const
{
    std::lock_guard x(m_exchangeLock);
    return m_serial.at(bus).openCount();
}

// The caller must hold the exchange lock. The port is reopened with its own path and baud rate.
bool TCommSys::reopenSerial(int bus)
{
    SerialPort& port = m_serial[bus];
    const QString path = port.path();
    const int baud = port.baud();
    port.close();
    if (port.open(path, baud)) {
        m_serialLost[bus] = false;
        return true;
    }
    // Only the first failure in a streak calls m_onError; a successful open ends the streak.
    if (!m_serialLost[bus]) {
        m_serialLost[bus] = true;
        if (m_onError)
            m_onError(QStringLiteral("Error Opening Comm Port!"));
    }
    return false;
}

void TCommSys::setLinkOverride(LinkOverride f)
{
    std::lock_guard x(m_exchangeLock);
    m_linkOverride = std::move(f);
}

void TCommSys::resetNetwork()
{
    std::lock_guard x(m_exchangeLock);
    m_tcp.resetNetwork();
}

TSocketRecord TCommSys::socketRecord(int slot) const
{
    std::lock_guard x(m_exchangeLock);
    return m_tcp.record(slot);
}

int TCommSys::datagramLocalPort() const
{
    std::lock_guard x(m_exchangeLock);
    return m_udp.localPort();
}

bool TCommSys::isDefined(int bus, int unit) const
{
    if (!model::ControllerTable::valid(bus, unit))
        return false;
    std::lock_guard l(m_tableLock);
    return m_table.at(bus, unit).defined;
}

bool TCommSys::isOnTcpStream(int bus, int unit) const
{
    if (!model::ControllerTable::valid(bus, unit))
        return false;
    std::lock_guard l(m_tableLock);
    const model::TController& c = m_table.at(bus, unit);
    // True only for a defined, networked unit whose link kind is "C".
    return c.defined && c.networked && c.linkKind == u"C";
}

ExchangeOutcome TCommSys::exchange(int bus, int unit, ExchangeRequest request)
{
    std::lock_guard x(m_exchangeLock);
    return exchangeLocked(bus, unit, std::move(request));
}

// The caller holds the exchange lock. The result stays NotOpen for an invalid unit or a closed
// serial port.
ExchangeOutcome TCommSys::exchangeLocked(int bus, int unit, ExchangeRequest request)
{
    ExchangeOutcome out;
    out.result = ExchangeResult::NotOpen;
    if (!model::ControllerTable::valid(bus, unit))
        return out;
    ++m_exchanges;
    bool networked;
    QString kind, address;
    int counter = 0;
    {
        // The unit's fields are copied under the table lock so that the link I/O below runs
        // without it. linkError is cleared on every exchange and set again only by a failed TCP
        // link.
        std::lock_guard l(m_tableLock);
        model::TController& c = m_table.at(bus, unit);
        c.linkError = false;
        networked = c.networked;
        kind = c.linkKind;
        address = c.ipAddress;
        request.headerByte = c.headerByte;
        // Only networked "A" units advance their datagram counter, once per exchange, and the new
        // value is stored back in the table.
        if (networked && kind == u"A") {
            c.datagramCounter = nextDatagramCounter(c.datagramCounter);
            counter = c.datagramCounter;
        }
    }
    request.unit = unit;
    m_serial[bus].clearInput();

    const ScaledClock clock(m_clock, m_settings.timings.receptionTimeScale);
    auto run = [&](IControllerLink& link) {
        // The wait for bytes is divided by the scale, with at least 1 ms: at scale 4, a 100 ms
        // wait becomes 25 ms and a 2 ms wait becomes 1 ms.
        return runExchange(request, link, clock,
                           [&](int ms) { link.waitReadable(std::max(1, ms / clock.scale())); });
    };
    // An override link gets the same LinkKind that the real link for this unit would have; real
    // ports and sockets are not touched.
    if (IControllerLink* fake = m_linkOverride ? m_linkOverride(bus, unit) : nullptr) {
        request.link = !networked ? LinkKind::Serial : kind == u"C" ? LinkKind::Tcp : LinkKind::Datagram;
        return run(*fake);
    }
    if (networked) {
        if (kind == u"C") {
            request.link = LinkKind::Tcp;
            TcpUnitLink link(m_tcp, m_tcp.connectUnit(address));
            out = run(link);
            // A TCP failure sets the unit's linkError, which stays until its next exchange.
            if (link.failed()) {
                std::lock_guard l(m_tableLock);
                m_table.at(bus, unit).linkError = true;
            }
            return out;
        }
        if (kind == u"A") {
            request.link = LinkKind::Datagram;
            DatagramUnitLink link(m_udp, address, m_settings.datagramRemotePort, counter, m_settings.masks.datagram);
            return run(link);
        }
        out.result = ExchangeResult::SendFailed;  // a link kind the server has no link for
        return out;
    }
    SerialPort& port = m_serial[bus];
    if (!port.isOpen())
        return out;
    // When the counter asks for a periodic reopen, a failed reopen ends the exchange as NotOpen; a
    // successful one is followed by the reopen pause before the exchange.
    if (m_reopen[bus].beforeExchange()) {
        if (!reopenSerial(bus))
            return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_settings.timings.reopenPauseMs));
    }
    request.link = LinkKind::Serial;
    SerialBusLink link(port);
    return run(link);
}

void TCommSys::handOverPendingCommand(int bus, int unit, const QByteArray& command, const QByteArray& data)
{
    QString address;
    // The address is read under the table lock, which is released before the exchange lock is
    // taken.
    if (model::ControllerTable::valid(bus, unit)) {
        std::lock_guard l(m_tableLock);
        address = m_table.at(bus, unit).ipAddress;
    }
    std::lock_guard x(m_exchangeLock);
    // The new command replaces any earlier pending one and its reply is cleared.
    m_pending = Pending{bus, unit, command, data, address, std::nullopt};
}

std::optional<QByteArray> TCommSys::pendingReply() const
{
    std::lock_guard x(m_exchangeLock);
    // A negative bus means no command is pending. Pumping the pending address's slot sends any
    // frame read through onTcpFrame, which may set the reply.
    if (!m_pending.reply && m_pending.bus >= 0) {
        // A late reply may still be waiting in the socket.
        auto& tcp = const_cast<TcpConnectionPool&>(m_tcp);
        tcp.pump(tcp.slotOf(m_pending.address));
    }
    return m_pending.reply;
}

void TCommSys::onTcpFrame(int slot, const QByteArray& frame)
{
    // Called under the exchange lock. A non-poll reply from the pending
    // command's connection and unit fills the pending reply: echo and status.
    if (m_pending.bus < 0 || frame.size() < 6 || frame.mid(3, 2) == "M0")
        return;
    // The frame must come from the pending command's address, and byte 2 must hold that unit's
    // address byte.
    if (m_tcp.record(slot).address != m_pending.address ||
        static_cast<std::uint8_t>(frame[2]) != model::addressByte(m_pending.unit))
        return;
    // The reply kept is bytes 3 to 5: the two command bytes echoed back and one status byte.
    m_pending.reply = frame.mid(3, 3);
}

void TCommSys::suspendPolling()
{
    std::lock_guard l(m_stateMutex);
    // Suspensions are counted, so each suspend needs its own resume before polling goes on.
    ++m_suspendCount;
}

void TCommSys::resumePolling()
{
    {
        std::lock_guard l(m_stateMutex);
        // A resume with no suspend outstanding leaves the count at zero.
        if (m_suspendCount > 0)
            --m_suspendCount;
    }
    m_wake.notify_all();
}

bool TCommSys::pollingSuspended() const
{
    std::lock_guard l(m_stateMutex);
    return m_suspendCount > 0;
}

// Returns false once closing has started, waking early for it. A wait of zero or less only checks
// the flag.
bool TCommSys::sleepFor(int ms)
{
    std::unique_lock l(m_stateMutex);
    if (ms > 0)
        m_wake.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_closing.load(); });
    return !m_closing.load();
}

bool TCommSys::waitWhileSuspended()
{
    std::unique_lock l(m_stateMutex);
    // There is no time-out: the poll thread blocks until every suspend is resumed or shutdown
    // begins.
    m_wake.wait(l, [&] { return m_closing.load() || m_suspendCount == 0; });
    return !m_closing.load();
}

void TCommSys::setResumeSequences(std::map<std::pair<int, int>, std::int32_t> next)
{
    std::lock_guard l(m_tableLock);
    // Each entry is used once: pollPass takes it at the unit's next poll and erases it.
    m_resume = std::move(next);
}

void TCommSys::addTransaction(const QString& code, int bus, int unit)
{
    model::TransInput in;
    in.code = code;
    if (bus >= 0) {
        in.bus = twoDigits(bus);
        in.unit = twoDigits(unit);
    }
    in.workstation = QStringLiteral("Server");
    in.ipAddress = QStringLiteral("127.0.0.1");
    m_builder.add(in);
}

void TCommSys::logThreadException(const char* prefix, const QString& what)
{
    m_errorLog.append(QString::fromLatin1(prefix) + what);
}

int TCommSys::runPass(int bus)
{
    // Holding m_pollLock keeps an outside pass from overlapping the poll thread's own pass on any
    // bus.
    std::lock_guard poll(m_pollLock);
    return pollPass(bus);
}

int TCommSys::pollPass(int bus)
{
    int polled = 0;
    bool downPolled = false;
    // Only serial buses have a kept port to reopen.
    if (bus < SerialBusCount) {
        // A port whose reopen failed is tried again once a pass; its units
        // meanwhile fail their polls, go down and come back once it opens.
        std::lock_guard x(m_exchangeLock);
        if (m_serialKept[bus] && !m_serial[bus].isOpen() && reopenSerial(bus)) {
            m_reopen[bus] = SerialReopenCounter{};
            std::this_thread::sleep_for(std::chrono::milliseconds(m_settings.timings.reopenPauseMs));
        }
    }
    for (int unit = 0; unit < model::UnitsPerBus; ++unit) {
        if (!waitWhileSuspended())
            break;
        bool down;
        int digits;
        std::int32_t asked, maxSequence;
        QByteArray data;
        {
            std::lock_guard l(m_tableLock);
            model::TController& c = m_table.at(bus, unit);
            if (!c.polled)
                continue;
            // After being capped at MaxSkipCount, a skipCount of n makes the unit sit out n passes
            // and be polled on the next.
            if (c.skipCount > model::MaxSkipCount)
                c.skipCount = model::MaxSkipCount;
            if (c.skipCount >= 1) {
                --c.skipCount;
                continue;
            }
            down = c.isDown();
            // At most one down unit is polled per pass. Because a failed down unit's skipCount is
            // set to MaxSkipCount below, other down units get their turns in later passes.
            if (down && downPolled)
                continue;
            if (const auto kept = m_resume.find({bus, unit}); kept != m_resume.end()) {
                // A kept sequence is used only if it lies in 0..maxSequence; the entry is erased
                // either way.
                if (kept->second >= 0 && kept->second <= c.maxSequence)
                    c.nextSequence = kept->second;
                m_resume.erase(kept);
            }
            // An out-of-range sequence restarts at 0.
            if (c.nextSequence < 0 || c.nextSequence > c.maxSequence)
                c.nextSequence = 0;
            digits = model::modelParams(c.model).sequenceDigits;
            asked = c.nextSequence;
            maxSequence = c.maxSequence;
            data = pollData(asked, digits);
        }
        downPolled = downPolled || down;
        ++polled;
        // Only buses 0 and 1 report to the scan callback.
        if (m_scan && bus < 2)
            m_scan(bus, unit, down);

        ExchangeRequest req;
        req.command = "M0";
        req.data = data;
        // A reply to an earlier poll that comes now, however late, does not
        // follow from the number asked: reception waits on for this poll's.
        req.answers = [&](QByteArrayView r) {
            const PollReply p = decodePollReply(r, unit, digits);
            return !p.accepted || followsFromPoll(p, asked, maxSequence);
        };
        ExchangeOutcome out;
        {
            // Suspension is checked again under the exchange lock: a suspend that
            // came while this thread waited for the lock stops the poll here.
            std::lock_guard x(m_exchangeLock);
            if (pollingSuspended())
                continue;  // the unit is polled again after the resume
            out = exchangeLocked(bus, unit, req);
        }
        PollReply reply;
        // Any other outcome leaves the reply default-constructed.
        if (out.result == ExchangeResult::Valid)
            reply = decodePollReply(out.reply, unit, digits);

        {
            std::lock_guard l(m_tableLock);
            model::TController& c = m_table.at(bus, unit);
            // Without a sequence in the reply, the unit's own sequence is kept.
            const std::int32_t next = reply.nextSequence.value_or(c.nextSequence);
            // The journal is used only for an accepted reply that has something to record: events,
            // a unit that was down, or a sequence that moves. An accepted reply with no events
            // from an up unit with an unchanged sequence skips it.
            const bool journaled =
                reply.accepted && m_journal && (!reply.events.empty() || c.isDown() || next != c.nextSequence);
            // A reply cut short by an exception leaves nothing held back for the next one.
            struct Abandon {
                IPollJournal* journal;
                ~Abandon()
                {
                    if (journal)
                        journal->abandonReply();
                }
            } abandon{journaled ? m_journal : nullptr};
            if (journaled)
                m_journal->beginReply();
            if (reply.accepted) {
                for (const ControllerEvent& e : reply.events)
                    m_builder.add(eventTransaction(e, bus, unit));
                // An accepted reply from a down unit records "SL"; the counters are reset just
                // below.
                if (c.isDown())
                    addTransaction(QStringLiteral("SL"), bus, unit);
            }
            if (journaled) {
                // The guard is disarmed before the commit, so abandonReply runs only if adding
                // transactions threw between beginReply and commitReply.
                abandon.journal = nullptr;
                // When the commit fails, the reply is treated as a failure, so the sequence does
                // not advance and the events can be read again. m_onError is called only at the
                // start of a failing streak.
                if (!m_journal->commitReply(bus, unit, next)) {
                    reply.accepted = false;
                    if (!m_journalFailing && m_onError)
                        m_onError(QStringLiteral("the store journal cannot be written; events stay in the units"));
                    m_journalFailing = true;
                } else {
                    m_journalFailing = false;
                }
            }
            if (reply.accepted) {
                c.failureCount = 0;
                c.skipCount = 0;
                c.nextSequence = next;
            } else {
                // Failures count up to DownFailureCount. The failure that reaches it records "SK"
                // once and moves nextSequence to maxSequence; later failures keep the count at
                // that cap.
                if (c.failureCount < model::DownFailureCount) {
                    if (c.failureCount < 0)
                        c.failureCount = 0;
                    if (++c.failureCount == model::DownFailureCount) {
                        addTransaction(QStringLiteral("SK"), bus, unit);
                        c.nextSequence = c.maxSequence;
                    }
                } else {
                    c.failureCount = model::DownFailureCount;
                }
                // A down unit sits out MaxSkipCount passes after every failed poll.
                if (c.failureCount >= model::DownFailureCount)
                    c.skipCount = model::MaxSkipCount;
            }
        }
        if (!sleepFor(m_settings.timings.unitPauseMs))
            break;
    }
    // The pass is counted even when a suspend or a shutdown cut it short.
    ++m_passes.at(bus);
    return polled;
}

void TCommSys::pollThread(int bus)
{
    while (!m_closing.load()) {
        try {
            int polled = 0;
            bool enabled;
            {
                // The pause below is taken outside m_pollLock, so runPass can run while this
                // thread sleeps.
                std::lock_guard poll(m_pollLock);
                enabled = m_enabled.load();
                if (enabled && m_started.load())
                    polled = pollPass(bus);
            }
            if (!enabled)
                sleepFor(m_settings.timings.disabledSleepMs);
            else if (polled == 0)
                sleepFor(m_settings.timings.idlePassMs);
        } catch (const std::exception& e) {
            logThreadException("Poll Thread Exception ! ", QString::fromLocal8Bit(e.what()));
            sleepFor(m_settings.timings.exceptionPauseMs);
        } catch (...) {
            logThreadException("Poll Thread Exception ! ", QStringLiteral("unknown exception"));
            sleepFor(m_settings.timings.exceptionPauseMs);
        }
    }
}

void TCommSys::clockRound(int bus)
{
    // Each unit gets the time read just before its own exchange. Taking the exchange lock per unit
    // lets polls run between units.
    for (int unit = 0; unit < model::UnitsPerBus && !m_closing.load(); ++unit) {
        {
            std::lock_guard l(m_tableLock);
            if (!m_table.at(bus, unit).polled)
                continue;
        }
        ExchangeRequest req;
        req.command = ClockCommand;
        req.data = clockCommandData(m_clock.now());
        // The outcome is ignored.
        exchange(bus, unit, req);
    }
}

void TCommSys::clockThread(int bus)
{
    {
        std::unique_lock l(m_stateMutex);
        // No clock is set until polling has been started at least once.
        m_wake.wait(l, [&] { return m_closing.load() || m_started.load(); });
    }
    while (!m_closing.load()) {
        try {
            // Buses from SerialBusCount up never set clocks. For them the wait predicate below is
            // false until closing, so the thread only wakes every disabledSleepMs.
            if (m_enabled.load() && m_started.load() && bus < SerialBusCount) {
                clockRound(bus);
                // Closing cuts the interval short through sleepFor.
                sleepFor(m_settings.timings.clockIntervalMs);
            } else {
                std::unique_lock l(m_stateMutex);
                m_wake.wait_for(l, std::chrono::milliseconds(m_settings.timings.disabledSleepMs), [&] {
                    return m_closing.load() || (m_enabled.load() && bus < SerialBusCount);
                });
            }
        } catch (const std::exception& e) {
            logThreadException("Refresh Thread Exception ! ", QString::fromLocal8Bit(e.what()));
            sleepFor(m_settings.timings.exceptionPauseMs);
        } catch (...) {
            logThreadException("Refresh Thread Exception ! ", QStringLiteral("unknown exception"));
            sleepFor(m_settings.timings.exceptionPauseMs);
        }
    }
}

}  // namespace gv::proto
