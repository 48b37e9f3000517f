#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace gv::attendance {

// Gregorian rules: 2100 and 1900 are common years, 2000 is a leap year.
bool isLeapYear(int year);
// Days of month 1..12 of the year; 0 for a month outside 1..12.
int daysInMonth(int year, int month);
// The calendar day after date (month and year roll over).
QDate nextDay(QDate date);

// An inclusive range of calendar days. A range whose from day is after its to
// day holds no day.
struct DayRange {
    QDate from;
    QDate to;

    bool isEmpty() const { return !from.isValid() || !to.isValid() || from > to; }
    bool contains(QDate day) const { return !isEmpty() && day >= from && day <= to; }
    qint64 dayCount() const { return isEmpty() ? 0 : from.daysTo(to) + 1; }
    // Every day of the range in order (meant for short ranges; a worker that
    // must stop on request steps with nextDay() instead).
    std::vector<QDate> days() const;
};

// How swipes become in and out times.
enum class CaptureMode {
    InReaderOnly = 0,    // every valid entry is an in or an out
    InAndOutReader = 1,  // entries give the in time, exits the out time
};

// A daily rebuild request: from "YYYYMMDD", to "YYYYMMDD", mode '0' or '1'.
struct DailyRequest {
    DayRange range;
    CaptureMode mode = CaptureMode::InReaderOnly;
};

// Reads the 17-character daily request payload. Malformed dates, days that do
// not exist and modes other than '0'/'1' give nullopt and a message in *error.
std::optional<DailyRequest> parseDailyRequest(QStringView payload, QString* error = nullptr);

// Reads the 7-character month "YYYY/MM" of a monthly request; gives all days of
// that month.
std::optional<DayRange> parseMonthRequest(QStringView payload, QString* error = nullptr);

}  // namespace gv::attendance
