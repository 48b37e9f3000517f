#pragma once

#include <QString>

namespace gv::text {

// True when the text has at least n characters, the first n are decimal
// digits, and the trimmed text is not empty.
bool leadingDigits(const QString& text, int n);
// True when every character is a decimal digit (true for the empty text).
bool allDigits(const QString& text);
// The text's value when it is a non-empty string of digits, else def.
long long numberOrDefault(const QString& text, long long def);
// Two characters "0".."9"/"A".."F" (upper case); any other character counts 0.
int hexByte(const QString& text);
QString replaceChar(const QString& text, QChar from, QChar to);
// Format names "DD/MM/YYYY", "MM/DD/YYYY", "YYYY/MM/DD" (any case).
bool validDate(const QString& format, const QString& text);
// "hh:mm" with optional ":ss".
bool validTime(const QString& text);

}  // namespace gv::text
