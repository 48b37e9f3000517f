/*
 * Turns door commands into send jobs and runs them through the send-data interface, writing the
 * door's T_SEC in the tables first for the security commands. run refuses a second call while one
 * is in progress and, once a run returns, starts a lock window that available() checks against the
 * clock. runAll sends door after door, with the injected pause between sends.
 */
#include "client/monitor/DoorCommands.h"

#include "common/model/TextChecks.h"

#include <QThread>

namespace gv::client {

TDoorCommands::TDoorCommands(download::ISendData& sendData, IMonitorTables& tables, const IClock& clock, Pause pause)
    : m_send(sendData), m_tables(tables), m_clock(clock), m_pause(std::move(pause))
{
    // With no pause supplied, the calling thread sleeps.
    if (!m_pause)
        m_pause = [](int ms) { QThread::msleep(ulong(ms)); };
}

std::optional<download::SendJob> TDoorCommands::jobFor(Command c, const DoorListEntry& door)
{
    const auto bus = model::digitsValue(door.bus.trimmed());
    const auto unit = model::digitsValue(door.addr.trimmed());
    const auto number = model::digitsValue(door.doorNo.trimmed());
    // The bounds 0..3, 0..15 and 0..19 match the buses, units and doors of the door alarm marks; a
    // field with no digits value, or one above its bound, yields no job.
    if (!bus || !unit || !number || *bus > 3 || *unit > 15 || *number > 19)
        return std::nullopt;
    download::SendJob job;
    job.bus = *bus;
    job.unit = *unit;
    switch (c) {
    case Command::SecurityOn:
    case Command::SecurityOff:
        job.operation = c == Command::SecurityOn ? download::SendOp::SecurityOn : download::SendOp::SecurityOff;
        // Door 7 sends "07".
        job.lines << QString::asprintf("%02d", *number);
        break;
    case Command::PulseOpen:
        job.operation = download::SendOp::PulseOpen;
        // The data is one character counted up from '1': door 0 sends "1", door 3 sends "4", and
        // door 9 gives ':'.
        job.lines << QString(QChar(u'1' + *number));
        break;
    }
    return job;
}

QString TDoorCommands::popupTitle(const QString& doorName, const MonitorTranslator& tr)
{
    return (tr ? tr(QStringLiteral("Door")) : QStringLiteral("Door")) + QStringLiteral(" [") + doorName + u']';
}

bool TDoorCommands::run(Command c, const DoorListEntry& door)
{
    if (m_running)
        return false;
    const auto job = jobFor(c, door);
    if (!job)
        return false;
    m_running = true;
    bool sent = false;
    try {
        if (c != Command::PulseOpen)
            m_tables.setDoorSecurity(door.name, c == Command::SecurityOn);
        sent = m_send.run(*job);
    } catch (...) {
        // The busy flag is cleared before rethrowing so a failed call does not block later
        // commands; no lock window is started in that case.
        m_running = false;
        throw;
    }
    m_running = false;
    // The lock window starts whether or not the job was sent.
    const std::int64_t now = m_clock.tickMs();
    if (c == Command::PulseOpen)
        m_pulseFreeAt = now + PulseLockMs;
    else
        m_securityFreeAt = now + SecurityLockMs;
    return sent;
}

int TDoorCommands::runAll(Command c, const std::vector<DoorListEntry>& doors)
{
    int sent = 0;
    bool first = true;
    for (const DoorListEntry& d : doors) {
        // Doors whose numbers give no job are skipped without a pause and are not counted.
        if (!jobFor(c, d))
            continue;
        if (!first)
            m_pause(AllDoorsPauseMs);
        first = false;
        // The first run that returns false ends the loop; the result counts only doors actually
        // sent.
        if (!run(c, d))
            break;
        ++sent;
    }
    return sent;
}

bool TDoorCommands::available(Command c) const
{
    if (m_running)
        return false;
    return m_clock.tickMs() >= (c == Command::PulseOpen ? m_pulseFreeAt : m_securityFreeAt);
}

}  // namespace gv::client
