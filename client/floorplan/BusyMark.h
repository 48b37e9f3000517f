#pragma once

namespace gv::client::floorplan {

// The busy mark of plan work: while a plan is loaded or saved or a point is
// stored, no plan load starts. All of it runs on the window thread, but the
// "Compress/Expand" window lets timers and alarms in while it runs.
class BusyMark {
public:
    bool isSet() const { return m_holds > 0; }

    // Sets the mark for its lifetime (holds may nest).
    class Hold {
    public:
        explicit Hold(BusyMark& mark) : m_mark(mark) { ++m_mark.m_holds; }
        ~Hold() { --m_mark.m_holds; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        BusyMark& m_mark;
    };

private:
    int m_holds = 0;
};

} // namespace gv::client::floorplan
