/*
 * Holds the fixed table of configuration commands and answers three lookups on it: a row by
 * command text and the data's first character, a row's name by outcome letter, and the slice of
 * the data that a row carries as detail. Both searches scan the rows in order and return the first
 * match, so row order decides ties.
 */
#include "controllers/CommandTable.h"

#include <array>

namespace gv::proto {

namespace {

// The two "50" rows differ only in their data prefix, so findCommand picks one by the data's first
// character; "A0" and "i0" share the letter 'G', so commandNameOfLetter returns the name of the
// earlier row.
constexpr std::array<CommandEntry, 25> kCommands = {{
    {"10", 0, 1, 1, 'B', "Set Door Para"},
    {"20", 0, 1, 2, 'D', "Set TimeSet"},
    {"21", 0, 0, 0, 'C', "Clear TimeSet"},
    {"30", 0, 0, 0, 'F', "Set TimeZone"},
    {"31", 0, 0, 0, 'E', "Clear TZ"},
    {"40", 0, 1, 2, '7', "Access Level"},
    {"41", 0, 0, 0, '6', "Clear AccessLv"},
    {"50", '1', 0, 0, '0', "Security On"},
    {"50", '0', 0, 0, '1', "Security Off"},
    {"61", 0, 0, 0, '5', "Clear Memory"},
    {"71", 0, 0, 0, '8', "Clear Card DB"},
    {"80", 0, 0, 0, 'M', "Holiday 1 Date"},
    {"81", 0, 0, 0, 'N', "Holiday 2 Date"},
    {"A0", 0, 1, 6, 'G', "Install Card"},
    {"B0", 0, 1, 6, 'L', "Delete Card"},
    {"D0", 0, 1, 6, 'H', "Set Card Pin"},
    {"E0", 0, 1, 6, 'J', "Card Enable"},
    {"F0", 0, 1, 6, 'I', "Set CardExpiry"},
    {"H0", 0, 1, 6, 'K', "Update Access"},
    {"I0", 0, 0, 0, '4', "Global Param"},
    {"J0", 0, 0, 0, 'A', "Clear LockOut"},
    {"K0", 0, 0, 0, '9', "Clear AnitPB"},
    {"O0", 0, 1, 1, '3', "Pulse Door"},
    {"P0", 0, 0, 0, '2', "Interlock"},
    {"i0", 0, 1, 6, 'G', "Install Card"},
}};

}  // namespace

std::span<const CommandEntry> commandTable()
{
    return kCommands;
}

const CommandEntry* findCommand(QStringView command, QStringView data)
{
    for (const CommandEntry& e : kCommands) {
        if (command != QLatin1String(e.command))
            continue;
        // A row with prefix 0 matches any data, even empty data; a row with a prefix needs
        // non-empty data that starts with it, e.g. command "50" with data "1..." stops at the '1'
        // row.
        if (e.dataPrefix == 0 || (!data.isEmpty() && data.at(0) == QLatin1Char(e.dataPrefix)))
            return &e;
    }
    return nullptr;
}

QString commandNameOfLetter(QChar letter)
{
    for (const CommandEntry& e : kCommands) {
        if (letter == QLatin1Char(e.letter))
            return QString::fromLatin1(e.name);
    }
    return {};
}

QString commandDetail(const CommandEntry& entry, const QString& data)
{
    // detailStart is 1-based: start 1 with length 6 gives data.mid(0, 6), and mid returns fewer
    // characters when the data is shorter. A zero length or a start below 1 gives empty text.
    if (entry.detailLength <= 0 || entry.detailStart < 1)
        return {};
    return data.mid(entry.detailStart - 1, entry.detailLength);
}

}  // namespace gv::proto
