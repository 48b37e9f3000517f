#pragma once

#include <QDate>
#include <QString>
#include <QLatin1StringView>
#include <QStringView>

#include <optional>

// Text forms of the attendance tables: every column is a fixed-width text.
namespace gv::attendance {

// "00:00" stands for "no time" in every time column.
inline constexpr int NoTime = 0;

// "HH:MM" (24-hour, zero padded) read from the first five characters, so a
// transaction time "HH:MM:SS" gives its minute. Anything else: nullopt.
std::optional<int> parseTime(QStringView text);
// Minutes since midnight of a time column; a blank or malformed value counts
// as "00:00" (no time).
int timeMinutes(QStringView text);
// "HH:MM" of minutes since midnight (also the daily duration form).
QString formatTime(int minutes);

// Daily duration "HH:MM" (`WORKEDH`, `OTH`); minutes 00..59.
std::optional<int> parseDuration(QStringView text);
std::optional<int> parseDuration(QLatin1StringView text);
QString formatDuration(int minutes);

// Monthly total "HHH:MM" (`TOTALWH`, `TOTALOT`), 6 characters. Totals beyond
// 999:59 do not fit the column and are held at 999:59.
std::optional<int> parseTotal(QStringView text);
QString formatTotal(int minutes);
inline constexpr int MaxTotalMinutes = 999 * 60 + 59;

// Monthly day count "NN" (`EICOUNT` ...).
QString formatCount(int count);

// Out-grace minutes of `T_GRACE`: its value when it is a number, else 15.
int graceMinutes(QStringView text);
inline constexpr int DefaultGraceMinutes = 15;

// "YYYY/MM/DD" (`T_DATE`), "YYYYMMDD" (file names, requests), "YYYY/MM"
// (`T_MONTH`), "MMDD" (holiday lists).
QString formatDate(QDate date);
QString formatCompactDate(QDate date);
QString formatMonth(QDate date);
QString formatMonthDay(QDate date);
// Strict "YYYY/MM/DD" of a real calendar day; nullopt otherwise.
std::optional<QDate> parseDate(QStringView text);
// Strict "YYYYMMDD" of a real calendar day; nullopt otherwise.
std::optional<QDate> parseCompactDate(QStringView text);

// A value cut to a column's width, blanks trimmed first.
QString fitColumn(const QString& text, int width);

}  // namespace gv::attendance
