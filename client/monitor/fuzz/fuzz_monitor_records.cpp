// Transaction texts from the server's ring, 156 bytes each, drained by the
// live monitor: every text with a date is handled (one without is what the
// link returns when nothing waits), the lists stay within their bounds,
// every row has a cell per column, and door marks fall inside the table.
#include "client/monitor/ClientMonitor.h"
#include "client/monitor/tests/MonitorFakes.h"
#include "common/ToneOutput.h"
#include "common/model/CodePageText.h"
#include "common/model/TransLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace gv;
using namespace gv::client;

namespace {

// Aborts when any row's cell count differs from the column count, so the fuzzer reports the
// mismatch as a crash.
template <typename Rows>
void checkCells(const Rows& rows, qsizetype columns)
{
    for (const MonitorRow& r : rows)
        if (r.cells.size() != columns)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    test::FakeMonitorLink link;
    test::FakeMonitorTables tables;
    // Two doors and two controllers give the door rows, controller rows and door marks a non-empty
    // table to be checked against.
    tables.doors = {{QStringLiteral("Entrance D1"), QStringLiteral("Front"), QStringLiteral("00"), QStringLiteral("01"),
                     QStringLiteral("1"), QStringLiteral("N")},
                    {QStringLiteral("Store D2"), QStringLiteral("Back"), QStringLiteral("03"), QStringLiteral("15"),
                     QStringLiteral("2"), QStringLiteral("Y")}};
    tables.controllers = {{QStringLiteral("Entrance"), QStringLiteral("00"), QStringLiteral("01"),
                           QStringLiteral("Office"), QStringLiteral("HQ")},
                          {QStringLiteral("Store"), QStringLiteral("03"), QStringLiteral("15"),
                           QStringLiteral("Depot"), QStringLiteral("North")}};
    SilentToneOutput tones;
    TClientMonitor monitor(link, tables, tones);
    monitor.refillStatusTables();
    monitor.setRunning(true);

    int dated = 0;
    // Cuts the input into ClientTextLength-byte texts, the last possibly shorter. Queueing stops
    // at 600 records, so each run stays bounded whatever the input size.
    for (std::size_t at = 0; at < size && link.waiting.size() < 600; at += model::ClientTextLength) {
        const std::size_t n = std::min<std::size_t>(model::ClientTextLength, size - at);
        const model::TOnlineTrans t =
            model::decodeClientText(model::fromCodePage(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(n))));
        // Any record that maps to a door must give bus, unit and door numbers that the alarm marks
        // accept; otherwise the run aborts.
        if (const auto door = TClientMonitor::doorOf(t); door && !DoorAlarmMarks::valid((*door)[0], (*door)[1], (*door)[2]))
            std::abort();
        dated += !t.date.isEmpty();
        link.waiting.push_back(t);
    }
    int handled = 0;
    // Drains until the queue is empty. The counts handled by all the ticks must add up to the
    // number of dated texts, so no dated text is lost and no undated one is counted.
    while (!link.waiting.empty())
        handled += monitor.drainTimerTick();
    if (handled != dated)
        std::abort();

    if (monitor.onlineList().size() > std::size_t(TClientMonitor::OnlineRows)
        || monitor.alarmList().size() > std::size_t(TClientMonitor::AlarmRows)
        || monitor.feedbackList().size() > std::size_t(TClientMonitor::FeedbackRows)
        || monitor.exceptionList().size() > std::size_t(TClientMonitor::ExceptionRows))
        std::abort();
    const qsizetype events = TClientMonitor::eventHeaders().size();
    const auto online = monitor.onlineRows();
    if (online.size() != monitor.onlineList().size())
        std::abort();
    checkCells(online, events);
    checkCells(monitor.alarmRows(), events);
    checkCells(monitor.feedbackRows(), events);
    checkCells(monitor.exceptionRows(), TClientMonitor::eventHeaders().size());
    checkCells(monitor.doorRows(tables.doorList()), TClientMonitor::doorHeaders().size());
    checkCells(monitor.controllerRows(tables.controllerList()), TClientMonitor::controllerHeaders().size());
    // Acknowledging and ticking the beeper after a fuzzed drain reaches their code with whatever
    // state the records left.
    monitor.acknowledge();
    monitor.beeperTimerTick();
    return 0;
}
