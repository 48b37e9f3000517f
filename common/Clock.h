#pragma once

#include <QDateTime>
#include <cstdint>

namespace gv {

// The wall clock and a monotonic tick count, behind an interface so that
// tests set the date and skip waits.
class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;        // local time
    virtual std::int64_t tickMs() const = 0;  // monotonic milliseconds
};

class SystemClock final : public IClock {
public:
    QDateTime now() const override;
    std::int64_t tickMs() const override;
    static SystemClock& instance();
};

}  // namespace gv
