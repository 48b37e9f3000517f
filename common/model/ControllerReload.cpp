/*
 * Rebuilds the server's controller and door tables from the rows a ControllerRowSource delivers.
 * Each reload first clears the defined flag and the row-derived fields of every slot. It then
 * writes only the rows whose bus, address and door numbers read as digits within range. For
 * controllers, a final pass stops polling units that no row defined again. Small helpers convert
 * the text columns: digit checks for addresses, toInt for numbers, and an exact "Y" for flags.
 */
#include "common/model/ControllerReload.h"

#include "common/model/ControllerModels.h"
#include "common/model/TextChecks.h"

namespace gv::model {

namespace {

// Accepts what digitsValue reads, up to max inclusive. With max 2, "2" passes and "3" does not.
std::optional<int> inRange(const QString& text, int max)
{
    const auto v = digitsValue(text);
    if (!v || *v > max)
        return std::nullopt;
    return v;
}

std::int32_t number(const QString& text)
{
    return text.trimmed().toInt();  // a non-numeric column counts as 0
}

bool yes(const QString& text)
{
    // Only an exact uppercase "Y" is true; "y" or " Y" count as false.
    return text == u"Y";
}

}  // namespace

void reloadControllers(ControllerTable& table, ControllerRowSource& source)
{
    for (int bus = 0; bus < BusCount; ++bus) {
        for (int unit = 0; unit < UnitsPerBus; ++unit) {
            // polled, name and the counters are not cleared here, so a unit that is still
            // configured keeps its sequence and failure state.
            TController& c = table.at(bus, unit);
            c.defined = false;
            c.networked = false;
            c.notModem = false;
            c.siteType.clear();
            c.siteName.clear();
            c.linkKind.clear();
            c.datagramCounter = 0;
        }
    }

    for (const ControllerRow& row : source.controllerRows()) {
        // Controllers are accepted on buses 0..2 only, although the table has four buses.
        const auto bus = inRange(row.busNo, ControllerBusCount - 1);
        const auto unit = inRange(row.addr, UnitsPerBus - 1);
        if (!bus || !unit)
            continue;
        TController& c = table.at(*bus, *unit);
        c.name = row.name;
        c.model = ModelCatalogue::server().numberFromCode(row.type);
        const ModelParams p = modelParams(c.model);
        c.headerByte = p.headerByte;
        // A unit that becomes polled starts at its model's highest sequence with the initial
        // failure count. A unit already polled keeps its counters, and only maxSequence is
        // refreshed below.
        if (!c.polled) {
            c.nextSequence = p.maxSequence;
            c.failureCount = InitialFailureCount;
            c.skipCount = 0;
        }
        c.maxSequence = p.maxSequence;
        c.polled = true;
        c.defined = true;
        c.networked = false;
        // Loopback unless the site gives a non-blank IP address.
        c.ipAddress = QStringLiteral("127.0.0.1");

        if (const auto site = source.site(row.site)) {
            // Any site type other than "M" counts as not a modem, an empty type included.
            c.notModem = site->type != u"M";
            c.siteType = site->type;
            c.siteName = site->name;
            c.linkKind = site->remote;
            if (!site->ipAddr.trimmed().isEmpty()) {
                c.networked = true;
                c.ipAddress = site->ipAddr.trimmed();
            }
        }
    }

    // Units polled before but matched by no row this time leave polling. If they come back later,
    // they start again with fresh counters.
    for (int bus = 0; bus < BusCount; ++bus) {
        for (int unit = 0; unit < UnitsPerBus; ++unit) {
            TController& c = table.at(bus, unit);
            if (c.polled && !c.defined)
                c.polled = false;
        }
    }
}

void reloadDoors(DoorTable& table, ControllerRowSource& source)
{
    // Only defined is cleared, so names, times and alarm flags of slots that no row mentions stay
    // as they were.
    for (int bus = 0; bus < BusCount; ++bus)
        for (int unit = 0; unit < UnitsPerBus; ++unit)
            for (int door = 0; door < DoorSlotsPerUnit; ++door)
                table.at(bus, unit, door).defined = false;

    for (const DoorRow& row : source.doorRows()) {
        const auto bus = inRange(row.bus, BusCount - 1);
        const auto unit = inRange(row.addr, UnitsPerBus - 1);
        const auto door = inRange(row.doorNo, DoorSlotsPerUnit - 1);
        if (!bus || !unit || !door)
            continue;
        TDoorInfo& d = table.at(*bus, *unit, *door);
        d.defined = true;
        d.name = row.name;
        // number() trims and uses toInt, so a blank or non-numeric column gives 0.
        d.inZone = number(row.inZone);
        d.outZone = number(row.outZone);
        d.lockTime = number(row.lock);
        d.openTime = number(row.open);
        d.alarmTimeZone = number(row.alarmTz);
        d.pinTimeZone = number(row.pinTz);
        d.cardPinTimeZone = number(row.cardPinTz);
        d.security = yes(row.security);
        d.pinMode = yes(row.pinMode);
        d.cardPinMode = yes(row.cardPinMode);
        d.commonPin = yes(row.common);
        d.pin1 = row.pin1;
        d.pin1TimeZone = number(row.pin1Tz);
        d.pin2 = row.pin2;
        d.pin2TimeZone = number(row.pin2Tz);
        d.emergency = number(row.emergency);
        d.emergencyPin = row.emergencyPin;
        d.master = row.master;
    }
}

}  // namespace gv::model
