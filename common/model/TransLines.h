#pragma once

#include "common/model/TransRecord.h"

#include <QString>

namespace gv::model {

// Every fixed-width text form of a transaction, each with one encoder and one
// decoder. Encoders always return exactly the stated length in bytes of the
// installation's code page (FixedWidth.h); decoders accept any text and cut it
// by position.

inline constexpr int OnlineLineLength = 156;
inline constexpr int ClientTextLength = 156;
inline constexpr int FeedLineLength = 69;
inline constexpr int StoredRecordLineLength = 187;

// "%-10s%-8s%-2s%-30s%-2s%-2s%-2s%-6s%-12s%-12s%-35s%-20s%-15s":
// date, time, code, description, bus, unit, reader, card, controller, door,
// name, workstation, IP.
QString encodeOnlineLine(const TOnlineTrans& t);
TOnlineTrans decodeOnlineLine(QStringView line);

// "%-10s%-8s%-20s%-15s%-12s%-12s%-2s%-2s%-2s%-6s%-35s%-30s%-2s":
// date, time, workstation, IP, controller, door, bus, unit, reader, card,
// name, description, code.
QString encodeClientText(const TOnlineTrans& t);
TOnlineTrans decodeClientText(QStringView text);

// "%-2s%-8s%-6s%-6s%-35s%-12s": code, date "yyyymmdd", time "hhmmss", card,
// name (its first 30 bytes, padded to 35), door.
QString encodeFeedLine(const FeedRecord& f);
FeedRecord decodeFeedLine(QStringView line);
// The feed record of a monitor record: date and time without separators.
FeedRecord feedRecordOf(const TOnlineTrans& t);

// The sixteen fields of the stored record at their capacities, in order
// (used where whole records are parked outside memory).
QString encodeStoredRecord(const TTransRecord& r);
TTransRecord decodeStoredRecord(QStringView line);

}  // namespace gv::model
