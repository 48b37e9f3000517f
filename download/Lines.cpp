/*
 * Builds the fixed-width text lines that a download sends to controllers, one builder per kind of
 * table row, each reading its columns through a Fields accessor. Numeric codes pass through
 * codeNumber and number2, so a blank, garbled or out-of-range code becomes "00". Text columns pass
 * through fixed, which pads or cuts each one to its width. Each delete line pairs a code with
 * enough "0" to match the length of the line it replaces, so the controller gets a record of the
 * same size.
 */
#include "download/Lines.h"

#include "common/db/Table.h"
#include "common/model/FixedWidth.h"

#include <array>

namespace gv::download {

namespace {

// An empty view is not numeric, so a blank code or date falls to its zero form; only the ASCII
// digits 0 to 9 count.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Digits of a column that holds two-digit codes side by side: cut to the
// width, a short column filled up with "0", blanks as "0".
QString codeColumn(const QString& text, int width)
{
    // Example: text "0102 3" with width 8 keeps all six characters, turns the blank into "0" to
    // give "010203", then appends two "0" to give "01020300".
    QString s = text.left(width);
    s.replace(u' ', u'0');
    return s + QString(width - s.size(), u'0');
}

// Any text whose trimmed form starts with "Y" or "y" gives "01"; blank, "N" or anything else gives
// "00".
QString flag01(const QString& yesNo)
{
    return yesNo.trimmed().startsWith(u'Y', Qt::CaseInsensitive) ? QStringLiteral("01") : QStringLiteral("00");
}

// The one-character form of flag01: "1" for a trimmed text starting with "Y" or "y", else "0".
QChar flag10(const QString& yesNo)
{
    return yesNo.trimmed().startsWith(u'Y', Qt::CaseInsensitive) ? u'1' : u'0';
}

// Pads to two digits with leading zeros, so 3 becomes "03"; a number of three or more digits is
// not cut.
QString twoDigitIndex(int i)
{
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The lambda holds the table by reference, so it must not outlive the table, and it reads whatever
// row is current at each call, not at creation.
Fields fieldsOf(const db::Table& table)
{
    return [&table](const QString& column) {
        return table.definition().column(column) ? table.fieldText(column) : QString();
    };
}

// An invalid date is returned unchanged rather than capped.
QDate cappedEndDate(const QDate& date)
{
    return date.isValid() && date > LatestEndDate ? LatestEndDate : date;
}

namespace lines {

// Example: " 007 " trims to "007", skips two zeros and keeps "7", giving 7; "0100" keeps "100",
// three digits, giving 0; "000" keeps an empty view, which converts to 0; "12a" fails allDigits
// and gives 0.
int codeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (!allDigits(t))
        return 0;
    // Past two digits without leading zeros the value is 100 or more.
    qsizetype zeros = 0;
    while (zeros < t.size() && t[zeros] == u'0')
        ++zeros;
    const QStringView significant = QStringView(t).sliced(zeros);
    return significant.size() > 2 ? 0 : significant.toInt();
}

// Both -5 and 100 fall outside 0..99 and come out as "00".
QString number2(int n)
{
    return twoDigitIndex(n >= 0 && n < 100 ? n : 0);
}

QString code2(const QString& text)
{
    return number2(codeNumber(text));
}

// Wraps the single value and width in one-element arrays so that one field follows the same
// joinFixed rule as a whole fixed-width row.
QString fixed(const QString& text, int width)
{
    const std::array<QString, 1> values{text};
    const std::array<int, 1> widths{width};
    return model::joinFixed(values, widths);
}

// Always 16 characters: name "DOOR" on bus 1, unit 3 gives "DOOR" plus eight blanks plus "0103",
// the 16 positions after which a ControllerList payload starts.
QString controllerPrefix(const QString& name, int bus, int unit)
{
    return fixed(name, 12) + number2(bus) + number2(unit);
}

// Bus 1, unit 3 gives "C0103".
QString controllerColumn(int bus, int unit)
{
    return u'C' + number2(bus) + number2(unit);
}

QChar doorCharacter(int doorNo)
{
    return QChar(u'1' + doorNo);
}

QString doorLine(const Fields& door, DoorLineForm form)
{
    QString line;
    line.reserve(DoorLineLength);
    // A blank or garbled T_DOORNO counts as code 0, so the door character becomes "1".
    line += doorCharacter(codeNumber(door(QStringLiteral("T_DOORNO"))));
    for (const char* c : {"T_LOCK", "T_OPEN", "T_INZONE", "T_OUTZONE"})
        line += code2(door(QLatin1String(c)));
    line += QStringLiteral("00");
    line += fixed(door(QStringLiteral("T_EPIN")), 4);
    line += fixed(door(QStringLiteral("T_MASTER")), 6);
    line += fixed(door(QStringLiteral("T_ALRTZ")), 2);
    line += fixed(door(QStringLiteral("T_CPINTZ")), 2);
    line += QStringLiteral("00");
    // Emergency modes 1..3 go as 00..02; a blank mode as 00.
    line += number2(std::max(codeNumber(door(QStringLiteral("T_EMER"))) - 1, 0));
    for (const char* c : {"T_PINM", "T_CPM", "T_SEC", "T_COMM"})
        line += flag01(door(QLatin1String(c)));
    line += QStringLiteral("00");
    line += fixed(door(QStringLiteral("T_PIN1")), 4);
    line += fixed(door(QStringLiteral("T_PIN1TZ")), 2);
    line += fixed(door(QStringLiteral("T_PIN2")), 4);
    line += fixed(door(QStringLiteral("T_PIN2TZ")), 2);
    // The anti-passback form ends just before this point at 51 characters: 9 for door and four
    // codes, then fillers, PINs, time zones, mode and flags.
    if (form == DoorLineForm::Full) {
        line += fixed(door(QStringLiteral("T_EBTZ")), 2);
        line += QStringLiteral("00");
    }
    return line;
}

QString globalLine(const Fields& param)
{
    QString line;
    line.reserve(GlobalLineLength);
    line += flag10(param(QStringLiteral("T_LO")));
    // The second character is always "1", whatever the row holds.
    line += u'1';
    line += flag10(param(QStringLiteral("T_ANTIPB")));
    line += flag10(param(QStringLiteral("T_CHKEXPR")));
    // Reads columns T_PIN1 to T_PIN10, four characters each; the matching time zones follow at two
    // characters each, so with the four flags and T_CUST the line is 4 + 40 + 20 + 4 = 68.
    for (int i = 1; i <= 10; ++i)
        line += fixed(param(QStringLiteral("T_PIN%1").arg(i)), 4);
    for (int i = 1; i <= 10; ++i)
        line += fixed(param(QStringLiteral("T_PIN%1TZ").arg(i)), 2);
    line += fixed(param(QStringLiteral("T_CUST")), 4);
    return line;
}

QString timeZoneLine(const Fields& zone)
{
    // Two-digit code plus nine two-digit day codes gives 20, the same length as
    // timeZoneDeleteLine's 2 + 18.
    QString line = code2(zone(QStringLiteral("T_NAME")));
    for (const char* day : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "HL1", "HL2"})
        line += fixed(zone(QLatin1String(day)), 2);
    return line;
}

QString timeZoneDeleteLine(const QString& code)
{
    return code2(code) + QString(18, u'0');
}

QString timeSetLine(const Fields& set)
{
    // Columns START01/END01 to START03/END03 at four characters each: 2 + 3 × 8 = 26, matching
    // timeSetDeleteLine's 2 + 24.
    QString line = code2(set(QStringLiteral("T_NAME")));
    for (int i = 1; i <= 3; ++i) {
        line += fixed(set(QStringLiteral("START") + twoDigitIndex(i)), 4);
        line += fixed(set(QStringLiteral("END") + twoDigitIndex(i)), 4);
    }
    return line;
}

QString timeSetDeleteLine(const QString& code)
{
    return code2(code) + QString(24, u'0');
}

QString compactDate(const QString& stored)
{
    // Takes characters 0–1, 3–4 and 6–9 of a "dd/mm/yyyy" text without checking the separators at
    // positions 2 and 5; a shorter text yields fewer than eight characters and so gives
    // "00000000".
    const QString d = stored.mid(0, 2) + stored.mid(3, 2) + stored.mid(6, 4);
    return d.size() == 8 && allDigits(d) ? d : QStringLiteral("00000000");
}

QString accessLine(const Fields& level, int bus, int unit, int doorCharacters)
{
    // Code 2, two dates 8 each, and doorCharacters from the controller's column: 2 + 16 + 64 = 82
    // by default, the same as accessDeleteLine.
    return code2(level(QStringLiteral("T_NAME"))) + compactDate(level(QStringLiteral("T_SDATE"))) +
           compactDate(level(QStringLiteral("T_EDATE"))) +
           codeColumn(level(controllerColumn(bus, unit)), doorCharacters);
}

QString accessDeleteLine(const QString& code, int doorCharacters)
{
    return code2(code) + QString(16 + doorCharacters, u'0');
}

QString holidayLine(const QStringList& dates)
{
    QString line;
    line.reserve(HolidayLineLength);
    // Dates past the thirtieth are dropped; each missing slot is "0000", so the line is always 30
    // × 4 = 120 characters.
    for (int i = 0; i < HolidaysPerList; ++i)
        line += i < dates.size() ? fixed(dates[i], 4) : QStringLiteral("0000");
    return line;
}

QString floorZoneLine(const Fields& zone)
{
    QString line = code2(zone(QStringLiteral("T_NAME")));
    // Columns START01/END01 to START06/END06 at two characters each: 2 + 6 × 4 = 26, matching
    // floorZoneDeleteLine.
    for (int i = 1; i <= 6; ++i) {
        line += fixed(zone(QStringLiteral("START") + twoDigitIndex(i)), 2);
        line += fixed(zone(QStringLiteral("END") + twoDigitIndex(i)), 2);
    }
    return line;
}

QString floorZoneDeleteLine(const QString& code)
{
    return code2(code) + QString(24, u'0');
}

QString floorAccessLine(const Fields& level, int bus, int unit)
{
    // Code plus the controller's column cut or filled to 8 gives 10 characters, as long as
    // floorAccessDeleteLine.
    return code2(level(QStringLiteral("T_NAME"))) + codeColumn(level(controllerColumn(bus, unit)), 8);
}

QString floorAccessDeleteLine(const QString& code)
{
    return code2(code) + QString(8, u'0');
}

}  // namespace lines
}  // namespace gv::download
