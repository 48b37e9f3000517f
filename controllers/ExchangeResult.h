#pragma once

namespace gv::proto {

// Outcome of one exchange with a controller; the values are those the
// callers and logs know.
enum class ExchangeResult : int {
    NotOpen = 0,      // the serial port is not open and the unit is not networked
    BadChecksum = 1,  // a complete reply arrived with a bad checksum (or broken framing)
    NoReply = 2,      // no complete reply within the time-out
    Valid = 4,        // a valid reply was received
    SendFailed = 6,   // the request could not be sent
};

}  // namespace gv::proto
