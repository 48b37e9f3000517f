/*
 * Derives a day row's six key columns and splits its STATUS flag string into single-character flag
 * columns.
 */
#include "attendance/AttendanceRows.h"

namespace gv::attendance {

void DayRow::fillKeys()
{
    IFIELD = (T_DATE + CARDNO).left(width::Key);
    ICFIELD = (CARDNO + T_DATE).left(width::Key);
    IDFIELD = IFIELD;
    // left(7) keeps the "YYYY/MM" part, so this is a month key.
    IAFIELD = (T_DATE.left(7) + CARDNO).left(width::Key);
    ISDFIELD = (STAFF + T_DATE).left(width::Key);
    IDSFIELD = (T_DATE + STAFF).left(width::Key);
}

void DayRow::copyFlags()
{
    if (STATUS.size() <= 7)
        return;
    // The order matches STATUS positions 1..8.
    QString* flags[] = {&EARLYIN, &EARLYOUT, &LATEIN, &LATEOUT, &ICOMP, &ABSENT, &NONWORK, &OT};
    for (int i = 0; i < 8; ++i)
        *flags[i] = i < STATUS.size() ? QString(STATUS[i]) : QString();
}

}  // namespace gv::attendance
