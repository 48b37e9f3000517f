#pragma once

#include <QString>

#include <span>

namespace gv::proto {

// A configuration command: its outcome transactions are "D", "E" or "F" + letter.
struct CommandEntry {
    const char* command;  // two characters
    char dataPrefix;      // first character the data must start with; 0: any
    int detailStart;      // 1-based slice of the data carried as the card text
    int detailLength;     // 0: none
    char letter;
    const char* name;
};

std::span<const CommandEntry> commandTable();

// The first row whose command matches and whose data prefix is empty or
// starts the data; null when the command logs no outcome.
const CommandEntry* findCommand(QStringView command, QStringView data);
// The name of the first row with this letter, or an empty text.
QString commandNameOfLetter(QChar letter);
// The slice of the data that the outcome transactions carry.
QString commandDetail(const CommandEntry& entry, const QString& data);

}  // namespace gv::proto
