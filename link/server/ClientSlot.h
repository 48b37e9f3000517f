#pragma once

#include "link/proto/LinkAuth.h"
#include "link/proto/LinkConstants.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace gv::link {

// One of the server's three client slots (TClientRec).
struct TClientRec {
    bool inUse = false;
    bool secured = false;
    bool challenged = false;  // an "SCC" was answered and its "SCL" is still due
    QDateTime connectedSince;
    QDateTime loggedOnSince;
    QDateTime unsecuredSince;  // since the connect byte or the last "SCC" of a secured slot
    std::int32_t timeOut = 0;  // seconds left
    std::uint8_t key = 0;
    std::int32_t handshakeValue = 0;
    QString userName;     // at most 20; a log-on keeps 12
    QString ipAddress = QString::fromLatin1(NoAddress);
    QString workstation;  // at most 20
    // The server address the client's connect byte came to; the dropped and
    // report-ready bytes go out from it.
    QString serverAddress;
    // "SOS" from this slot holds the poll threads until its "SOE", log-off,
    // drop, time-out or the suspension limit.
    bool suspending = false;
    QDateTime suspendedSince;
    // Sequence number of the last record acted on, per link (-1: none yet);
    // a record not ahead of it is a replay and is dropped.
    int lastCommandSequence = -1;
    int lastPollSequence = -1;
    // Records that failed the slot's match, counted from forgedSinceMs
    // (the clock's tick); a few within a second reset the slot.
    int forged = 0;
    std::int64_t forgedSinceMs = 0;
    // The authenticated mode's session, from the "SCC" answer on.
    LinkSession session;
};

// What the command thread reads of a slot.
struct SlotIdentity {
    QString userName;
    QString workstation;
    QString ipAddress;
};

}  // namespace gv::link
