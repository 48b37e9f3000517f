/*
 * Holds a job's recurring holidays and shift rows in memory and answers which hours apply for a
 * day and a shift name. In dayFor, HolidayLists picks the day's kind, and the shift row supplies
 * the hours for that kind plus the shift's grace.
 */
#include "attendance/ShiftLookup.h"

#include "attendance/AttendanceFormats.h"

#include <algorithm>

namespace gv::attendance {

namespace {

const QString NoHoliday = QStringLiteral("0000");

bool listed(const std::array<QString, HolidayLists::Capacity>& list, const QString& monthDay)
{
    return std::find(list.begin(), list.end(), monthDay) != list.end();
}

void fill(std::array<QString, HolidayLists::Capacity>& list, const QStringList& dates)
{
    const qsizetype n = std::min<qsizetype>(dates.size(), HolidayLists::Capacity);
    // Only the "MMDD" part is kept; slots beyond the given dates keep "0000".
    for (qsizetype i = 0; i < n; ++i)
        list[i] = dates[i].left(4);
}

}  // namespace

HolidayLists::HolidayLists()
{
    m_type1.fill(NoHoliday);
    m_type2.fill(NoHoliday);
}

HolidayLists HolidayLists::fromRows(const QStringList& type1Dates, const QStringList& type2Dates)
{
    HolidayLists lists;
    fill(lists.m_type1, type1Dates);
    fill(lists.m_type2, type2Dates);
    return lists;
}

DayKind HolidayLists::dayKind(QDate day) const
{
    const QString monthDay = formatMonthDay(day);
    if (listed(m_type1, monthDay))
        return DayKind::Hl1;
    if (listed(m_type2, monthDay))
        return DayKind::Hl2;
    // QDate numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves the other days at
    // 1..6.
    return static_cast<DayKind>(day.dayOfWeek() % 7);
}

bool HolidayLists::isHoliday(QDate day) const
{
    const DayKind kind = dayKind(day);
    return kind == DayKind::Hl1 || kind == DayKind::Hl2;
}

ShiftTable::ShiftTable(std::vector<ShiftRow> rows) : m_rows(std::move(rows)), m_seed(defaultShiftSeed())
{
    // The first row of a name wins, as a key search would find it.
    for (qsizetype i = qsizetype(m_rows.size()) - 1; i >= 0; --i)
        m_byName[m_rows[i].T_NAME.trimmed()] = i;
}

const ShiftRow& ShiftTable::find(const QString& name) const
{
    const QString wanted = name.trimmed();
    // An empty name goes straight to the default row.
    auto it = wanted.isEmpty() ? m_byName.constEnd() : m_byName.constFind(wanted);
    if (it == m_byName.constEnd())
        it = m_byName.constFind(DefaultShiftName);
    // A table row is preferred; m_seed serves only when no row is named DefaultShiftName.
    return it == m_byName.constEnd() ? m_seed : m_rows[it.value()];
}

ShiftDay ShiftTable::dayFor(const QString& shiftName, QDate day, const HolidayLists& holidays) const
{
    const ShiftRow& row = find(shiftName);
    ShiftDay result;
    result.shiftName = row.T_NAME.trimmed();
    result.kind = holidays.dayKind(day);
    const DayHours& hours = row.hours[result.kind];
    result.start = timeMinutes(hours.start);
    result.end = timeMinutes(hours.end);
    result.minWork = timeMinutes(hours.minWork);
    result.grace = graceMinutes(row.hours.T_GRACE);
    return result;
}

}  // namespace gv::attendance
