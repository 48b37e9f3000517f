#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace gv::db {
class Table;
}

namespace gv::download {

// A row's column texts by name: a table's current row, or a test's values.
using Fields = std::function<QString(const QString& column)>;

// The current row of the table; a column the table does not have reads "".
Fields fieldsOf(const db::Table& table);

// The last day an access level or a card may run to.
inline const QDate LatestEndDate(2099, 12, 31);
// The date itself, or LatestEndDate when it lies beyond it.
QDate cappedEndDate(const QDate& date);

namespace lines {

// A numeric code: the trimmed text when it is all digits and below 100, else 0.
int codeNumber(const QString& text);
// "%02.2d" of a number; anything outside 0..99 counts as 0.
QString number2(int n);
// "%02.2d" of a numeric code.
QString code2(const QString& text);
// "%-N.Ns": padded with blanks or cut to the width.
QString fixed(const QString& text, int width);

// "%-12s%-02.2d%-02.2d": tag name, bus and unit address.
QString controllerPrefix(const QString& name, int bus, int unit);
// The column of a controller position in CACCESS and CFACC: "C%02.2d%02.2d".
QString controllerColumn(int bus, int unit);

// The character that names a door: "1" for door 0, ":" for door 9.
QChar doorCharacter(int doorNo);

enum class DoorLineForm {
    Full,          // 55 characters
    AntiPassback,  // without the exit button time zone and the last filler: 51
};
// A CDOORCS row.
QString doorLine(const Fields& door, DoorLineForm form = DoorLineForm::Full);
inline constexpr int DoorLineLength = 55;
inline constexpr int AntiPassbackDoorLineLength = 51;

// The CPARAMCS row, without a controller prefix: 68 characters.
QString globalLine(const Fields& param);
inline constexpr int GlobalLineLength = 68;

// A CTZ row: code and the nine day codes, 20 characters.
QString timeZoneLine(const Fields& zone);
QString timeZoneDeleteLine(const QString& code);
inline constexpr int TimeZoneLineLength = 20;

// A CTIMESET row: code and six times, 26 characters.
QString timeSetLine(const Fields& set);
QString timeSetDeleteLine(const QString& code);
inline constexpr int TimeSetLineLength = 26;

// "dd/mm/yyyy" as "ddmmyyyy"; "00000000" (no date) for a blank or garbled date.
QString compactDate(const QString& stored);

// A CACCESS row for one controller: code, start and end date as ddmmyyyy,
// and the first doorCharacters of the controller's column (two per door,
// a short column filled up with "0"): 82 characters with the whole column.
QString accessLine(const Fields& level, int bus, int unit, int doorCharacters = 64);
// Code, 16 "0" for the dates, doorCharacters "0" for the doors.
QString accessDeleteLine(const QString& code, int doorCharacters = 64);
inline constexpr int AccessLineLength = 82;

// The first 30 dates (month and day) of a holiday list in key order, "0000"
// for every missing one: 120 characters.
QString holidayLine(const QStringList& dates);
inline constexpr int HolidayLineLength = 120;
inline constexpr int HolidaysPerList = 30;

// A CFZ row: code and six floor ranges, 26 characters.
QString floorZoneLine(const Fields& zone);
// Code and 24 "0": as long as the line of a zone.
QString floorZoneDeleteLine(const QString& code);
inline constexpr int FloorZoneLineLength = 26;

// A CFACC row for one controller: code and its 8-character column, 10 characters.
QString floorAccessLine(const Fields& level, int bus, int unit);
QString floorAccessDeleteLine(const QString& code);
inline constexpr int FloorAccessLineLength = 10;

}  // namespace lines
}  // namespace gv::download
