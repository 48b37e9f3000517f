/*
 * Maps the flat column names of the working-hours tables onto WorkingHours fields, and builds the
 * seed rows. A day column name is "T_" plus one of nine day prefixes plus "S", "E" or "MINT".
 * findDayColumn turns such a name into a day index and a part index, and field() turns the part
 * index into start, end or minWork, so column() and setColumn() share one lookup. T_GRACE is
 * handled apart from the day columns. hoursWith gives Monday to Friday one DayHours and Saturday
 * another, and leaves Sunday and both holiday kinds at their "00:00" defaults.
 */
#include "attendance/WorkingHours.h"

namespace gv::attendance {

namespace {

// Order matches DayKind, so index k is static_cast<int>(kind).
constexpr const char* Prefixes[DayKindCount] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "HL1", "HL2"};
// Part index 0, 1, 2 means start, end, minWork, the same order field() uses.
constexpr const char* Suffixes[3] = {"S", "E", "MINT"};

// part is the index findDayColumn reports, 0..2.
QString* field(DayHours& hours, int part)
{
    QString* fields[3] = {&hours.start, &hours.end, &hours.minWork};
    return fields[part];
}

// Finds the day column "T_" + prefix + suffix; false when name is no such column.
bool findDayColumn(QStringView name, int* kind, int* part)
{
    for (int k = 0; k < DayKindCount; ++k) {
        for (int p = 0; p < 3; ++p) {
            // Builds each of the 27 candidate names and compares without regard to case, so
            // "t_mons" gives kind 1, part 0.
            if (name.compare(QStringLiteral("T_%1%2").arg(QLatin1String(Prefixes[k]), QLatin1String(Suffixes[p])),
                             Qt::CaseInsensitive) == 0) {
                *kind = k;
                *part = p;
                return true;
            }
        }
    }
    return false;
}

WorkingHours hoursWith(const DayHours& weekday, const DayHours& saturday)
{
    WorkingHours h;
    for (DayKind k : {DayKind::Mon, DayKind::Tue, DayKind::Wed, DayKind::Thu, DayKind::Fri})
        h[k] = weekday;
    h[DayKind::Sat] = saturday;
    return h;
}

}  // namespace

QString dayKindPrefix(DayKind kind)
{
    return QLatin1String(Prefixes[static_cast<int>(kind)]);
}

QStringList WorkingHours::columnNames()
{
    QStringList names;
    for (const char* prefix : Prefixes)
        for (const char* suffix : Suffixes)
            names << QStringLiteral("T_%1%2").arg(QLatin1String(prefix), QLatin1String(suffix));
    // T_GRACE comes after the 27 day columns, 28 names in all.
    names << QStringLiteral("T_GRACE");
    return names;
}

std::optional<QString> WorkingHours::column(QStringView name) const
{
    // Checked first because findDayColumn knows only the day columns.
    if (name.compare(u"T_GRACE", Qt::CaseInsensitive) == 0)
        return T_GRACE;
    int kind = 0;
    int part = 0;
    if (!findDayColumn(name, &kind, &part))
        return std::nullopt;
    // A copy is taken because field() needs a non-const DayHours and this method is const.
    DayHours copy = days[kind];
    return *field(copy, part);
}

bool WorkingHours::setColumn(QStringView name, const QString& value)
{
    if (name.compare(u"T_GRACE", Qt::CaseInsensitive) == 0) {
        T_GRACE = value;
        return true;
    }
    int kind = 0;
    int part = 0;
    if (!findDayColumn(name, &kind, &part))
        return false;
    *field(days[kind], part) = value;
    return true;
}

ShiftRow defaultShiftSeed()
{
    return {DefaultShiftName, QStringLiteral("Default Shift"),
            hoursWith({"08:30", "17:00", "08:30"}, {"08:30", "13:00", "04:30"})};
}

ShiftRow newShiftRow(const QString& name)
{
    // New rows have a blank description, 08:30-18:00 on weekdays, 08:30-13:30 on Saturday, and
    // every minimum at "00:00".
    return {name, QString(), hoursWith({"08:30", "18:00", "00:00"}, {"08:30", "13:30", "00:00"})};
}

AttendanceSetting attendanceSettingSeed()
{
    // Saturday gets {}, so all three of its times stay "00:00"; weekdays are 08:30-17:30.
    return {hoursWith({"08:30", "17:30", "00:00"}, {})};
}

}  // namespace gv::attendance
