#pragma once

#include <QString>

namespace gv::attendance::rebuild {

// Whether the attendance rebuild is running or has work scheduled.
class IRebuildStatus {
public:
    virtual ~IRebuildStatus() = default;
    virtual bool rebuildBusy() const = 0;
};

// Where daily and monthly rebuild requests are queued ("SR1".."SR4").
class IRebuildQueue {
public:
    virtual ~IRebuildQueue() = default;
    virtual void requestDaily(const QString& from, const QString& to, int mode) = 0;
    virtual void requestMonthly(int year, int month) = 0;
    virtual bool dailyPending() const = 0;
    virtual bool monthlyPending() const = 0;
};

}  // namespace gv::attendance::rebuild
