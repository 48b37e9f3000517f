#pragma once

#include <cstdint>
#include <functional>

namespace gv::link {

// The answer function: maps a challenge (or any value below one million) to a
// six-digit handshake value.
int answerOf(int challenge);

// The one-byte slot key of a handshake value. Never zero, so a scrambled body
// always differs from the plain one.
std::uint8_t slotKeyOf(int handshakeValue);

// A challenge 0..64366 as the sum of four draws; draw(n) returns 0..n.
int drawChallenge(const std::function<int(int)>& draw);

// Sequence number of one link: 0..8000, then 0 again.
class SequenceCounter {
public:
    int value() const { return m_value; }
    // Current value, then advance.
    int take()
    {
        const int v = m_value;
        advance();
        return v;
    }
    void advance();

private:
    int m_value = 0;
};

}  // namespace gv::link
