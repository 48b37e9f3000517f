#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace gv::server {

using Translator = std::function<QString(const QString&)>;

// The status bar clock: "ddd dd/mm/yyyy hh:mm:ss AM/PM" (English day names).
QString clockText(const QDateTime& t);

// "Free Space" " : " value "%-8.2f" and "MegaBytes", or "GigaBytes" above 1024 MB.
QString diskSpaceText(std::int64_t freeBytes, const Translator& tr = {});

// Free bytes available to us on the drive of the folder; nothing when unknown.
std::optional<std::int64_t> freeDiskBytes(const QString& folder);

// Notices a change of the system time: the wall clock moving by more than the
// tolerance against the monotonic clock between two checks.
class TTimeChangeWatch {
public:
    static constexpr std::int64_t DefaultToleranceMs = 2000;

    explicit TTimeChangeWatch(const IClock& clock, std::int64_t toleranceMs = DefaultToleranceMs);
    // True once per jump; the next check compares against the new time.
    bool check();

private:
    const IClock& m_clock;
    std::int64_t m_tolerance;
    QDateTime m_wall;
    std::int64_t m_tick;
};

}  // namespace gv::server
