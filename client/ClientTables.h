#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace gv::client {

// The tables the client's data module holds, one per component.
enum class ClientTable {
    Depart,
    Job,
    FloorZone,
    TimeZone,
    User,
    FindUser,
    Controller,
    ControllerReadOnly,
    Door,
    DoorReadOnly,
    Param,
    Holiday1,
    Holiday2,
    Access,
    FloorAccess,
    SysUser,
    Menu,
    Map,
    TimeAtt,
    TimeAttSetting,
    TimeAttSettingList,
    TimeAttMonthly,
    TimeSet,
    Leave,
    LeaveType,
    Site,
    Shift,
};

struct ClientTableInfo {
    ClientTable id;
    const char* component;  // the data module's name for it
    const char* table;      // bare table name
    const char* index;      // the index it is opened on; "" for natural order
};

// Every component, in the order of ClientTable.
std::span<const ClientTableInfo> clientTables();
const ClientTableInfo& tableInfo(ClientTable id);

// One labelled step of opening every table, with the bar position it shows.
struct OpenStep {
    const char* label;
    int position;
    std::span<const ClientTable> tables;
};
std::span<const OpenStep> openSteps();

// The order in which closing every table closes them (card users twice).
std::span<const ClientTable> closeOrder();

// The bare names of the 26 tables the data module names: its own and the
// two transaction tables that only queries read.
QStringList namedTables();

// The distinct working shifts of the card users, one row each, in order.
// The same text serves every engine: plain GROUP BY, no engine extension.
QString distinctShiftSql(const QString& userTableName);

}  // namespace gv::client
