// The status strings and command replies the server sends, and the name
// rows the status tables are filled from: lines "bus,addr,name" (controller)
// and "bus,addr,door,name" (door), then a command code, its reply and a
// status string. Any text must give one row per status character naming its
// unit, and a verdict that matches whether a reply came.
#include "link/client/ReplyVerdict.h"
#include "link/client/StatusTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace gv::link;

namespace {

bool endsWithState(const QString& row, std::initializer_list<const char*> states)
{
    for (const char* s : states)
        if (row.endsWith(QLatin1String(s)))
            return true;
    return row.contains(QLatin1String(" unknown ("));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QStringList lines =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(u'\n');
    std::vector<ControllerRow> controllerRows;
    std::vector<DoorRow> doorRows;
    for (qsizetype i = 0; i + 3 < lines.size(); ++i) {
        const QStringList f = lines[i].split(u',');
        if (f.size() == 3)
            controllerRows.push_back({f[0], f[1], f[2]});
        else if (f.size() == 4)
            doorRows.push_back({f[0], f[1], f[2], f[3]});
    }
    ControllerStatusTable controllers;
    DoorNameTable doors;
    controllers.load(controllerRows);
    doors.load(doorRows);

    int defined = 0;
    for (int bus = -1; bus <= ControllerStatusTable::Buses; ++bus)
        for (int unit = -1; unit <= ControllerStatusTable::Units; ++unit) {
            const ControllerStatusEntry e = controllers.entry(bus, unit);
            const bool inside =
                bus >= 0 && bus < ControllerStatusTable::Buses && unit >= 0 && unit < ControllerStatusTable::Units;
            if (e.name.size() > 12 || (!inside && (e.defined || !e.name.isEmpty())))
                std::abort();
            defined += e.defined;
            if (controllers.up(bus, unit) != e.defined)  // nothing marked down yet
                std::abort();
            if (unit > 0 && unit < ControllerStatusTable::Units - 1)
                continue;  // doors at the table's edges: where an index could slip out
            for (int door = -1; door <= DoorNameTable::Doors; ++door) {
                const DoorNameEntry d = doors.entry(bus, unit, door);
                if (d.name.size() > 12 || ((!inside || door < 0 || door >= DoorNameTable::Doors) && d.defined))
                    std::abort();
            }
        }
    if (defined > int(controllerRows.size()))
        std::abort();

    const qsizetype n = lines.size();
    const QString code = n >= 3 ? lines[n - 3] : QString();
    const QString replyText = n >= 2 ? lines[n - 2] : QString();
    const QString status = lines[n - 1];

    const QStringList unitRows = controllerStatusRows(status, &controllers);
    const int doorBus = int(data[0] % 6) - 1;  // -1 and 4 lie outside the table
    const QStringList doorStateRows = doorStatusRows(doorBus, status, &doors);
    if (unitRows.size() != status.size() + 1 || doorStateRows.size() != status.size() + 1)
        std::abort();
    for (qsizetype i = 0; i < status.size(); ++i) {
        const int bus = int(i / 16), unit = int(i % 16);
        const QString& row = unitRows[i + 1];
        if (!endsWithState(row, {" up", " down", " undefined"}))
            std::abort();
        const QString name = controllers.entry(bus, unit).name.trimmed();
        if (!name.isEmpty() && !row.contains(name))
            std::abort();  // a named unit shows its name
        if (!endsWithState(doorStateRows[i + 1], {" normal", " alarm", " undefined"}))
            std::abort();
    }

    for (const bool received : {false, true}) {
        const CommandReply reply{(data[0] & 1) != 0, replyText, received};
        const Verdict v = verdictOf(code, reply);
        if ((v == Verdict::NoAnswer) == received || (exitStatusOf(v) == 2) == received)
            std::abort();
    }
    (void)isUnanswered(code);
    return 0;
}
