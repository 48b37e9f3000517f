#pragma once

#include "attendance/AttendanceFormats.h"
#include "attendance/WorkingHours.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace gv::attendance {

// The recurring holidays of both types: at most 30 month-and-day values
// "MMDD" each, "0000" in unused slots.
class HolidayLists {
public:
    static constexpr int Capacity = 30;

    HolidayLists();
    // From the `T_DATE` values of `CHOL1` and `CHOL2` in date-index order:
    // the first four characters of the first 30 rows of each.
    static HolidayLists fromRows(const QStringList& type1Dates, const QStringList& type2Dates);

    // Hl1 when the day's "MMDD" is a type I holiday, else Hl2 when it is a
    // type II holiday, else the day's weekday.
    DayKind dayKind(QDate day) const;
    bool isHoliday(QDate day) const;

    const std::array<QString, Capacity>& type1() const { return m_type1; }
    const std::array<QString, Capacity>& type2() const { return m_type2; }

private:
    std::array<QString, Capacity> m_type1;
    std::array<QString, Capacity> m_type2;
};

// The rules of one card holder's day, in minutes since midnight.
struct ShiftDay {
    QString shiftName;  // the shift row actually used
    DayKind kind = DayKind::Sun;
    int start = 0;
    int end = 0;
    int minWork = 0;  // 0 = no minimum
    int grace = DefaultGraceMinutes;

    // Start and end both "00:00".
    bool isNonWorking() const { return start == 0 && end == 0; }
};

// The shift rows held in memory for a job; look-ups never touch the database.
class ShiftTable {
public:
    explicit ShiftTable(std::vector<ShiftRow> rows);

    // The row named name (blanks around either side ignored); the row
    // "Default" when the name is empty or unknown; the seed "Default" when the
    // table has no such row either.
    const ShiftRow& find(const QString& name) const;

    // The day's start, end and minimum of the named shift, with the holiday
    // kinds taking the place of the weekday, and the shift's grace.
    ShiftDay dayFor(const QString& shiftName, QDate day, const HolidayLists& holidays) const;

private:
    std::vector<ShiftRow> m_rows;
    QHash<QString, qsizetype> m_byName;  // trimmed name -> first row of that name
    ShiftRow m_seed;
};

}  // namespace gv::attendance
