/*
 * Holds the fixed catalogue of the client's data-module tables and the orders in which they are
 * opened and closed. kTables maps each ClientTable to its component name, bare table name and
 * index. tableInfo indexes kTables directly by the enum value, so its rows must stay in enum
 * order. kSteps groups the components into labelled progress steps for opening, and kCloseOrder
 * lists the closing order. namedTables and distinctShiftSql derive the table names and one query
 * from them.
 */
#include "client/ClientTables.h"

#include <array>
#include <stdexcept>

namespace gv::client {

namespace {

using T = ClientTable;

// Row n must describe enum value n, because tableInfo and the data module both index by the cast
// value. Several components share one table: UserTable and FindUserTable both use CUSERCS, and so
// do each controller and door pair.
constexpr std::array<ClientTableInfo, 27> kTables{{
    {T::Depart, "DepartTable", "CDEPART", "I_ENAME"},
    {T::Job, "JobTable", "CJOB", "I_KNAME"},
    {T::FloorZone, "FloorZoneTable", "CFZ", "I_HNAME"},
    {T::TimeZone, "TimeZoneTable", "CTZ", "I_NAME"},
    {T::User, "UserTable", "CUSERCS", "I_CARDNO"},
    {T::FindUser, "FindUserTable", "CUSERCS", "I_CARDNO"},
    {T::Controller, "ControllerTable", "CCONTCS", "I_DNAME"},
    {T::ControllerReadOnly, "ControllerReadOnly", "CCONTCS", "I_DNAME"},
    {T::Door, "DoorTable", "CDOORCS", "I_FNAME"},
    {T::DoorReadOnly, "DoorReadOnly", "CDOORCS", "I_FNAME"},
    {T::Param, "ParamTable", "CPARAMCS", ""},
    {T::Holiday1, "Holiday1Table", "CHOL1", "I_IDATE"},
    {T::Holiday2, "Holiday2Table", "CHOL2", "I_JDATE"},
    {T::Access, "AccessTable", "CACCESS", "I_ANAME"},
    {T::FloorAccess, "FloorAccessTable", "CFACC", "I_GNAME"},
    {T::SysUser, "SysUserTable", "CSUSERCS", "I_USERID"},
    {T::Menu, "MenuTable", "CMENUCS", "I_ONAME"},
    {T::Map, "MapTable", "CMAPCS", "I_MAPID"},
    {T::TimeAtt, "TimeAttTable", "CCTIMECS", "I_CDATE"},
    {T::TimeAttSetting, "TimeAttSettingTable", "CCTASET", ""},
    {T::TimeAttSettingList, "TimeAttSettingListTable", "CCTASETL", "I_BNAME"},
    {T::TimeAttMonthly, "TimeAttMonthlyTable", "CMTIME", "I_NDATE"},
    {T::TimeSet, "TimeSetTable", "CTIMESET", "I_PNAME"},
    {T::Leave, "LeaveTable", "CLEAVECS", "I_MDATE"},
    {T::LeaveType, "LeaveTypeTable", "CLTYPECS", "I_LNAME"},
    {T::Site, "SiteTable", "CSITE", "I_ZNAME"},
    {T::Shift, "ShiftTable", "CSHIFT", "I_SNAME"},
}};

// Each array is one step's group of components; a group can hold several, such as both user
// components in step 5.
constexpr std::array<T, 1> kDepart{T::Depart};
constexpr std::array<T, 1> kJob{T::Job};
constexpr std::array<T, 1> kFloorZone{T::FloorZone};
constexpr std::array<T, 1> kTimeZone{T::TimeZone};
constexpr std::array<T, 2> kUser{T::User, T::FindUser};
constexpr std::array<T, 2> kController{T::Controller, T::ControllerReadOnly};
constexpr std::array<T, 2> kDoor{T::Door, T::DoorReadOnly};
constexpr std::array<T, 1> kParam{T::Param};
constexpr std::array<T, 2> kHoliday{T::Holiday1, T::Holiday2};
constexpr std::array<T, 1> kAccess{T::Access};
constexpr std::array<T, 1> kFloorAccess{T::FloorAccess};
constexpr std::array<T, 1> kSysUser{T::SysUser};
constexpr std::array<T, 1> kMenu{T::Menu};
constexpr std::array<T, 1> kMap{T::Map};
constexpr std::array<T, 1> kTimeAtt{T::TimeAtt};
// The time attendance component belongs to step 15 and again to step 16, so one pass opens it
// twice.
constexpr std::array<T, 3> kTimeAttSetting{T::TimeAtt, T::TimeAttSetting, T::TimeAttSettingList};
constexpr std::array<T, 1> kMonthly{T::TimeAttMonthly};
constexpr std::array<T, 1> kTimeSet{T::TimeSet};
constexpr std::array<T, 2> kLeave{T::Leave, T::LeaveType};
constexpr std::array<T, 1> kSite{T::Site};
constexpr std::array<T, 1> kShift{T::Shift};

// Together the steps cover all 27 components. Their positions rise from 5 to 98 and only set what
// the progress bar shows.
const std::array<OpenStep, 21> kSteps{{
    {"1. Department Table", 5, kDepart},
    {"2. Job Title Table", 10, kJob},
    {"3. Floor Zone Table", 15, kFloorZone},
    {"4. Time Zone Table", 20, kTimeZone},
    {"5. User Table", 25, kUser},
    {"6. Controller Table", 30, kController},
    {"7. Door Table", 35, kDoor},
    {"8. Parameter Table", 40, kParam},
    {"9. Holiday Table", 45, kHoliday},
    {"10. Door Access Table", 50, kAccess},
    {"11. Floor Access Table", 55, kFloorAccess},
    {"12. System User Table", 60, kSysUser},
    {"13. Menu Command Table", 65, kMenu},
    {"14. Map Table", 80, kMap},
    {"15. Time Attendance Table", 83, kTimeAtt},
    {"16. Time Attendance Setting Table", 86, kTimeAttSetting},
    {"17. Monthly Time Attendance Table", 88, kMonthly},
    {"18. Time Set Table", 90, kTimeSet},
    {"19. Leave Table", 92, kLeave},
    {"20. Site Table", 96, kSite},
    {"21. Shift Table", 98, kShift},
}};

// The fixed order first; the components it leaves out after it, so that
// every table ends closed.
constexpr std::array<T, 28> kCloseOrder{
    T::LeaveType, T::Leave,   T::Site,        T::Depart,  T::Job,     T::TimeSet,        T::FloorZone,
    T::TimeZone,  T::User,    T::Controller,  T::Door,    T::Param,   T::Holiday1,       T::Access,
    T::FloorAccess, T::User,  T::SysUser,     T::Menu,    T::Map,     T::TimeAtt,        T::TimeAttSetting,
    T::TimeAttSettingList, T::TimeAttMonthly, T::Shift,
    T::Holiday2,  T::FindUser, T::ControllerReadOnly, T::DoorReadOnly,
};

}  // namespace

std::span<const ClientTableInfo> clientTables()
{
    return kTables;
}

const ClientTableInfo& tableInfo(ClientTable id)
{
    const auto i = static_cast<std::size_t>(id);
    // A value outside the 27 rows, such as a cast integer, throws out_of_range instead of reading
    // past the array.
    if (i >= kTables.size())
        throw std::out_of_range("unknown client table");
    return kTables[i];
}

std::span<const OpenStep> openSteps()
{
    return kSteps;
}

std::span<const ClientTable> closeOrder()
{
    return kCloseOrder;
}

QStringList namedTables()
{
    QStringList names;
    // Shared tables are listed once, so the 27 components give 24 names in first-seen order; the
    // two transaction tables make 26.
    for (const ClientTableInfo& t : kTables)
        if (!names.contains(QLatin1String(t.table)))
            names << QLatin1String(t.table);
    names << QStringLiteral("CTRANSCS") << QStringLiteral("CTRACK");
    return names;
}

QString distinctShiftSql(const QString& userTableName)
{
    // Grouping on T_SHIFT returns one row per distinct value across all card users, sorted
    // ascending.
    return QStringLiteral("SELECT T_SHIFT FROM %1 GROUP BY T_SHIFT ORDER BY T_SHIFT").arg(userTableName);
}

}  // namespace gv::client
