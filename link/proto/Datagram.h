#pragma once

#include <QByteArrayView>

namespace gv::link {

enum class DatagramKind {
    Ignored,      // empty or longer than 500 bytes
    Connect,      // 0x01
    Disconnect,   // 0x02
    Dropped,      // 0x03
    ReportReady,  // 0x13
    Record,       // anything else: a link record candidate (its length is checked by decoding)
};

// Exactly-one-byte datagrams with a control value are control datagrams; a
// 249-byte record whose scrambled body contains such a byte is still a record.
DatagramKind classifyDatagram(QByteArrayView datagram);

}  // namespace gv::link
