/*
 * Keeps leave days as joined strings in a set, so look-ups ignore surrounding blanks.
 */
#include "attendance/LeaveDays.h"

namespace gv::attendance {

QString LeaveDays::key(const QString& date, const QString& cardNo)
{
    // '|' separates the two parts.
    return date.trimmed() + u'|' + cardNo.trimmed();
}

void LeaveDays::add(const QString& date, const QString& cardNo)
{
    m_keys.insert(key(date, cardNo));
}

bool LeaveDays::contains(const QString& date, const QString& cardNo) const
{
    return m_keys.contains(key(date, cardNo));
}

}  // namespace gv::attendance
