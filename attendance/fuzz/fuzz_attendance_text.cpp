// Request payloads, time columns and day rows read from outside must never
// crash or hang the attendance rules.
#include "attendance/AttendanceFormats.h"
#include "attendance/Calendar.h"
#include "attendance/DayRowUpdates.h"
#include "attendance/MonthlyTotals.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace gv::attendance;

// Latin-1 maps every byte to one character, so any input becomes text. The same text feeds every
// parser and, cut at fixed offsets, the day row fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    parseDailyRequest(text);
    parseMonthRequest(text);
    parseTime(text);
    parseTotal(text);
    graceMinutes(text);

    // Static, so the shift table is built once and shared by all runs.
    static const ShiftTable shifts({defaultShiftSeed()});
    const HolidayLists holidays = HolidayLists::fromRows({text}, {text.mid(4)});
    DayRow row;
    row.T_DATE = text.left(10);
    row.T_SHIFT = text.mid(10, 12);
    row.STATUS = text.mid(22, 15);
    row.WORKEDH = text.mid(37, 5);
    row.OTH = text.mid(42, 5);
    // The parity of the size switches the leave flag between runs.
    reevaluateDayRow(row, text.mid(47, 5), text.mid(52, 5), shifts, holidays, size % 2 == 0);

    const std::vector<Swipe> swipes = {{text.left(2), text.mid(2, 8), text.mid(10)}, {"C0", text, text}};
    // size % 3 picks the capture mode; a size that is a multiple of 3 takes InAndOutReader.
    applyCapture(row, captureSwipes(size % 3 ? CaptureMode::InReaderOnly : CaptureMode::InAndOutReader, {}, swipes),
                 shifts, holidays, false, true);
    MonthRow month = newMonthRow(text.left(7), {});
    // Puts arbitrary text in the total that addDaysToMonth adds to.
    month.TOTALWH = text.right(6);
    addDaysToMonth(month, std::vector<DayRow>{row});
    return 0;
}
