/*
 * Renders the controller and door tables as one status character per slot, walking the arrays bus
 * by bus, then unit by unit, then door by door.
 */
#include "common/model/ControllerTable.h"

namespace gv::model {

QString ControllerTable::statusString() const
{
    QString s;
    s.reserve(BusCount * UnitsPerBus);
    for (const auto& bus : m_units) {
        for (const TController& c : bus)
            s.append(!c.defined ? u'N' : c.failureCount > 9 ? u'D' : u'U');
    }
    return s;
}

QString DoorTable::statusString(int bus) const
{
    if (bus < 0 || bus >= BusCount)
        return {};
    QString s;
    s.reserve(UnitsPerBus * DoorSlotsPerUnit);
    for (const auto& unit : m_doors.at(bus)) {
        for (const TDoorInfo& d : unit)
            s.append(!d.defined ? u'N' : d.alarm ? u'A' : u'U');
    }
    return s;
}

}  // namespace gv::model
