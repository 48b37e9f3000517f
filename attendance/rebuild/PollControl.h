#pragma once

namespace gv::attendance::rebuild {

// The server's bus poll threads as the rebuild worker sees them. Calls come
// in pairs: every suspend() is followed by exactly one resume(), so an
// implementation that counts suspensions keeps polling stopped while a
// client's "SOS" is still in force.
class IPollControl {
public:
    virtual ~IPollControl() = default;
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

// Suspends on construction and resumes on destruction, also on an exception.
class PollSuspension {
public:
    explicit PollSuspension(IPollControl& polls) : m_polls(polls) { m_polls.suspend(); }
    ~PollSuspension() { m_polls.resume(); }
    PollSuspension(const PollSuspension&) = delete;
    PollSuspension& operator=(const PollSuspension&) = delete;

private:
    IPollControl& m_polls;
};

}  // namespace gv::attendance::rebuild
