/*
 * A UDP client for the server link. It binds local command and transaction sockets, connects them
 * to the server and runs three threads: a command receiver, a transaction receiver and a poller.
 * logOn sends the connect byte and an "SCC" greeting. The receiver answers the server's challenge
 * with "SCL", and the log-on then goes through "SLS". Commands match their replies by sequence
 * text. The poller sends "SGT" with the last index and pushes returned texts into the online
 * buffer, which takeNextTransaction drains. All shared state sits under m_lock and m_cv, and
 * m_commandCall serialises callers so only one command is outstanding.
 */
#include "link/client/ClientLink.h"

#include "common/model/TransLines.h"
#include "common/model/CodePageText.h"
#include "link/proto/Datagram.h"
#include "link/proto/LinkRecord.h"

#include <QSysInfo>

#include <algorithm>
#include <chrono>

namespace gv::link {

namespace {

// The reply-to table: when does a matching reply count as success?
bool replySucceeds(QByteArrayView code, const QByteArray& reply)
{
    // "SLS" and "SLO" succeed only when the reply equals ConnectedText.
    if (code == "SLS" || code == "SLO")
        return reply == ConnectedText;
    // These codes count as successful whenever a matching reply arrives, whatever its text.
    if (code == "SQ1" || code == "SMD" || code == "SSC")
        return true;
    if (code == "SCL" || code == "SCD" || code == "SCH" || code == "SCT" || code == "SAK")
        return reply == "1";
    // A prefix test, so a reply such as "1" followed by extra data still succeeds.
    if (code == "SLC" || code == "SR3" || code == "SR4")
        return reply.startsWith('1');
    // Any other code fails even when answered, giving a reply with received true and ok false.
    return false;
}

// Includes "SCL", so a "1" answer to the handshake is what sets m_connected and ends logOn's
// connect wait.
bool marksConnected(QByteArrayView code)
{
    return code == "SCL" || code == "SCD" || code == "SCH" || code == "SCT" || code == "SAK";
}

}  // namespace

ClientLink::ClientLink(ClientLinkConfig config, QObject* parent) : QObject(parent), m_config(std::move(config))
{
    // The && chain stops at the first failing step. The error text comes from the command socket
    // first, then the transaction socket, then a bad-address fallback.
    const bool bound = m_command.bind(m_config.localAddress, m_config.clientCommandPort)
        && m_transactions.bind(m_config.localAddress, m_config.clientTransactionPort)
        && m_command.connectTo(m_config.serverAddress, m_config.serverCommandPort)
        && m_transactions.connectTo(m_config.serverAddress, m_config.serverTransactionPort);
    if (!bound) {
        m_startError = m_command.errorString().isEmpty() ? m_transactions.errorString() : m_command.errorString();
        if (m_startError.isEmpty())
            m_startError = QStringLiteral("bad server address %1").arg(m_config.serverAddress);
        // Closing both sockets makes isOpen false, so logOn and sendCommandLocked fail at once. No
        // threads are started, and the destructor's joinable checks skip them.
        m_command.close();
        m_transactions.close();
        return;
    }
    // The threads capture this, so they are started only once the sockets are ready. The
    // destructor must join them before any member is destroyed.
    m_commandThread = std::thread([this] { commandReceiveLoop(); });
    m_transactionThread = std::thread([this] { transactionReceiveLoop(); });
    m_pollThread = std::thread([this] { pollLoop(); });
}

ClientLink::~ClientLink()
{
    // The disconnect byte goes out only while the link is live. Like the connect byte in logOn, it
    // advances the command sequence counter.
    if (m_connected && !m_dropped && m_command.isOpen()) {
        std::lock_guard lock(m_lock);
        m_command.send(QByteArray(1, DisconnectByte));
        m_commandSeq.advance();
    }
    {
        std::lock_guard lock(m_lock);
        // m_stop is set under m_lock so every predicate wait sees it. wakeAll releases any thread
        // blocked on the online buffer before the joins.
        m_stop = true;
    }
    m_terminating = true;
    m_cv.notify_all();
    m_online.wakeAll();
    for (std::thread* t : {&m_pollThread, &m_commandThread, &m_transactionThread})
        if (t->joinable())
            t->join();
}

// Clearing m_pollWake first discards earlier wake requests. Only a beginOutcomeWatch during the
// sleep cuts it short. The result is false once the link is stopping.
bool ClientLink::pollSleep(int ms)
{
    std::unique_lock lock(m_lock);
    m_pollWake = false;
    m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop || m_pollWake; });
    m_pollWake = false;
    return !m_stop;
}

// Returns true when the whole pause passed, and false as soon as m_stop is set.
bool ClientLink::sleepFor(int ms)
{
    std::unique_lock lock(m_lock);
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

// While busy, pollLoop keeps polling even when not running or connected, but it ignores what those
// polls return. The notify lets its wait loop re-check at once.
void ClientLink::setBusy(bool busy)
{
    std::lock_guard lock(m_lock);
    m_busy = busy;
    m_cv.notify_all();
}

void ClientLink::setRunning(bool running)
{
    std::lock_guard lock(m_lock);
    m_running = running;
    m_cv.notify_all();
}

int ClientLink::lastTransactionIndex() const
{
    std::lock_guard lock(m_lock);
    return m_lastIndex;
}

QString ClientLink::userId() const
{
    std::lock_guard lock(m_lock);
    return m_userId;
}

// Called with m_lock held.
void ClientLink::sendRecord(UdpSocket& socket, SequenceCounter& counter, const QByteArray& code,
                            const QByteArray& data, std::optional<std::uint8_t> key, QByteArray* sequence)
{
    LinkRecord r;
    r.code = code;
    r.data = data;
    r.slot = m_slot;
    const bool greeting = code == "SCC";
    r.handshake = greeting ? QByteArray() : handshakeText(m_handshake);
    r.user = greeting ? QByteArray() : m_user;
    r.ip = greeting ? QByteArray() : code == "SCL" ? QByteArray(NoAddress) : model::toCodePage(m_config.serverAddress);
    r.workstation = greeting ? QByteArray() : m_workstation;
    r.sequence = sequenceText(counter.take());
    if (sequence)
        *sequence = r.sequence;
    QByteArray bytes = encodeRecord(r, key, Sender::Client);
    if (m_session.active() && !greeting)
        bytes = m_session.seal(&socket == &m_command ? LinkChannel::Command : LinkChannel::Transaction, bytes);
    socket.send(bytes);
}

CommandReply ClientLink::logOn(const QString& userId, const QString& password)
{
    // m_commandCall is held for the whole log-on, so no other command can slip between the
    // handshake and "SLS". This is also why sendCommandLocked is called directly below.
    std::lock_guard call(m_commandCall);
    const QString failure = QStringLiteral("Connection Error : %1 IP Address").arg(m_config.serverAddress);
    if (!m_connected) {
        if (!m_command.isOpen() || m_dropped || m_terminating)
            return {false, failure};
        {
            std::lock_guard lock(m_lock);
            // Every connection value starts fresh, so nothing from a previous session leaks into
            // this handshake.
            m_lastIndex = NoTransactionIndex;
            m_key = InitialKey;
            m_slot = UnsecuredSlot;
            m_handshake = 0;
            m_userId.clear();
            m_password.clear();
            m_user.clear();
            m_commandReply.clear();
            m_pollReply.clear();
            m_session = {};
            m_handshakeError.clear();
            m_clientNonce = m_config.linkKey.isEmpty() ? QByteArray() : makeNonce();
            const QString name = m_config.workstation.isEmpty() ? QSysInfo::machineHostName() : m_config.workstation;
            m_workstation = model::toCodePage(name, WorkstationWidth);
            // A workstation name that is blank after conversion fails the log-on before anything
            // is sent.
            if (trimmed(m_workstation).isEmpty())
                return {false, failure};
            m_command.send(QByteArray(1, ConnectByte));
            m_commandSeq.advance();
        }
        if (!sleepFor(m_config.timings.connectPauseMs))
            return {false, failure};
        std::unique_lock lock(m_lock);
        m_commandReceived = false;
        // m_handshaking lets onGreeting accept the "SCC" reply. The wait ends when the "SCL" reply
        // sets m_connected, when a handshake error is set, or after stepMs × commandWaitSteps, for
        // example 50 × 40 = 2000 ms.
        m_handshaking = true;
        // The authenticated mode sends the client's nonce in the "SCC" data.
        const QByteArray greeting = m_clientNonce.isEmpty() ? QByteArray() : nonceField(m_clientNonce);
        sendRecord(m_command, m_commandSeq, "SCC", greeting, std::nullopt, &m_lastCommandSeq);
        m_cv.wait_for(lock, std::chrono::milliseconds(m_config.timings.stepMs * m_config.timings.commandWaitSteps),
                      [this] { return m_stop || m_connected.load() || !m_handshakeError.isEmpty(); });
        m_handshaking = false;
        if (!m_connected)
            return {false, m_handshakeError.isEmpty() ? failure : m_handshakeError};
        // pollLoop waits for m_connected, among other conditions.
        m_cv.notify_all();  // the poll thread may start
    }
    {
        // The credentials are cleared before "SLS", so a failed log-on leaves none stored.
        std::lock_guard lock(m_lock);
        m_userId.clear();
        m_password.clear();
        m_user.clear();
    }
    // The user id and password are padded with spaces to 8 and 16 bytes. For example, "U2" becomes
    // "U2" followed by six spaces.
    const QByteArray id = model::toCodePage(userId, 8).leftJustified(8, ' ');
    const QByteArray pw = model::toCodePage(password, 16).leftJustified(16, ' ');
    const CommandReply r = sendCommandLocked(QStringLiteral("SLS"), model::fromCodePage(id + pw), true);
    // Stores the credentials and sets m_running only on success. The notify lets the poll thread
    // begin.
    if (r.ok) {
        std::lock_guard lock(m_lock);
        m_userId = userId;
        m_password = password;
        m_user = model::toCodePage(userId);
        m_running = true;
        m_cv.notify_all();
    }
    return r;
}

CommandReply ClientLink::sendCommand(const QString& code, const QString& data, bool wait)
{
    std::lock_guard call(m_commandCall);
    return sendCommandLocked(code, data, wait);
}

CommandReply ClientLink::sendCommandLocked(const QString& code, const QString& data, bool wait)
{
    std::unique_lock lock(m_lock);
    if (!m_command.isOpen())
        return {};
    // Reply state is reset before sending, so a reply to an earlier command cannot be read as this
    // one's.
    m_commandOk = false;
    m_commandReceived = false;
    m_commandReply.clear();
    const QByteArray c = model::toCodePage(code, CodeWidth);
    sendRecord(m_command, m_commandSeq, c, model::toCodePage(data, DataWidth), m_key, &m_lastCommandSeq);
    CommandReply reply;
    // Without wait, the reply is returned as default-constructed.
    if (wait) {
        m_cv.wait_for(lock, std::chrono::milliseconds(m_config.timings.stepMs * m_config.timings.commandWaitSteps),
                      [this] { return m_stop || m_commandReceived; });
        reply.ok = m_commandReceived && m_commandOk;
        reply.received = m_commandReceived;
        reply.text = m_commandReceived ? model::fromCodePage(m_commandReply) : QString();
    }
    // "SLO" drops the stored credentials whatever the server answered.
    if (c == "SLO") {
        m_userId.clear();
        m_password.clear();
        m_user.clear();
    }
    return reply;
}

bool ClientLink::queueControllerCommand(int bus, int unit, const QString& command, const QString& data)
{
    // Bus and unit become two-digit fields followed by "00". For example, bus 3 and unit 12 give
    // "031200". The call always returns true.
    sendCommand(QStringLiteral("SMD"), QString::asprintf("%02d%02d%02d", bus, unit, 0) + command + data, false);
    sleepFor(m_config.timings.queuePauseMs);
    return true;
}

QueueAnswer ClientLink::queueControllerCommandAwaited(int bus, int unit, const QString& command, const QString& data)
{
    const CommandReply r =
        sendCommand(QStringLiteral("SMD"), QString::asprintf("%02d%02d%02d", bus, unit, 0) + command + data, true);
    if (!r.received)
        return QueueAnswer::NoAnswer;
    // Tells "no answer within the wait" apart from an answer other than "1".
    return r.text == u"1" ? QueueAnswer::Queued : QueueAnswer::Refused;
}

void ClientLink::beginOutcomeWatch()
{
    std::lock_guard lock(m_lock);
    // Watchers are counted, so overlapping watches nest. The wake cuts the current poll sleep
    // short so polling switches to the watch pace.
    ++m_watchers;
    m_pollWake = true;
    m_cv.notify_all();
}

void ClientLink::endOutcomeWatch()
{
    std::lock_guard lock(m_lock);
    // When the last watcher leaves, outcomes nobody will take are dropped. The >0 check keeps an
    // extra call from going below zero.
    if (m_watchers > 0 && --m_watchers == 0)
        m_outcomes.clear();
}

std::vector<OwnOutcome> ClientLink::takeOutcomes(int waitMs)
{
    std::unique_lock lock(m_lock);
    // Negative waits are treated as 0. Every collected outcome is handed out and the store is
    // emptied.
    m_cv.wait_for(lock, std::chrono::milliseconds(std::max(0, waitMs)),
                  [this] { return m_stop || !m_outcomes.empty(); });
    std::vector<OwnOutcome> out;
    out.swap(m_outcomes);
    return out;
}

void ClientLink::noteOutcome(const QByteArray& text)
{
    // Called from pollLoop with m_lock held. Outcomes are kept only while someone is watching.
    if (m_watchers == 0)
        return;
    const model::TOnlineTrans t = model::decodeClientText(model::fromCodePage(text));
    const QString code = t.code.str();
    // Only two-character codes starting with 'D', 'E' or 'F' are outcomes.
    if (code.size() != 2 || (code[0] != u'D' && code[0] != u'E' && code[0] != u'F'))
        return;
    // Only outcomes from this link's own workstation name count, compared with padding trimmed.
    if (model::toCodePage(t.workstation.str().trimmed()) != trimmed(m_workstation))
        return;
    OwnOutcome o;
    o.kind = code[0].toLatin1();
    o.letter = code[1].toLatin1();
    bool ok = false;
    // A bus or unit field that is not a number becomes -1.
    o.bus = t.busNo.str().trimmed().toInt(&ok);
    if (!ok)
        o.bus = -1;
    o.unit = t.unitNo.str().trimmed().toInt(&ok);
    if (!ok)
        o.unit = -1;
    o.detail = t.cardNo.str().trimmed();
    m_outcomes.push_back(o);
    m_cv.notify_all();
}

model::TOnlineTrans ClientLink::takeNextTransaction()
{
    QByteArray text;
    // An empty TOnlineTrans signals that no text was waiting.
    if (!m_online.take(text))
        return {};
    return model::decodeClientText(model::fromCodePage(text));
}

// --- receiving ------------------------------------------------------------

void ClientLink::commandReceiveLoop()
{
    // The 100 ms receive timeout lets the loop notice m_stop.
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (m_stop)
                return;
        }
        const UdpSocket::Received r = m_command.receive(100);
        if (r.status != UdpSocket::Status::Data)
            continue;
        // Only the bytes actually received are classified. A record is handled only when its size
        // fits the buffer exactly, so a truncated one is dropped.
        switch (classifyDatagram(QByteArrayView(r.bytes).first(std::min<qsizetype>(r.size, r.bytes.size())))) {
        case DatagramKind::Dropped:
            // m_dropped stops the poll loop and makes any later logOn fail.
            m_dropped = true;
            Q_EMIT droppedByServer();
            break;
        case DatagramKind::ReportReady:
            m_reportReady = true;
            Q_EMIT reportReady();
            break;
        case DatagramKind::Record:
            if (r.size == r.bytes.size())
                onCommandRecord(r.bytes);
            break;
        default: break;
        }
    }
}

std::optional<QByteArray> ClientLink::openReceived(LinkChannel channel, const QByteArray& datagram)
{
    // Without a link key, datagrams are not sealed and pass through unchanged.
    if (m_config.linkKey.isEmpty())
        return datagram;
    QByteArray body;
    const LinkSession::Verdict v = m_session.open(channel, datagram, &body);
    if (v == LinkSession::Verdict::Ok)
        return body;
    // The answer to our "SCL" failing its MAC: the server holds another key.
    if (v == LinkSession::Verdict::BadMac && channel == LinkChannel::Command && m_handshaking)
        m_handshakeError = QStringLiteral("The link key does not match the server's at %1").arg(m_config.serverAddress);
    return std::nullopt;
}

// Returns true when the datagram was taken as a greeting, even one that is then ignored. That
// stops the caller from decoding it as a record.
bool ClientLink::onGreeting(const QByteArray& datagram)
{
    // Only the reply to our own "SCC", while connecting, starts a handshake.
    if (datagram.size() != RecordLength || datagram.first(CodeWidth) != "SCC" || !m_handshaking)
        return false;
    const Decoded greeting = decodeRecord(datagram, GreetingKey, UnsecuredSlot, {});
    // A greeting answering an older "SCC" is swallowed without effect.
    if (trimmed(greeting.record.sequence) != trimmed(m_lastCommandSeq))
        return true;
    const QByteArray data = trimmed(greeting.record.data);
    // The message depends on whether this client has a key configured.
    if (data == LinkKeyRequiredText) {
        m_handshakeError = m_config.linkKey.isEmpty()
            ? QStringLiteral("The server at %1 requires a link key (LinkKeyFile)").arg(m_config.serverAddress)
            : QStringLiteral("The server at %1 refused the link key handshake").arg(m_config.serverAddress);
        m_cv.notify_all();
        return true;
    }
    const QByteArray challenge = greeting.record.data.left(HandshakeWidth);
    // The challenge must be all digits and the slot '1' to '3'. Anything else is ignored, and
    // logOn eventually times out.
    if (!allDigits(challenge) || greeting.record.slot < '1' || greeting.record.slot > '3')
        return true;
    if (!m_config.linkKey.isEmpty()) {
        const auto serverNonce = parseNonceField(greeting.record.data.mid(HandshakeWidth));
        if (!serverNonce) {
            m_handshakeError = QStringLiteral("The server at %1 does not use a link key").arg(m_config.serverAddress);
            m_cv.notify_all();
            return true;
        }
        // The session is derived from both nonces and the challenge. It seals everything after the
        // greeting.
        m_session = LinkSession(m_config.linkKey, m_clientNonce, *serverNonce, challenge, LinkSession::Side::Client);
    }
    m_handshake = answerOf(challenge.toInt());
    m_key = slotKeyOf(m_handshake);
    m_slot = greeting.record.slot;
    // Cleared so the answer to this "SCL" can be recorded by onCommandRecord.
    m_commandReceived = false;
    sendRecord(m_command, m_commandSeq, "SCL", handshakeText(m_handshake), m_key, &m_lastCommandSeq);
    return true;
}

void ClientLink::onCommandRecord(const QByteArray& datagram)
{
    std::lock_guard lock(m_lock);
    // With a key, greetings are checked before opening, because "SCC" replies are not sealed.
    // Without one, a greeting is tried only after the decode finds no match.
    if (!m_config.linkKey.isEmpty() && onGreeting(datagram))
        return;
    const auto body = openReceived(LinkChannel::Command, datagram);
    if (!body) {
        m_cv.notify_all();
        return;
    }
    const Decoded d = decodeRecord(*body, m_key, m_slot, handshakeText(m_handshake), MatchMode::Trimmed);
    if (d.result == MatchResult::Rejected)
        return;
    if (d.result == MatchResult::NoMatch) {
        if (m_config.linkKey.isEmpty())
            onGreeting(datagram);
        return;
    }
    // Only the answer to the command outstanding counts: a late answer to
    // an earlier one, or a datagram that arrives twice, is dropped.
    if (m_commandReceived || trimmed(d.record.sequence) != trimmed(m_lastCommandSeq))
        return;
    m_commandReply = trimmed(d.record.data);
    m_commandOk = replySucceeds(d.record.code, m_commandReply);
    if (m_commandOk && marksConnected(d.record.code))
        m_connected = true;
    m_commandReceived = true;
    m_cv.notify_all();
}

void ClientLink::countFailure()
{
    // The == test fires connectionLost once, on reaching the limit exactly. m_terminating also
    // halts polling and new log-ons.
    if (++m_failures == m_config.timings.failureLimit) {
        m_terminating = true;
        m_cv.notify_all();
        Q_EMIT connectionLost();
    }
}

void ClientLink::transactionReceiveLoop()
{
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (m_stop)
                return;
        }
        const UdpSocket::Received r = m_transactions.receive(100);
        if (r.status == UdpSocket::Status::Timeout)
            continue;
        // Receive errors and datagrams outside the allowed size range count towards the failure
        // limit.
        if (r.status == UdpSocket::Status::Error || r.size < MinDatagram || r.size > MaxDatagram) {
            countFailure();
            continue;
        }
        std::lock_guard lock(m_lock);
        const auto body = openReceived(LinkChannel::Transaction, r.bytes);
        if (!body)
            continue;
        const Decoded d = decodeRecord(*body, m_key, m_slot, handshakeText(m_handshake), MatchMode::Trimmed);
        if (d.result != MatchResult::Match)
            continue;
        // Only the answer to the poll outstanding: a late answer to an
        // earlier poll, or one that arrives twice, would hand a text out again.
        if (m_pollReceived || trimmed(d.record.sequence) != trimmed(m_lastPollSeq))
            continue;
        m_pollReply = d.record.data;
        // Only an "SGT" reply counts as a good poll.
        m_pollOk = d.record.code == "SGT";
        m_pollReceived = true;
        m_cv.notify_all();
    }
}

// --- polling ----------------------------------------------------------------

bool ClientLink::pollOnce()
{
    std::unique_lock lock(m_lock);
    m_pollOk = false;
    m_pollReceived = false;
    m_pollReply.clear();
    // The last index goes out as four zero-padded digits. For example, 7 becomes "0007".
    sendRecord(m_transactions, m_pollSeq, "SGT", QByteArray::number(m_lastIndex).rightJustified(4, '0', true), m_key,
               &m_lastPollSeq);
    m_cv.wait_for(lock, std::chrono::milliseconds(m_config.timings.stepMs * m_config.timings.pollWaitSteps),
                  [this] { return m_stop || m_pollReceived; });
    return m_pollReceived && m_pollOk;
}

void ClientLink::pollLoop()
{
    int delay = m_config.timings.idleDelayMs;
    while (pollSleep(delay)) {
        {
            std::unique_lock lock(m_lock);
            // Rechecks at least every second until the link is busy or fully live: running,
            // connected, not terminating and not dropped.
            while (!m_busy && !m_stop && !(m_running && m_connected && !m_terminating && !m_dropped))
                m_cv.wait_for(lock, std::chrono::milliseconds(1000));
            if (m_stop)
                return;
        }
        // A full online buffer: wait for the reader rather than overwrite texts.
        if (!m_online.waitForRoom(m_config.timings.idleDelayMs))
            continue;
        const auto sent = std::chrono::steady_clock::now();
        const bool ok = pollOnce();
        std::unique_lock lock(m_lock);
        // After a failed poll, or while busy, the loop retries after the same delay as before.
        if (!ok || m_busy)
            continue;
        const bool watching = m_watchers > 0;
        const int idleDelay = watching ? m_config.timings.watchIdleDelayMs : m_config.timings.idleDelayMs;
        const QByteArray index = m_pollReply.left(PollReplyIndexWidth);
        // An index that is not all digits counts as 0, meaning there was nothing to fetch.
        const int next = allDigits(index) ? index.toInt() : 0;
        if (next <= 0) {
            ++m_emptyPolls;
            delay = idleDelay;
            continue;
        }
        // The index is stored even when the text is blank, so the next poll continues from it.
        m_lastIndex = next;
        const QByteArray text = m_pollReply.mid(PollReplyIndexWidth, model::ClientTextLength);
        if (trimmed(text).isEmpty()) {
            ++m_emptyPolls;
            delay = idleDelay;
            continue;
        }
        noteOutcome(text);
        // The lock is released before the push and the signal, so neither runs while m_lock is
        // held.
        lock.unlock();
        m_online.push(text);
        Q_EMIT transactionsAvailable();
        // The busy pace counts from the poll's start, so the round trip does
        // not slow a link that has more to fetch.
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        const int pace = watching ? m_config.timings.watchBusyDelayMs : m_config.timings.busyDelayMs;
        // For example, with a busy delay of 100 ms, a poll that took 30 ms waits 70 ms, and one
        // that took 150 ms waits 0.
        delay = std::max(0, pace - int(spent.count()));
    }
}

}  // namespace gv::link
