#pragma once

#include <QString>

#include <array>
#include <mutex>
#include <vector>

namespace gv::link {

// A controller row as the link reads it from CCONTCS.
struct ControllerRow {
    QString busNo;  // T_BUSNO
    QString addr;   // T_Addr
    QString name;   // T_Name
};

// A door row as the link reads it from CDOORCS.
struct DoorRow {
    QString bus;     // T_BUS
    QString addr;    // T_Addr
    QString doorNo;  // T_DoorNo
    QString name;    // T_Name
};

struct ControllerStatusEntry {
    QString name;  // at most 12 characters
    bool defined = false;
    bool listed = false;
    int down = 0;  // the main window sets 100 when it sees the unit go down, 0 when up again
};

// 4 buses x 16 units of controller names and states.
class ControllerStatusTable {
public:
    static constexpr int Buses = 4;
    static constexpr int Units = 16;

    // Clears names and defined flags, then fills them from the rows whose address is all digits.
    void load(const std::vector<ControllerRow>& rows);
    ControllerStatusEntry entry(int bus, int unit) const;
    void setDown(int bus, int unit, int down);
    // Defined, listed and down below 5.
    bool up(int bus, int unit) const;

private:
    static bool valid(int bus, int unit) { return bus >= 0 && bus < Buses && unit >= 0 && unit < Units; }
    mutable std::mutex m_lock;
    std::array<std::array<ControllerStatusEntry, Units>, Buses> m_units{};
};

struct DoorNameEntry {
    QString name;  // at most 12 characters
    bool defined = false;
};

// 4 buses x 16 units x 20 doors of door names.
class DoorNameTable {
public:
    static constexpr int Doors = 20;

    void load(const std::vector<DoorRow>& rows);
    DoorNameEntry entry(int bus, int unit, int door) const;

private:
    mutable std::mutex m_lock;
    std::array<std::array<std::array<DoorNameEntry, Doors>, ControllerStatusTable::Units>, ControllerStatusTable::Buses>
        m_doors{};
};

}  // namespace gv::link
