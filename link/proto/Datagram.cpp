/*
 * Sorts an incoming datagram, first by length and then, for a single byte, by value, into one of
 * three outcomes: ignored, one of four control kinds, or a record candidate.
 */
#include "link/proto/Datagram.h"

#include "link/proto/LinkConstants.h"

namespace gv::link {

DatagramKind classifyDatagram(QByteArrayView datagram)
{
    // Outside MinDatagram..MaxDatagram, the bytes are never looked at.
    if (datagram.size() < MinDatagram || datagram.size() > MaxDatagram)
        return DatagramKind::Ignored;
    if (datagram.size() == 1) {
        switch (datagram[0]) {
        case ConnectByte: return DatagramKind::Connect;
        case DisconnectByte: return DatagramKind::Disconnect;
        case DroppedByte: return DatagramKind::Dropped;
        case ReportReadyByte: return DatagramKind::ReportReady;
        default: break;
        }
    }
    // A single byte with no control value also ends up here as a record candidate.
    return DatagramKind::Record;
}

}  // namespace gv::link
