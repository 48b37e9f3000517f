#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace gv::model {

// Column values of one CCONTCS row, as stored (character columns).
struct ControllerRow {
    QString name;    // T_NAME
    QString busNo;   // T_BUSNO
    QString addr;    // T_ADDR
    QString type;    // T_TYPE
    QString site;    // T_SITE
};

// One CSITE row.
struct SiteRow {
    QString name;    // T_NAME
    QString type;    // T_TYPE: "N" network, "M" modem, else local
    QString remote;  // T_REMOTE: "C" TCP stream, "A" datagrams, "V"
    QString ipAddr;  // T_IPADDR
};

// One CDOORCS row.
struct DoorRow {
    QString name;     // T_NAME
    QString bus;      // T_BUS
    QString addr;     // T_ADDR
    QString doorNo;   // T_DOORNO
    QString inZone, outZone, lock, open, alarmTz, pinTz, cardPinTz;  // T_INZONE .. T_CPINTZ
    QString security, pinMode, cardPinMode, common;                   // T_SEC, T_PINM, T_CPM, T_COMM
    QString pin1, pin1Tz, pin2, pin2Tz;                                // T_PIN1, T_PIN1TZ, T_PIN2, T_PIN2TZ
    QString emergency, emergencyPin, master;                           // T_EMER, T_EPIN, T_MASTER
};

// Where the reloads read the configuration from. The database adapter reads
// the current rows at each call.
class ControllerRowSource {
public:
    virtual ~ControllerRowSource() = default;
    virtual std::vector<ControllerRow> controllerRows() = 0;
    // The CSITE row whose T_NAME equals the key, if any.
    virtual std::optional<SiteRow> site(const QString& name) = 0;
    virtual std::vector<DoorRow> doorRows() = 0;
};

}  // namespace gv::model
