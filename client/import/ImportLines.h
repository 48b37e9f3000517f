#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <variant>

namespace gv::client::import {

// One person of the daily card-user file "E<yyyymmdd>.txt": fixed columns,
// counted in bytes of the installation's code page.
struct CardUserLine {
    static constexpr int Length = 105;

    QString staffCode;   // 1-11, the matching key
    QString staffName;   // 12-61
    QString department;  // 62-71
    QString title;       // 72-79
    QString icNo;        // 80-93
    QString birth;       // 94-103 "dd/mm/yyyy" as "yyyy/mm/dd"; "" when the column is blank
    QString sex;         // 104
    bool active = false; // 105: "A", "S" or "L"
};

// One leave entry of the daily leave file "L<yyyymmdd>.txt".
struct LeaveLine {
    static constexpr int Length = 106;

    QString staffCode;   // 1-11
    QString name;        // 12-61
    QString department;  // 62-71
    QString title;       // 72-79
    QDate first;         // 80-89 day/month/year, any separators at 3 and 6
    QDate last;          // 90-99
    QString type;        // 100-103
    QString paid;        // 104: "P" -> "Paid", else "UnPaid"
    QString full;        // 105: "F" -> "Full Day", else "Half Day"
    bool post = false;   // 106: "P" records the leave, anything else removes it
};

// Why a line was not taken.
struct LineRefusal {
    QString reason;
};

template <typename Line>
using Parsed = std::variant<Line, LineRefusal>;

// Fields are cut from their columns and lose trailing blanks (the stored
// columns are blank-padded text, so trailing blanks never tell two values
// apart). A line shorter than its layout is refused rather than read with
// its fields shifted; so is a date that does not exist.
Parsed<CardUserLine> parseCardUserLine(const QByteArray& line);
Parsed<LeaveLine> parseLeaveLine(const QByteArray& line);

// "dd?mm?yyyy" (any one-character separators) as a date; invalid when the
// digits are not a real day.
QDate parseDayMonthYear(const QString& text);

// "Line <n> rejected: <reason>", one result line of the import.
QString lineRefusalText(int lineNo, const LineRefusal& refusal);

}  // namespace gv::client::import
