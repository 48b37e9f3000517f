#pragma once

#include "common/Beeper.h"
#include "common/model/TransRecord.h"
#include "link/client/StatusTables.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the client's live monitor needs of the modules around it: the link,
// the data module and the window. Programs bind the real modules; tests fakes.
namespace gv::client {

using MonitorTranslator = std::function<QString(const QString&)>;

// The client link as the monitor sees it.
class IMonitorLink {
public:
    virtual ~IMonitorLink() = default;
    // The next received transaction; an empty date when none is waiting.
    virtual model::TOnlineTrans takeNextTransaction() = 0;
    // A command sent without waiting for its reply ("SAK", "SRC", "SRD", "SCM").
    virtual void sendCommand(const QString& code) = 0;
    virtual bool isDroppedByServer() const = 0;
    // The transaction link failed too often: the server cannot be reached.
    virtual bool isConnectionLost() const { return false; }
    // The main window runs: the link's poll thread may fetch transactions.
    virtual void setRunning(bool) {}
    virtual link::ControllerStatusTable& controllers() = 0;
    virtual link::DoorNameTable& doors() = 0;
};

// One CDOORCS row as the door list shows it, in index order.
struct DoorListEntry {
    QString name, desc, bus, addr, doorNo, security;  // T_NAME, T_DESC, T_BUS, T_ADDR, T_DOORNO, T_SEC
};

// One CCONTCS row as the controller list shows it, with its site.
struct ControllerListEntry {
    QString name, busNo, addr, siteType, siteName;  // T_NAME, T_BUSNO, T_ADDR, site T_TYPE, T_SITE
};

enum class CardUserList { Installed, Expired, Inactive };

// One card user as the card-user lists show it.
struct CardUserEntry {
    QString cardNo, staffCode, name, department, jobTitle, startDate, endDate, access, active;
};

// The data module as the monitor sees it.
class IMonitorTables {
public:
    virtual ~IMonitorTables() = default;
    virtual bool databaseConnected() = 0;
    virtual std::vector<DoorListEntry> doorList() = 0;
    virtual std::vector<ControllerListEntry> controllerList() = 0;
    // Sets T_SEC of the door ("Y" or "N"); false when the door has no row.
    virtual bool setDoorSecurity(const QString& doorName, bool on) = 0;
    // The card user's T_PHOTO; nothing when the card has no row.
    virtual std::optional<QByteArray> cardPhoto(const QString& cardNo) = 0;
    // All card users; those whose T_EDATE is before today ("yyyy/mm/dd"); those with T_ACTIVE "N".
    virtual std::vector<CardUserEntry> cardUsers(CardUserList /*list*/, const QString& /*today*/) { return {}; }
};

// What the window redraws or does when the monitor's state changes. Every
// method has an empty default.
class IMonitorView {
public:
    virtual ~IMonitorView() = default;
    virtual void bringToFront() {}
    virtual void onlineListChanged() {}
    virtual void alarmListChanged() {}
    virtual void commandListsChanged() {}
    virtual void doorListChanged() {}
    virtual void controllerListChanged() {}
    virtual void lastTransactionChanged() {}
    virtual void alarmPanelChanged(PanelColour) {}
    virtual void floorPlanChanged() {}
    virtual void photoOffered(const QString& /*cardNo*/, const QString& /*name*/) {}
    // The program ends after showing the message.
    virtual void endProgram(const QString& /*message*/) {}
};

}  // namespace gv::client
