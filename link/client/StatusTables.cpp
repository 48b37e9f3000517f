/*
 * Fills and reads fixed-size tables from database rows, each table behind its own mutex. The
 * controller table holds names and states for 4 buses by 16 units. The door table holds names for
 * the same units with 20 doors each. Rows with non-numeric or out-of-range fields are skipped
 * without notice, and reads outside the ranges return a default entry.
 */
#include "link/client/StatusTables.h"

namespace gv::link {

namespace {

bool digits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A number of at most a few digits, or -1.
int number(const QString& s)
{
    const QString t = s.trimmed();
    // Only all-digit text of at most four characters counts. So "0012" gives 12, while "12345",
    // "-1" or a blank give -1, which then fails every range check.
    return digits(t) && t.size() <= 4 ? t.toInt() : -1;
}

}  // namespace

void ControllerStatusTable::load(const std::vector<ControllerRow>& rows)
{
    std::lock_guard lock(m_lock);
    // Only name and defined are reset; listed and down keep their values. A unit listed once
    // therefore stays listed after a reload that omits it.
    for (auto& bus : m_units)
        for (ControllerStatusEntry& e : bus) {
            e.name.clear();
            e.defined = false;
        }
    for (const ControllerRow& r : rows) {
        if (!digits(r.addr.trimmed()))
            continue;
        const int bus = number(r.busNo);
        const int unit = number(r.addr);
        if (!valid(bus, unit))
            continue;
        ControllerStatusEntry& e = m_units[std::size_t(bus)][std::size_t(unit)];
        // Names longer than 12 characters are cut to 12.
        e.name = r.name.left(12);
        e.defined = true;
        e.listed = true;
    }
}

ControllerStatusEntry ControllerStatusTable::entry(int bus, int unit) const
{
    std::lock_guard lock(m_lock);
    return valid(bus, unit) ? m_units[std::size_t(bus)][std::size_t(unit)] : ControllerStatusEntry{};
}

void ControllerStatusTable::setDown(int bus, int unit, int down)
{
    std::lock_guard lock(m_lock);
    if (valid(bus, unit))
        m_units[std::size_t(bus)][std::size_t(unit)].down = down;
}

bool ControllerStatusTable::up(int bus, int unit) const
{
    const ControllerStatusEntry e = entry(bus, unit);
    // entry returns a default for an out-of-range unit, so up is false there too.
    return e.defined && e.listed && e.down < 5;
}

void DoorNameTable::load(const std::vector<DoorRow>& rows)
{
    // Nothing is cleared first, so a door missing from new rows keeps its earlier name and defined
    // flag.
    std::lock_guard lock(m_lock);
    for (const DoorRow& r : rows) {
        if (!digits(r.addr.trimmed()) || !digits(r.doorNo.trimmed()))
            continue;
        const int bus = number(r.bus);
        const int unit = number(r.addr);
        const int door = number(r.doorNo);
        if (bus < 0 || bus >= ControllerStatusTable::Buses || unit < 0 || unit >= ControllerStatusTable::Units
            || door < 0 || door >= Doors)
            continue;
        DoorNameEntry& e = m_doors[std::size_t(bus)][std::size_t(unit)][std::size_t(door)];
        e.defined = true;
        e.name = r.name.left(12);
    }
}

DoorNameEntry DoorNameTable::entry(int bus, int unit, int door) const
{
    std::lock_guard lock(m_lock);
    if (bus < 0 || bus >= ControllerStatusTable::Buses || unit < 0 || unit >= ControllerStatusTable::Units || door < 0
        || door >= Doors)
        return {};
    return m_doors[std::size_t(bus)][std::size_t(unit)][std::size_t(door)];
}

}  // namespace gv::link
