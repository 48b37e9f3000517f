#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace gv::link {

// A queued controller command: bus, unit, a third number, the two-character
// command and its data.
struct CommandRecord {
    int bus = 0;
    int unit = 0;
    QString command;
    QString data;  // trailing blanks removed
};

// Cuts a 250-character command record. None when it is short, when bus, unit
// or the third number (blanks read as "0") is not a number, or when bus or
// unit is outside 0..3 / 0..15.
std::optional<CommandRecord> parseCommandRecord(const QByteArray& record);

}  // namespace gv::link
