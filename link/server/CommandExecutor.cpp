/*
 * Carries out one queued client command on a controller through the command port and logs it as
 * transaction events. execute looks the command up in the command table, records a "D" event
 * before and an "F" or "E" event after calling run, and run does the actual exchange. For a unit
 * on a TCP stream, run hands the command over first and, if the exchange is not Valid, polls
 * pendingReply for the answer.
 */
#include "link/server/CommandExecutor.h"

#include "common/model/CodePageText.h"
#include "controllers/CommandPort.h"
#include "controllers/CommandTable.h"

namespace gv::link {

namespace {

// For "A0" and "i0" a result byte of '0' also counts as success; every other command needs '1'.
bool isCardInstall(const QString& command)
{
    return command == QLatin1String("A0") || command == QLatin1String("i0");
}

}  // namespace

CommandExecutor::CommandExecutor(proto::ICommandPort& port, EventSink events, int replyTimeSeconds,
                                 std::function<void(int ms)> wait)
    : m_port(port), m_events(std::move(events)), m_time(replyTimeSeconds), m_wait(std::move(wait))
{
}

bool CommandExecutor::run(const CommandRecord& c)
{
    const QByteArray command = model::toCodePage(c.command);
    const QByteArray data = model::toCodePage(c.data);
    const bool tcp = m_port.isDefined(c.bus, c.unit) && m_port.isOnTcpStream(c.bus, c.unit);
    if (tcp)
        m_port.handOverPendingCommand(c.bus, c.unit, command, data);

    proto::ExchangeRequest request;
    request.command = command;
    request.data = data;
    request.retry = true;
    request.sendSeed = 0xAA;
    request.replySeed = 0x55;
    const proto::ExchangeOutcome outcome = m_port.exchange(c.bus, c.unit, request);
    if (outcome.result == proto::ExchangeResult::Valid) {
        const QByteArray& reply = outcome.reply;
        // A valid reply must echo the two command characters at offsets 3 and 4 and carry its
        // result byte at offset 5.
        if (reply.mid(3, 2) != command || reply.size() < 6)
            return false;
        const char result = reply.at(5);
        if (isCardInstall(c.command))
            return result == '0' || result == '1';
        return result == '1';
    }
    if (!tcp)
        return false;

    // A reply time of 0 gives 6 polls of 10 ms; otherwise 3 seconds gives 300 polls, about 3
    // seconds in all.
    const int steps = m_time == 0 ? 6 : m_time * 100;
    for (int i = 0; i < steps; ++i) {
        if (const auto reply = m_port.pendingReply()) {
            if (reply->size() < 3)
                return false;
            // A pending reply holds its result byte at offset 2.
            const char result = reply->at(2);
            if (isCardInstall(c.command))
                return result == '0' || result == '1';
            return result == '1';
        }
        m_wait(10);
    }
    return false;
}

CommandOutcome CommandExecutor::execute(const CommandRecord& c, const SlotIdentity& slot)
{
    const proto::CommandEntry* entry = proto::findCommand(c.command, c.data);
    const QString bus = QString::asprintf("%02d", c.bus);
    const QString unit = QString::asprintf("%02d", c.unit);
    const QString detail = entry ? proto::commandDetail(*entry, c.data) : QString();
    // Does nothing without an event sink; bus and unit go in as two-digit strings, such as "03",
    // only when withAddress is set.
    auto record = [&](const QString& code, const QString& card, const QString& commandDetail, bool withAddress) {
        if (!m_events)
            return;
        model::TransInput in;
        in.code = code;
        in.card = card;
        in.detail = commandDetail;
        if (withAddress) {
            in.bus = bus;
            in.unit = unit;
        }
        in.workstation = slot.workstation;
        in.ipAddress = slot.ipAddress;
        m_events(in);
    };
    if (c.command == QLatin1String("O0"))
        record(QStringLiteral("S7"), slot.userName, {}, false);
    const QString letter = entry ? QString(QChar::fromLatin1(entry->letter)) : QString();
    // The command detail goes in the card field and the user name in the detail field.
    if (entry)
        record(QStringLiteral("D") + letter, detail, slot.userName, true);
    const bool ok = run(c);
    if (entry)
        record((ok ? QStringLiteral("F") : QStringLiteral("E")) + letter, detail, slot.userName, true);
    return ok ? CommandOutcome::Success : CommandOutcome::Failure;
}

}  // namespace gv::link
