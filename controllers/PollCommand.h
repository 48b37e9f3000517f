#pragma once

#include "common/model/TransactionBuilder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace gv::proto {

inline constexpr int EventLength = 28;
inline constexpr int MaxEventsPerReply = 9;

// "M0" data: the next sequence number zero-padded to 4 or 6 digits.
QByteArray pollData(std::int32_t nextSequence, int sequenceDigits);

// One controller event of a poll reply, in the forms the builder takes.
struct ControllerEvent {
    QString date;    // "yyyy/mm/dd"
    QString time;    // "hh:mm:ss"
    QString card;    // six characters as sent
    QString reader;  // two characters as sent
    QString code;    // "C" + the event byte
};

struct PollReply {
    bool accepted = false;  // false: the poll counts as failed
    QString error;          // why it was not accepted
    std::vector<ControllerEvent> events;  // the events with valid dates and times
    int droppedEvents = 0;                // complete events with an impossible date or time
    std::optional<std::int32_t> nextSequence;  // when the reply carried one, all digits
};

// Decodes the reply text of an "M0" exchange (from its STX, without the
// checksum byte) for the unit at `unit` whose model uses `sequenceDigits`.
PollReply decodePollReply(QByteArrayView reply, int unit, int sequenceDigits);

// Whether a decoded reply follows from the number the poll asked for: n
// events lead to asked + n (wrapping to 0 after maxSequence - 1 or after
// maxSequence). A reply without events always follows: a controller that
// does not hold the number asked says where to go on from. Asking for
// maxSequence itself restarts the count: only a reply without events follows.
// A reply that does not follow answers an earlier poll of another number and
// arrived late; its events were taken, or will be, from its own poll.
bool followsFromPoll(const PollReply& reply, std::int32_t asked, std::int32_t maxSequence);

// Decodes one 28-character event; nothing when its date or time is impossible.
std::optional<ControllerEvent> decodeEvent(QStringView text);

// The builder's input for an event of the controller at bus, unit.
model::TransInput eventTransaction(const ControllerEvent& e, int bus, int unit);

}  // namespace gv::proto
