/*
 * Formats a date-time as fourteen digits, year down to seconds, in Latin-1 bytes.
 */
#include "controllers/ClockCommand.h"

namespace gv::proto {

QByteArray clockCommandData(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
}

}  // namespace gv::proto
