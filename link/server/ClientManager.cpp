/*
 * Keeps the table of client slots and turns each incoming datagram into replies and side work,
 * sending nothing itself. A connect byte gives the source address a slot, "SCC" issues a
 * challenge, and "SCL" answers it, securing the slot under a key derived from the answer. After
 * that, command records go through the catalogue of handlers, and transaction polls are answered
 * from the slot's TransactionRing. Handlers fill a HandleResult whose out, after and background
 * lists the caller sends, runs at once or queues. Slot state is read and changed under m_table,
 * which the *Locked helpers expect their caller to hold.
 */
#include "link/server/ClientManager.h"

#include "common/Clock.h"
#include "common/model/CodePageText.h"
#include "controllers/CommandPort.h"
#include "controllers/CommandTable.h"
#include "link/proto/Datagram.h"
#include "link/proto/Handshake.h"
#include "link/server/CommandRecord.h"

#include <QRandomGenerator>

#include <algorithm>

namespace gv::link {

namespace {

// Record fields are fixed-width, so the padding is trimmed before the code-page conversion.
QString text(QByteArrayView bytes)
{
    return model::fromCodePage(trimmed(bytes));
}

QByteArray bytes(const QString& s)
{
    return model::toCodePage(s);
}

QString stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

}  // namespace

ClientManager::ClientManager(ClientManagerSettings settings, EventSink events, ISystemUsers& users,
                             IServerServices& services, IRebuildRequests& rebuild, proto::ICommandPort* port,
                             const IClock& clock, std::function<int(int)> random)
    : m_settings(std::move(settings)), m_events(std::move(events)), m_users(users), m_services(services),
      m_rebuild(rebuild), m_port(port), m_clock(clock), m_random(std::move(random))
{
    // The default random source gives a uniform integer from 0 to n inclusive, hence n + 1 as
    // bounded's exclusive limit.
    if (!m_random)
        m_random = [](int n) { return int(QRandomGenerator::global()->bounded(n + 1)); };
    // Locked even in the constructor, since resetLocked expects m_table held.
    std::lock_guard lock(m_table);
    for (CommandQueue& q : m_queues)
        q.setCapacity(m_settings.commandQueueCapacity);
    for (int s = 1; s <= SlotCount; ++s) {
        // Each slot starts free, with a fresh handshake value and key and no S1 event.
        resetLocked(s, false);
        m_rings[std::size_t(s - 1)].clear();
    }
}

const std::array<ClientManager::CommandRow, 23>& ClientManager::catalogue()
{
    // Each row holds the three-letter record code, its handler, and whether a logged-on user is
    // required before the handler runs; codes not in the list are ignored by
    // handleCommandDatagram.
    static const std::array<CommandRow, 23> rows{{
        {"SLS", &ClientManager::cmdLogOn, false},
        {"SLO", &ClientManager::cmdLogOff, false},
        {"SAK", &ClientManager::cmdAlarmAck, false},
        {"SWP", &ClientManager::cmdWrongPassword, false},
        {"SCD", &ClientManager::cmdDataChanged, true},
        {"SCM", &ClientManager::cmdDuplicateCheck, true},
        {"SPT", &ClientManager::cmdPopulate, true},
        {"SQ1", &ClientManager::cmdClock, false},
        {"SMD", &ClientManager::cmdQueue, true},
        {"SRC", &ClientManager::cmdReloadControllers, true},
        {"SRD", &ClientManager::cmdReloadDoors, true},
        {"SOS", &ClientManager::cmdSuspend, true},
        {"SOE", &ClientManager::cmdResume, true},
        {"SSC", &ClientManager::cmdControllerStatus, false},
        {"SSD", &ClientManager::cmdDoorStatus, false},
        {"SLC", &ClientManager::cmdCardLookup, false},
        {"SCH", &ClientManager::cmdCardChanged, true},
        {"STR", &ClientManager::cmdTest, false},
        {"SCT", &ClientManager::cmdFileExists, false},
        {"SR1", &ClientManager::cmdDailyRebuild, true},
        {"SR2", &ClientManager::cmdMonthlyRebuild, true},
        {"SR3", &ClientManager::cmdDailyPending, true},
        {"SR4", &ClientManager::cmdMonthlyPending, true},
    }};
    return rows;
}

// --- slot table -----------------------------------------------------------

void ClientManager::endSuspension(int slot)
{
    TClientRec& r = rec(slot);
    // Only a suspending slot resumes polling, so ending a suspension twice resumes once.
    if (!r.suspending)
        return;
    r.suspending = false;
    r.suspendedSince = {};
    if (m_port)
        m_port->resumePolling();
}

void ClientManager::resetLocked(int slot, bool report)
{
    TClientRec& r = rec(slot);
    endSuspension(slot);
    // S1 is raised only when report is set and the slot had an address.
    if (report && r.ipAddress != QLatin1String(NoAddress))
        event(QStringLiteral("S1"), {}, r.ipAddress);
    const QDateTime now = m_clock.now();
    // The whole record is replaced, dropping user, session, security and sequence state. Both
    // times restart at now, the time-out at logOutTime, and a new handshake value (0 to 999999)
    // and key (0 to 255) are drawn.
    r = TClientRec{};
    r.connectedSince = now;
    r.loggedOnSince = now;
    r.timeOut = m_settings.logOutTime;
    r.handshakeValue = m_random(999999);
    r.key = std::uint8_t(m_random(255));
    // Commands still queued for the slot are thrown away with it.
    m_queues[std::size_t(slot - 1)].clear();
}

void ClientManager::resetSlot(int slot, bool report)
{
    // Slot numbers outside 1..SlotCount are ignored.
    if (slot < 1 || slot > SlotCount)
        return;
    std::lock_guard lock(m_table);
    resetLocked(slot, report);
}

std::optional<int> ClientManager::allocate(const QString& address, const QString& local)
{
    std::lock_guard lock(m_table);
    // An address holds at most one slot: a repeated connect byte starts its
    // slot afresh (no new "S0").
    if (const auto held = findLocked(address)) {
        // resetLocked replaced the record, so the slot is marked in use again with this address
        // and the local address of the latest connect.
        resetLocked(*held, false);
        TClientRec& r = rec(*held);
        r.inUse = true;
        r.ipAddress = address;
        r.serverAddress = local;
        r.unsecuredSince = r.connectedSince;
        return held;
    }
    // Otherwise the lowest free slot is taken; with every slot in use the connect gets none and
    // nullopt is returned.
    for (int s = 1; s <= SlotCount; ++s) {
        if (rec(s).inUse)
            continue;
        // Records that some client has been given a slot.
        m_anyClient = true;
        resetLocked(s, false);
        rec(s).inUse = true;
        rec(s).ipAddress = address;
        rec(s).serverAddress = local;
        rec(s).connectedSince = m_clock.now();
        rec(s).unsecuredSince = rec(s).connectedSince;
        event(QStringLiteral("S0"), {}, address);
        return s;
    }
    return std::nullopt;
}

std::optional<int> ClientManager::findLocked(const QString& address) const
{
    for (int s = SlotCount; s >= 1; --s)
        if (rec(s).inUse && rec(s).ipAddress == address)
            return s;
    return std::nullopt;
}

std::optional<int> ClientManager::findSlot(const QString& address) const
{
    std::lock_guard lock(m_table);
    return findLocked(address);
}

TClientRec ClientManager::slot(int slot) const
{
    std::lock_guard lock(m_table);
    return rec(slot);
}

std::size_t ClientManager::queued(int slot) const
{
    // No m_table lock is taken here; slot must be 1..SlotCount, or at() throws std::out_of_range.
    return m_queues.at(std::size_t(slot - 1)).size();
}

SlotIdentity ClientManager::identity(int slot) const
{
    std::lock_guard lock(m_table);
    const TClientRec& r = rec(slot);
    return {r.userName, r.workstation, r.ipAddress};
}

bool ClientManager::takeCommand(int slot, QByteArray& record)
{
    return m_queues.at(std::size_t(slot - 1)).take(record);
}

void ClientManager::setAccepting(bool accept)
{
    m_accepting = accept;
}

bool ClientManager::anyUserLoggedOn() const
{
    std::lock_guard lock(m_table);
    // A slot counts as logged on when its user name is not blank.
    for (const TClientRec& r : m_slots)
        if (!r.userName.trimmed().isEmpty())
            return true;
    return false;
}

std::optional<QString> ClientManager::addressInUse(int slot) const
{
    std::lock_guard lock(m_table);
    if (slot < 1 || slot > SlotCount || !rec(slot).inUse)
        return std::nullopt;
    return rec(slot).ipAddress;
}

std::optional<QString> ClientManager::addressHeld(int slot) const
{
    std::lock_guard lock(m_table);
    // Held means any address other than NoAddress, whether the slot is in use or not.
    if (slot < 1 || slot > SlotCount || rec(slot).ipAddress == QLatin1String(NoAddress))
        return std::nullopt;
    return rec(slot).ipAddress;
}

QString ClientManager::serverAddress(int slot) const
{
    std::lock_guard lock(m_table);
    if (slot < 1 || slot > SlotCount)
        return {};
    return rec(slot).serverAddress;
}

// --- timer and grid ---------------------------------------------------------

void ClientManager::tick()
{
    std::vector<QString> lines;
    {
        std::lock_guard lock(m_table);
        const QDateTime now = m_clock.now();
        // Failure entries past their lock period are pruned every tick, so the tables shrink
        // without new failures arriving.
        forgetOldFailures(m_addressFailures, now);
        forgetOldFailures(m_userFailures, now);
        for (int s = 1; s <= SlotCount; ++s) {
            TClientRec& r = rec(s);
            // timeOut counts down once per tick and frees the slot when it reaches zero; a slot at
            // 0 is not timed out, and each valid poll sets it back to logOutTime.
            if (r.timeOut > 0 && --r.timeOut == 0)
                resetLocked(s, true);
            // A slot taken but not secured soon is freed, so that connect
            // bytes alone cannot hold the slots.
            else if (r.inUse && !r.secured && m_settings.secureWithin > 0
                     && r.unsecuredSince.secsTo(now) >= m_settings.secureWithin)
                resetLocked(s, true);
            // A suspension that outlives suspendLimit seconds is ended, which resumes polling, and
            // logged; the lines are only collected here and are written after m_table is released.
            if (r.suspending && m_settings.suspendLimit > 0
                && r.suspendedSince.secsTo(now) >= m_settings.suspendLimit) {
                lines.push_back(QStringLiteral("Poll suspension of client %1 (%2, %3) ended after %4 s without SOE")
                                    .arg(s)
                                    .arg(r.ipAddress, r.userName.isEmpty() ? QStringLiteral("-") : r.userName)
                                    .arg(r.suspendedSince.secsTo(now)));
                endSuspension(s);
            }
        }
    }
    // The log callback is copied under m_notifierLock and called with no lock held.
    std::function<void(const QString&)> log;
    {
        std::lock_guard lock(m_notifierLock);
        log = m_errorLog;
    }
    if (log)
        for (const QString& line : lines)
            log(line);
}

GridRows ClientManager::grid() const
{
    std::lock_guard lock(m_table);
    // A free slot shows only its number; its other columns stay empty.
    GridRows rows{};
    for (int s = 1; s <= SlotCount; ++s) {
        const TClientRec& r = rec(s);
        GridRow& row = rows[std::size_t(s - 1)];
        row[0] = QString::number(s);
        if (!r.inUse)
            continue;
        row[1] = r.userName;
        row[2] = r.workstation;
        row[3] = r.ipAddress;
        row[4] = stamp(r.connectedSince);
        // The log-on time appears only while the slot has a user.
        row[5] = r.userName.trimmed().isEmpty() ? QString() : stamp(r.loggedOnSince);
        row[6] = QString::number(r.timeOut);
        row[7] = r.secured ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    return rows;
}

// --- rings --------------------------------------------------------------------

void ClientManager::publish(const QString& clientText)
{
    // The text is converted to the code page once, and every slot's ring gets the same bytes.
    const QByteArray t = bytes(clientText);
    for (TransactionRing& ring : m_rings)
        ring.publish(t);
}

TransactionRing::Next ClientManager::nextTransaction(int slot, int index)
{
    return m_rings.at(std::size_t(slot - 1)).next(index);
}

// --- datagrams -------------------------------------------------------------------

void ClientManager::event(const QString& code, const QString& card, const QString& ip, const QString& workstation,
                          const QString& detail, const QString& bus, const QString& unit)
{
    // Without a sink every event is dropped.
    if (!m_events)
        return;
    model::TransInput in;
    const QDateTime now = m_clock.now();
    in.code = code;
    in.date = now.toString(QStringLiteral("yyyy/MM/dd"));
    in.time = now.toString(QStringLiteral("hh:mm:ss"));
    in.card = card;
    in.detail = detail;
    in.bus = bus;
    in.unit = unit;
    in.workstation = workstation;
    in.ipAddress = ip;
    m_events(in);
}

// Accepts a sequence number only if it lies strictly ahead of the last one by at most half the
// range, counted modulo SequenceMax + 1. Repeats and old records are refused while wrap-around
// still passes. For example, if SequenceMax were 9999, with last 9998 and seq 2: ahead = (2 - 9998
// + 10000) % 10000 = 4, accepted; seq 9998 again gives 0, refused.
bool ClientManager::acceptSequence(int& last, QByteArrayView sequence) const
{
    if (!allDigits(sequence))
        return false;
    const int seq = QByteArray(sequence.data(), sequence.size()).toInt();
    if (seq > SequenceMax)
        return false;
    // A negative last means no sequence since the challenge, so the first number is taken as it
    // is.
    if (last >= 0) {
        const int ahead = (seq - last + SequenceMax + 1) % (SequenceMax + 1);
        if (ahead == 0 || ahead > (SequenceMax + 1) / 2)
            return false;
    }
    last = seq;
    return true;
}

void ClientManager::reply(Request& r, const QByteArray& data, HandleResult& out)
{
    // Echoes the request's code and sequence with the slot's current handshake, user, workstation
    // and key, sealed when the slot has an active session, and addresses the reply to the
    // request's source.
    const TClientRec& s = rec(r.slot);
    LinkRecord rep;
    rep.code = r.record.code;
    rep.data = data;
    rep.slot = char('0' + r.slot);
    rep.handshake = handshakeText(s.handshakeValue);
    rep.user = bytes(s.userName);
    rep.ip = bytes(r.source);
    rep.workstation = bytes(s.workstation);
    rep.sequence = r.record.sequence;
    out.out.push_back(
        {LinkKind::Command, r.source, sealed(r.slot, LinkChannel::Command, encodeRecord(rep, s.key, Sender::Server)), {}});
}

void ClientManager::countForged(int slot, HandleResult& out)
{
    if (m_settings.forgedLimit <= 0)
        return;
    TClientRec& r = rec(slot);
    const std::int64_t now = m_clock.tickMs();
    // Forged records are counted per slot in one-second windows. With forgedLimit 5, five bad
    // records within 1000 ms drop the client; four followed by a second's pause start the count
    // again.
    if (r.forged == 0 || now - r.forgedSinceMs >= 1000) {
        r.forged = 0;
        r.forgedSinceMs = now;
    }
    if (++r.forged < m_settings.forgedLimit)
        return;
    event(QStringLiteral("S2"), {}, r.ipAddress, r.workstation);
    // The dropped byte goes out from the slot's server address; it is built before resetLocked
    // replaces the record.
    out.out.push_back({LinkKind::Command, r.ipAddress, QByteArray(1, DroppedByte), r.serverAddress});
    resetLocked(slot, true);
}

std::optional<QByteArray> ClientManager::openRecord(int slot, LinkChannel channel, QByteArrayView datagram)
{
    QByteArray body;
    if (rec(slot).session.open(channel, datagram, &body) != LinkSession::Verdict::Ok)
        return std::nullopt;
    return body;
}

QByteArray ClientManager::sealed(int slot, LinkChannel channel, QByteArray record)
{
    LinkSession& session = rec(slot).session;
    // Without an active session, as in plain mode, the record goes out unchanged.
    return session.active() ? session.seal(channel, record) : record;
}

HandleResult ClientManager::handleCommandDatagram(QByteArrayView datagram, const QString& source, const QString& local)
{
    HandleResult out;
    // A source that is not allowed gets no reply at all.
    if (!isAllowed(m_settings.allowed, source))
        return out;
    const DatagramKind kind = classifyDatagram(datagram);
    if (kind == DatagramKind::Connect) {
        // The connect byte is answered even when no slot was free.
        allocate(source, local);
        out.out.push_back({LinkKind::Command, source, QByteArray(ConnectedText), {}});
        return out;
    }
    if (kind == DatagramKind::Disconnect) {
        {
            std::lock_guard lock(m_table);
            if (const auto s = findLocked(source))
                resetLocked(*s, true);
        }
        // A disconnect frees the sender's slot with S1 and is answered with the same text as a
        // connect.
        out.out.push_back({LinkKind::Command, source, QByteArray(ConnectedText), {}});
        return out;
    }
    if (kind != DatagramKind::Record)
        return out;
    // "SCC" is plain in both modes; in the authenticated mode every other
    // record carries the trailer.
    const bool authenticated = !m_settings.linkKey.isEmpty();
    // "SCC" is recognised by its plain length and code before the authenticated length check, so a
    // client can start in either mode.
    if (datagram.size() == RecordLength && datagram.first(CodeWidth) == "SCC") {
        std::lock_guard lock(m_table);
        const Decoded d = decodeRecord(datagram, std::nullopt, UnsecuredSlot, {});
        onConnectionRequest(d.record, source, out);
        return out;
    }
    // In authenticated mode a record of the plain length is dropped here, and the other way round.
    if (datagram.size() != (authenticated ? AuthRecordLength : RecordLength))
        return out;

    std::lock_guard lock(m_table);
    // "SCL" goes to onHandshake before the slot lookup and before any MAC check.
    if (datagram.first(CodeWidth) == "SCL") {
        onHandshake(datagram, source, out);
        return out;
    }
    const auto slot = findLocked(source);
    if (!slot)
        return out;
    TClientRec& s = rec(*slot);
    QByteArray body;
    // An authenticated record is opened first, and its body replaces the datagram for decoding.
    if (authenticated) {
        const auto opened = openRecord(*slot, LinkChannel::Command, datagram);
        if (!opened) {
            countForged(*slot, out);
            return out;
        }
        body = *opened;
        datagram = body;
    }
    // decodeRecord checks the record against the slot's key, digit and handshake text; any
    // mismatch counts as forged.
    const Decoded d = decodeRecord(datagram, s.key, char('0' + *slot), handshakeText(s.handshakeValue));
    if (d.result != MatchResult::Match) {
        countForged(*slot, out);
        return out;
    }
    // A record from an unsecured slot or without a workstation is ignored and not counted as
    // forged.
    if (!s.secured || trimmed(d.record.workstation).isEmpty())
        return out;
    const auto& rows = catalogue();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const CommandRow& c) { return d.record.code == c.code; });
    if (row == rows.end())
        return out;
    // The sequence check comes after the catalogue lookup, so an unknown code never moves
    // lastCommandSequence.
    if (!acceptSequence(s.lastCommandSequence, d.record.sequence)) {
        countForged(*slot, out);
        return out;
    }
    if (row->needsUser && s.userName.trimmed().isEmpty())
        return out;
    // The handler runs through the member pointer with m_table still held.
    Request r{*slot, d.record, source};
    (this->*(row->handler))(r, out);
    return out;
}

void ClientManager::onConnectionRequest(const LinkRecord& request, const QString& source, HandleResult& out)
{
    // "SCC" is answered only for an address that already holds a slot from a connect byte.
    const auto slot = findLocked(source);
    if (!slot)
        return;
    // While connections are not accepted, the attempt becomes an Sd event and gets no answer.
    if (!m_accepting) {
        event(QStringLiteral("Sd"), {}, source);
        return;
    }
    TClientRec& s = rec(*slot);
    LinkRecord rep = request;
    rep.slot = char('0' + *slot);
    rep.ip = bytes(source);
    std::optional<QByteArray> clientNonce;
    if (!m_settings.linkKey.isEmpty()) {
        clientNonce = parseNonceField(request.data);
        if (!clientNonce) {
            // A client without the installation's key: told so, the slot left as it is.
            rep.data = LinkKeyRequiredText;
            out.out.push_back({LinkKind::Command, source, encodeRecord(rep, GreetingKey, Sender::Server), {}});
            event(QStringLiteral("S2"), {}, source);
            return;
        }
    }
    // A new challenge leaves the slot unsecured until its "SCL" answer, and both sequence counters
    // restart so that the client's first numbers pass.
    const int challenge = drawChallenge(m_random);
    s.handshakeValue = challenge;
    // unsecuredSince restarts only for a slot that was secured, so repeating "SCC" does not put
    // off the secureWithin limit.
    if (s.secured)
        s.unsecuredSince = m_clock.now();
    s.secured = false;
    s.challenged = true;
    s.lastCommandSequence = -1;
    s.lastPollSequence = -1;
    // Nothing about the server before a log-on: the rest of the data stays
    // blank, but for the server's nonce in the authenticated mode.
    rep.data = handshakeText(challenge);
    // Any earlier session is discarded; in authenticated mode a new one is built from both nonces
    // and the challenge text.
    s.session = {};
    if (clientNonce) {
        const QByteArray serverNonce = makeNonce();
        s.session = LinkSession(m_settings.linkKey, *clientNonce, serverNonce, handshakeText(challenge),
                                LinkSession::Side::Server);
        rep.data += nonceField(serverNonce);
    }
    // The greeting is encoded with GreetingKey because the slot key is not derived yet.
    out.out.push_back({LinkKind::Command, source, encodeRecord(rep, GreetingKey, Sender::Server), {}});
}

void ClientManager::onHandshake(QByteArrayView datagram, const QString& source, HandleResult& out)
{
    const auto slot = findLocked(source);
    if (!slot)
        return;
    if (!m_accepting) {
        event(QStringLiteral("Sd"), {}, source);
        return;
    }
    TClientRec& s = rec(*slot);
    // Only the first "SCL" after a challenge counts; a repeated one would
    // otherwise change the key under a secured client.
    if (!s.challenged)
        return;
    s.challenged = false;
    // The expected answer becomes the handshake value and yields the slot key, used for this
    // record and every later one.
    const int expected = answerOf(s.handshakeValue);
    s.handshakeValue = expected;
    s.key = slotKeyOf(expected);
    // In the authenticated mode a record that fails its MAC is an answer
    // from a client without the right key: it fails like a wrong answer.
    QByteArray body = datagram.toByteArray();
    if (!m_settings.linkKey.isEmpty())
        body = openRecord(*slot, LinkChannel::Command, datagram).value_or(QByteArray());
    const Decoded d = decodeRecord(body, s.key, char('0' + *slot), handshakeText(expected));
    s.userName.clear();
    s.workstation = text(d.record.workstation).left(WorkstationWidth);
    Request r{*slot, d.record, source};
    // The slot is secured only if the data starts with the expected answer and a workstation is
    // given; this record's sequence becomes the baseline for later commands, or -1 if it is not
    // all digits.
    if (d.record.data.left(HandshakeWidth) == handshakeText(expected) && !s.workstation.isEmpty()) {
        s.secured = true;
        s.lastCommandSequence = allDigits(d.record.sequence) ? d.record.sequence.toInt() : -1;
        reply(r, "1", out);
    } else {
        reply(r, "0", out);
        event(QStringLiteral("S2"), {}, source);
    }
}

HandleResult ClientManager::handleTransactionDatagram(QByteArrayView datagram, const QString& source)
{
    HandleResult out;
    const bool authenticated = !m_settings.linkKey.isEmpty();
    if (!isAllowed(m_settings.allowed, source) || classifyDatagram(datagram) != DatagramKind::Record
        || datagram.size() != (authenticated ? AuthRecordLength : RecordLength))
        return out;
    // Polls are "SG" followed by a slot digit from 1 to 3, and the slot is taken from the record
    // rather than from the source address.
    if (datagram[0] != 'S' || datagram[1] != 'G' || datagram[2] < '1' || datagram[2] > '3')
        return out;
    const int slot = datagram[2] - '0';
    std::lock_guard lock(m_table);
    TClientRec& s = rec(slot);
    // The slot must be in use by this very address.
    if (!s.inUse || s.ipAddress != source) {
        // A poll for a free slot from an address that holds none: a client
        // of an earlier run of this server, or one whose slot timed out.
        // Told it was dropped, it ends instead of polling on unanswered.
        if (!s.inUse && !findLocked(source))
            out.out.push_back({LinkKind::Command, source, QByteArray(1, DroppedByte), {}});
        return out;
    }
    QByteArray body;
    if (authenticated) {
        const auto opened = openRecord(slot, LinkChannel::Transaction, datagram);
        if (!opened) {
            countForged(slot, out);
            return out;
        }
        body = *opened;
        datagram = body;
    }
    const Decoded d = decodeRecord(datagram, s.key, char('0' + slot), handshakeText(s.handshakeValue));
    if (d.result != MatchResult::Match) {
        countForged(slot, out);
        return out;
    }
    if (!s.secured || trimmed(d.record.workstation).isEmpty())
        return out;
    // The first PollReplyIndexWidth bytes carry the client's last ring index.
    const QByteArray index = d.record.data.left(PollReplyIndexWidth);
    if (!allDigits(index))
        return out;
    if (!acceptSequence(s.lastPollSequence, d.record.sequence)) {
        countForged(slot, out);
        return out;
    }
    const TransactionRing::Next next = m_rings[std::size_t(slot - 1)].next(index.toInt());
    // A valid poll resets the slot's time-out, which keeps a polling client alive.
    s.timeOut = m_settings.logOutTime;
    LinkRecord rep;
    rep.code = "SGT";
    // The reply data is the next index zero-padded to the field width, followed by that
    // transaction's text; rightJustified cuts an index wider than the field.
    rep.data = QByteArray::number(next.index).rightJustified(PollReplyIndexWidth, '0', true) + next.text;
    rep.slot = char('0' + slot);
    rep.handshake = handshakeText(s.handshakeValue);
    rep.user = bytes(s.userName);
    rep.ip = bytes(source);
    rep.workstation = bytes(s.workstation);
    rep.sequence = d.record.sequence;
    out.out.push_back(
        {LinkKind::Transaction, source, sealed(slot, LinkChannel::Transaction, encodeRecord(rep, s.key, Sender::Server)), {}});
    return out;
}

// --- the command catalogue ------------------------------------------------------

ClientManager::Failures& ClientManager::failuresOf(std::map<QString, Failures>& table, const QString& key,
                                                   const QDateTime& now)
{
    // A guesser with many ids or addresses cannot grow the tables without bound.
    constexpr std::size_t MaxKept = 4096;
    // A new key in a full table first prunes expired entries and then, if the table is still full,
    // evicts the lowest-sorted key.
    if (table.size() >= MaxKept && !table.count(key)) {
        forgetOldFailures(table, now);
        if (table.size() >= MaxKept)
            table.erase(table.begin());
    }
    Failures& f = table[key];
    // An entry whose last failure is at least logOnLockSeconds old, and which is not locked,
    // starts over.
    if (f.count > 0 && f.last.secsTo(now) >= m_settings.logOnLockSeconds && !(f.lockedUntil > now))
        f = Failures{};
    return f;
}

int ClientManager::failureDelayMs(int count) const
{
    if (count <= 0)
        return 0;
    // The delay doubles per failure from 250 ms, capped at logOnMaxDelayMs: count 1 gives 250, 2
    // gives 500, 4 gives 2000. The doublings stop at 16, so the shift stays within int.
    const int doublings = std::min(count - 1, 16);
    return std::min(m_settings.logOnMaxDelayMs, 250 << doublings);
}

void ClientManager::forgetOldFailures(std::map<QString, Failures>& table, const QDateTime& now)
{
    for (auto it = table.begin(); it != table.end();) {
        const Failures& f = it->second;
        // Entries with no failures are dropped, as are entries that have expired and are not
        // locked.
        if (f.count == 0 || (f.last.secsTo(now) >= m_settings.logOnLockSeconds && !(f.lockedUntil > now)))
            it = table.erase(it);
        else
            ++it;
    }
}

void ClientManager::cmdLogOn(Request& r, HandleResult& out)
{
    TClientRec& s = rec(r.slot);
    // The data holds an 8-byte user id and then a 16-byte password, both padded.
    const QString userId = text(r.record.data.left(8));
    const QString password = text(r.record.data.mid(8, 16));
    const QDateTime now = m_clock.now();
    const QString wrong = QStringLiteral("Wrong Password!");
    Failures& byAddress = failuresOf(m_addressFailures, r.source, now);
    if (byAddress.lockedUntil > now) {
        // Locked out: no check, no event, the longest delay.
        reply(r, bytes(wrong), out);
        out.out.back().delayMs = m_settings.logOnMaxDelayMs;
        return;
    }
    QString result;
    QString code;
    const std::optional<SystemUser> user = m_users.find(userId);
    if (!user) {
        // The same answer as a wrong password, so that ids cannot be listed.
        result = wrong;
        code = QStringLiteral("S6");
    } else if (user->userId != userId || !m_users.passwordMatches(*user, password)) {
        result = wrong;
        code = QStringLiteral("S5");
    } else {
        result = QStringLiteral("Connected");
        code = QStringLiteral("SG");
    }
    // A user already in any slot, this one included, turns the answer into S4 even over S5 or S6,
    // so such attempts are not counted as failures.
    for (const TClientRec& other : m_slots) {
        if (!userId.isEmpty() && other.userName.trimmed() == userId) {
            result = QStringLiteral("Already Logged On!");
            code = QStringLiteral("S4");
        }
    }
    // Failures by user are kept under the upper-cased id, so every case variant shares one count.
    const QString userKey = userId.toUpper();
    if (code == QLatin1String("SG")) {
        // The user name is kept to 12 characters.
        s.userName = userId.left(12);
        s.loggedOnSince = now;
        m_addressFailures.erase(r.source);
        m_userFailures.erase(userKey);
    }
    if (code == QLatin1String("S5") || code == QLatin1String("S6")) {
        Failures& byUser = failuresOf(m_userFailures, userKey, now);
        // One event per burst of failures from an address; the rest only slow down.
        if (byAddress.count == 0)
            event(code, userId, r.source, s.workstation);
        ++byAddress.count;
        ++byUser.count;
        byAddress.last = now;
        byUser.last = now;
        // Reaching logOnLockAfter failures locks the address for logOnLockSeconds, and later
        // attempts get the locked-out answer.
        if (byAddress.count >= m_settings.logOnLockAfter)
            byAddress.lockedUntil = now.addSecs(m_settings.logOnLockSeconds);
        reply(r, bytes(result), out);
        // The delay follows the larger of the two counts, so spreading guesses over addresses or
        // over users does not avoid it; an address count of 1 and a user count of 3 give 1000 ms.
        out.out.back().delayMs = failureDelayMs(std::max(byAddress.count, byUser.count));
        return;
    }
    // Success and S4 are answered at once, each with its event.
    event(code, userId, r.source, s.workstation);
    reply(r, bytes(result), out);
}

void ClientManager::cmdLogOff(Request& r, HandleResult& out)
{
    TClientRec& s = rec(r.slot);
    endSuspension(r.slot);
    const QString former = s.userName;
    s.userName.clear();
    // loggedOnSince restarts at log-off; grid() shows it only while a user is set.
    s.loggedOnSince = m_clock.now();
    reply(r, ConnectedText, out);
    event(QStringLiteral("SH"), former, r.source, s.workstation);
}

void ClientManager::cmdAlarmAck(Request& r, HandleResult& out)
{
    reply(r, "1", out);
    event(QStringLiteral("ST"), rec(r.slot).userName, r.source, rec(r.slot).workstation);
}

void ClientManager::cmdWrongPassword(Request& r, HandleResult& out)
{
    reply(r, "1", out);
    event(QStringLiteral("S5"), rec(r.slot).userName, r.source, rec(r.slot).workstation);
}

void ClientManager::cmdDataChanged(Request& r, HandleResult&)
{
    QByteArray data = r.record.data;
    while (!data.isEmpty() && data.back() == ' ')
        data.chop(1);
    // The card field is the user name padded or cut to 12 characters, followed by the data without
    // trailing spaces.
    const QString card = rec(r.slot).userName.leftJustified(12, QLatin1Char(' '), true) + model::fromCodePage(data);
    event(QStringLiteral("S3"), card, r.source, rec(r.slot).workstation);
}

void ClientManager::cmdDuplicateCheck(Request&, HandleResult& out)
{
    // Queued on the after list, so it runs on the receive thread once the replies are sent.
    out.after.push_back([this] { m_services.duplicateCardCheck(); });
}

void ClientManager::cmdPopulate(Request& r, HandleResult& out)
{
    // The data holds the from date in bytes 0 to 7 and the to date in bytes 10 to 17, each as
    // yyyyMMdd.
    const QString from = model::fromCodePage(r.record.data.left(8));
    const QString to = model::fromCodePage(r.record.data.mid(10, 8));
    const QDate first = QDate::fromString(from, QStringLiteral("yyyyMMdd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyyMMdd"));
    // Real dates, in order, starting no later than today (the days after
    // today are left out by the populate itself).
    if (!allDigits(r.record.data.left(8)) || !allDigits(r.record.data.mid(10, 8)) || !first.isValid()
        || !last.isValid() || first > last || first > m_clock.now().date()) {
        reply(r, "0", out);
        return;
    }
    // A valid request gets no reply; the populate runs as background work, and the report-ready
    // notice follows when it ends.
    out.background.push_back([this, from, to] {
        m_services.populateLogTable(from, to);
        populateDone();
    });
}

void ClientManager::populateDone()
{
    // Report-ready is announced only while someone is logged on.
    if (!anyUserLoggedOn())
        return;
    std::function<void()> notify;
    {
        std::lock_guard lock(m_notifierLock);
        // The notifier is copied under m_notifierLock and called without the lock.
        notify = m_reportReady;
    }
    if (notify)
        notify();
}

void ClientManager::setReportReadyNotifier(std::function<void()> f)
{
    std::lock_guard lock(m_notifierLock);
    m_reportReady = std::move(f);
}

void ClientManager::setErrorLog(std::function<void(const QString&)> f)
{
    std::lock_guard lock(m_notifierLock);
    m_errorLog = std::move(f);
}

void ClientManager::cmdClock(Request& r, HandleResult& out)
{
    reply(r, bytes(m_clock.now().toString(QStringLiteral("yyyyMMddhhmmss"))), out);
}

void ClientManager::cmdQueue(Request& r, HandleResult& out)
{
    QByteArray data = r.record.data;
    while (!data.isEmpty() && data.back() == ' ')
        data.chop(1);
    // push fails when the queue, sized by commandQueueCapacity, is full.
    if (m_queues[std::size_t(r.slot - 1)].push(data)) {
        reply(r, "1", out);
        return;
    }
    // A full queue refuses the command whole; every client sees it failed.
    reply(r, "0", out);
    // A refused command that parses and is found in the command table is logged as an E event
    // carrying its letter, detail, user, and two-digit bus and unit.
    const auto c = parseCommandRecord(data.leftJustified(CommandRecordLength, ' '));
    if (!c)
        return;
    if (const proto::CommandEntry* entry = proto::findCommand(c->command, c->data)) {
        const TClientRec& s = rec(r.slot);
        event(QStringLiteral("E") + QChar::fromLatin1(entry->letter), proto::commandDetail(*entry, c->data),
              s.ipAddress, s.workstation, s.userName, QString::asprintf("%02d", c->bus),
              QString::asprintf("%02d", c->unit));
    }
}

void ClientManager::cmdReloadControllers(Request&, HandleResult& out)
{
    out.after.push_back([this] { m_services.reloadControllers(); });
}

void ClientManager::cmdReloadDoors(Request&, HandleResult& out)
{
    out.after.push_back([this] { m_services.reloadDoors(); });
}

void ClientManager::cmdSuspend(Request& r, HandleResult&)
{
    // One suspension per slot: a repeated "SOS" keeps the one it has.
    TClientRec& s = rec(r.slot);
    if (s.suspending)
        return;
    s.suspending = true;
    s.suspendedSince = m_clock.now();
    // Polling stays suspended until SOE, log-off, a slot reset, or the tick's suspendLimit ends
    // it.
    if (m_port)
        m_port->suspendPolling();
}

void ClientManager::cmdResume(Request& r, HandleResult&)
{
    endSuspension(r.slot);
}

void ClientManager::cmdControllerStatus(Request& r, HandleResult& out)
{
    reply(r, bytes(m_services.controllerStatus()), out);
}

void ClientManager::cmdDoorStatus(Request& r, HandleResult& out)
{
    // The door is a digit from 0 to 9 in the first data byte; anything else gets no reply.
    const char c = r.record.data.at(0);
    if (c < '0' || c > '9')
        return;
    // The status text is cut to DataWidth to fit the record.
    reply(r, bytes(m_services.doorStatus(c - '0').left(DataWidth)), out);
}

void ClientManager::cmdCardLookup(Request& r, HandleResult& out)
{
    const QByteArray card = r.record.data.left(6);
    // A found card is echoed after "1"; a missing card gives just "0".
    reply(r, m_services.cardExists(model::fromCodePage(card)) ? "1" + card : QByteArray("0"), out);
}

void ClientManager::cmdCardChanged(Request& r, HandleResult& out)
{
    reply(r, "0", out);
}

void ClientManager::cmdTest(Request& r, HandleResult& out)
{
    reply(r, "1", out);
}

void ClientManager::cmdFileExists(Request& r, HandleResult& out)
{
    const QByteArray name = trimmed(r.record.data);
    // Only non-empty names made of letters, digits and underscores are looked up, so no path
    // characters reach dailyFileExists.
    bool plain = !name.isEmpty();
    for (char c : name)
        plain = plain && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_');
    reply(r, plain && m_services.dailyFileExists(QString::fromLatin1(name)) ? "1" : "0", out);
}

void ClientManager::cmdDailyRebuild(Request& r, HandleResult& out)
{
    // From and to "yyyymmdd", both real dates, and the capture mode 0 or 1.
    const QByteArray d = trimmed(r.record.data);
    const auto day = [](const QByteArray& t) {
        return allDigits(t) && QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd")).isValid();
    };
    // Two yyyyMMdd dates and then the mode digit make 8 + 8 + 1 = 17 bytes.
    if (d.size() != 17 || !day(d.left(8)) || !day(d.mid(8, 8)) || (d.at(16) != '0' && d.at(16) != '1')) {
        reply(r, "0", out);
        return;
    }
    // The rebuild is only requested here; SR3 reports whether it is still pending.
    m_rebuild.requestDaily(QString::fromLatin1(d.left(8)), QString::fromLatin1(d.mid(8, 8)), d.at(16) - '0');
    reply(r, "1", out);
    event(QStringLiteral("Sq"), rec(r.slot).userName, r.source, rec(r.slot).workstation);
}

void ClientManager::cmdMonthlyRebuild(Request& r, HandleResult& out)
{
    // "yyyy/mm" of a real month.
    const QByteArray d = trimmed(r.record.data);
    // Needs a year of 1 or more and a month from 1 to 12, in the form yyyy/mm.
    const bool valid = d.size() == 7 && allDigits(d.left(4)) && d.at(4) == '/' && allDigits(d.mid(5, 2))
                       && d.left(4).toInt() >= 1 && d.mid(5, 2).toInt() >= 1 && d.mid(5, 2).toInt() <= 12;
    if (!valid) {
        reply(r, "0", out);
        return;
    }
    m_rebuild.requestMonthly(d.left(4).toInt(), d.mid(5, 2).toInt());
    reply(r, "1", out);
    event(QStringLiteral("Sr"), rec(r.slot).userName, r.source, rec(r.slot).workstation);
}

void ClientManager::cmdDailyPending(Request& r, HandleResult& out)
{
    reply(r, m_rebuild.dailyPending() ? "1" : "0", out);
}

void ClientManager::cmdMonthlyPending(Request& r, HandleResult& out)
{
    reply(r, m_rebuild.monthlyPending() ? "1" : "0", out);
}

}  // namespace gv::link
