#pragma once

namespace gv::attendance::rebuild {

// Whether the attendance rebuild is running or has work scheduled.
class IRebuildStatus {
public:
    virtual ~IRebuildStatus() = default;
    virtual bool rebuildBusy() const = 0;
};

}  // namespace gv::attendance::rebuild
