#pragma once

#include <QByteArray>
#include <QDateTime>

namespace gv::proto {

inline constexpr const char* ClockCommand = "00";

// "00" data: the local time as "yyyymmddhhnnss". The reply is not examined.
QByteArray clockCommandData(const QDateTime& now);

}  // namespace gv::proto
