/*
 * Plain arithmetic for the greeting: the challenge-to-answer function, the folding of a value into
 * a one-byte slot key, the drawing of a challenge, and the wrapping sequence counter.
 */
#include "link/proto/Handshake.h"

#include "link/proto/LinkConstants.h"

#include <algorithm>

namespace gv::link {

int answerOf(int challenge)
{
    // A negative challenge is answered as its magnitude, worked in 64 bits.
    const std::int64_t c = challenge < 0 ? -std::int64_t(challenge) : challenge;
    return int((AnswerMultiplier * (c % AnswerModulus) + AnswerAddend) % AnswerModulus);
}

std::uint8_t slotKeyOf(int handshakeValue)
{
    const auto v = std::uint32_t(handshakeValue);
    // XOR of the four bytes with the top bit forced on: 0x00010203 folds to 0x03 ^ 0x02 ^ 0x01 ^
    // 0x00 = 0x00, then becomes 0x80.
    const std::uint8_t folded = std::uint8_t(v ^ (v >> 8) ^ (v >> 16) ^ (v >> 24));
    return std::uint8_t(folded | 0x80);
}

int drawChallenge(const std::function<int(int)>& draw)
{
    // Three draws of 0..16091 and one of 0..16093: at most 64366.
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += std::clamp(draw(16091), 0, 16091);
    sum += std::clamp(draw(16093), 0, 16093);
    return sum;
}

void SequenceCounter::advance()
{
    // After SequenceMax the counter restarts at 0.
    m_value = m_value >= SequenceMax ? 0 : m_value + 1;
}

}  // namespace gv::link
