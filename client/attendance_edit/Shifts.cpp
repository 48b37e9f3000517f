/*
 * Edits working-shift rows in the shift table, whose key is the shift name. add seeds a new row
 * from newShiftRow's defaults, read and modify copy every WorkingHours column between the table
 * and a ShiftRow, and remove protects the default shift. Each table operation first positions the
 * shared shift table cursor with findKey, then inserts, edits or removes. The static helpers build
 * the "HH:MM" texts, intervals, grace values and captions the editor shows.
 */
#include "client/attendance_edit/Shifts.h"

#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"

#include <algorithm>

namespace gv::client::attendance_edit {

using gv::attendance::DayHours;
using gv::attendance::DayKind;
using gv::attendance::ShiftRow;
using gv::attendance::WorkingHours;

TShifts::TShifts(TGardovaDB& module, IMessageBoxes& boxes) : m_module(module), m_boxes(boxes) {}

QString TShifts::hhmm(int hours, int minutes)
{
    // Zero-pads both parts without checking ranges, so (8, 5) gives "08:05".
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

DayHours TShifts::interval(int startHours, int startMinutes, int endHours, int endMinutes, const QString& minWork)
{
    // Each part is clamped (hours 0..23, minutes 0..59) before being turned into minutes since
    // midnight.
    const int start = qBound(0, startHours, 23) * 60 + qBound(0, startMinutes, 59);
    // An end before the start is raised to it: 22:00 to 21:00 gives start 1320 and end max(1320,
    // 1260) = 1320, so both read "22:00".
    const int end = std::max(start, qBound(0, endHours, 23) * 60 + qBound(0, endMinutes, 59));
    DayHours h;
    h.start = hhmm(start / 60, start % 60);
    h.end = hhmm(end / 60, end % 60);
    h.minWork = minWork;
    return h;
}

int TShifts::graceMinutes(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // "5" gives 5, "120" is capped to 99, "-3" rises to 0, and a non-number such as "abc" gives
    // 15.
    return ok ? qBound(0, v, MaxGrace) : 15;
}

QString TShifts::dayCaption(const DayHours& hours, const QString& to)
{
    return hours.start + u' ' + to + u' ' + hours.end;
}

QString TShifts::dayKindCaption(DayKind kind)
{
    static const char* const names[] = {"Sunday", "Monday",   "Tuesday",   "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Holiday I", "Holiday II"};
    // The array is indexed by the enum's integer value, so its nine entries must follow DayKind's
    // declaration order.
    return QLatin1String(names[static_cast<int>(kind)]);
}

std::optional<QString> TShifts::add(const QString& typed)
{
    // The name is cut but not trimmed: "  NightShift-Long" becomes "  NightShift", and only the
    // blank check ignores spaces.
    const QString name = typed.left(NameWidth);
    if (name.trimmed().isEmpty()) {
        m_boxes.error(Title, BlankNameText);
        return std::nullopt;
    }
    db::Table& t = m_module.table(ClientTable::Shift);
    // The lookup uses the cut name, so "  NightShift-Other" collides with an existing "
    // NightShift".
    if (t.findKey({name})) {
        m_boxes.error(Title, name + u' ' + ExistText);
        return std::nullopt;
    }
    const ShiftRow row = gv::attendance::newShiftRow(name);
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), name);
    // Every working-hours column gets its value from newShiftRow, dereferencing column() for each
    // name that columnNames lists.
    for (const QString& c : WorkingHours::columnNames())
        t.setFieldText(c, *row.hours.column(c));
    t.post();
    return name;
}

std::optional<ShiftRow> TShifts::read(const QString& name)
{
    db::Table& t = m_module.table(ClientTable::Shift);
    if (!t.findKey({name}))
        return std::nullopt;
    ShiftRow row;
    row.T_NAME = t.fieldText(QStringLiteral("T_NAME"));
    row.T_DESC = t.fieldText(QStringLiteral("T_DESC"));
    for (const QString& c : WorkingHours::columnNames())
        row.hours.setColumn(c, t.fieldText(c));
    return row;
}

bool TShifts::modify(const QString& name, const ShiftRow& edited)
{
    db::Table& t = m_module.table(ClientTable::Shift);
    if (!t.findKey({name}))
        return false;
    t.edit();
    // The description is cut to 30 characters before it is stored.
    t.setFieldText(QStringLiteral("T_DESC"), edited.T_DESC.left(DescriptionWidth));
    for (const QString& c : WorkingHours::columnNames()) {
        // The grace column is matched without regard to case and stored normalised: "5" becomes
        // "05", and a non-number becomes "15".
        if (c.compare(QStringLiteral("T_GRACE"), Qt::CaseInsensitive) == 0)
            t.setFieldText(c, QStringLiteral("%1").arg(graceMinutes(edited.hours.T_GRACE), 2, 10, QLatin1Char('0')));
        else
            t.setFieldText(c, *edited.hours.column(c));
    }
    t.post();
    return true;
}

bool TShifts::remove(const QString& name)
{
    db::Table& t = m_module.table(ClientTable::Shift);
    // The default shift is checked first and by its trimmed name, so " Default" is refused as
    // well.
    if (name.trimmed() == gv::attendance::DefaultShiftName) {
        m_boxes.error(Title, DefaultDeleteText);
        return false;
    }
    if (t.isEmpty()) {
        m_boxes.error(Title, NoRecordText);
        return false;
    }
    // An unknown name returns false without a message, and the confirmation comes only after the
    // row has been found.
    if (!t.findKey({name}) || !m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    return true;
}

}  // namespace gv::client::attendance_edit
