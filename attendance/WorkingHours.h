#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace gv::attendance {

// The nine day kinds of a shift, in column order; the weekdays follow
// QDate::dayOfWeek() % 7.
enum class DayKind { Sun, Mon, Tue, Wed, Thu, Fri, Sat, Hl1, Hl2 };
inline constexpr int DayKindCount = 9;

// Column prefix of a day kind: "SUN" .. "SAT", "HL1", "HL2".
QString dayKindPrefix(DayKind kind);

// Start, end and minimum work time of one day kind ("HH:MM" each).
struct DayHours {
    QString start = QStringLiteral("00:00");
    QString end = QStringLiteral("00:00");
    QString minWork = QStringLiteral("00:00");
};

// The 27 day columns (T_SUNS .. T_HL2MINT) and `T_GRACE` shared by `CSHIFT`,
// `CCTASET` and `CCTASETL`.
struct WorkingHours {
    std::array<DayHours, DayKindCount> days;
    QString T_GRACE = QStringLiteral("15");

    DayHours& operator[](DayKind kind) { return days[static_cast<int>(kind)]; }
    const DayHours& operator[](DayKind kind) const { return days[static_cast<int>(kind)]; }

    // The 27 day column names then "T_GRACE", as the tables spell them.
    static QStringList columnNames();
    // Value of a column named without regard to case ("T_MonS", "t_grace");
    // nullopt for a name that is not one of columnNames().
    std::optional<QString> column(QStringView name) const;
    // Sets a column named without regard to case; false for an unknown name.
    bool setColumn(QStringView name, const QString& value);
};

// A row of `CSHIFT`.
struct ShiftRow {
    QString T_NAME;
    QString T_DESC;
    WorkingHours hours;
};

// The single row of `CCTASET` (the rebuild evaluates with shifts only).
struct AttendanceSetting {
    WorkingHours hours;
};

inline const QString DefaultShiftName = QStringLiteral("Default");

// Seed row of `CSHIFT`: "Default", Monday to Friday 08:30-17:00 minimum 08:30,
// Saturday 08:30-13:00 minimum 04:30, grace 15.
ShiftRow defaultShiftSeed();
// The row the shift list's "&Add" creates before its editor opens.
ShiftRow newShiftRow(const QString& name);
// Seed row of `CCTASET` (also the "Default" row of `CCTASETL`).
AttendanceSetting attendanceSettingSeed();

}  // namespace gv::attendance
