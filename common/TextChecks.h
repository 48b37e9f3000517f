#pragma once

#include <QString>

namespace gv::text {

// True when the text has at least n characters, the first n are decimal
// digits, and the trimmed text is not empty.
bool LeadingDigits(const QString& text, int n);
// True when every character is a decimal digit (true for the empty text).
bool AllDigits(const QString& text);
// The text's value when it is a non-empty string of digits, else def.
long long NumberOrDefault(const QString& text, long long def);
// Two characters "0".."9"/"A".."F" (upper case); any other character counts 0.
int HexByte(const QString& text);
QString ReplaceChar(const QString& text, QChar from, QChar to);
// Format names "DD/MM/YYYY", "MM/DD/YYYY", "YYYY/MM/DD" (any case).
bool ValidDate(const QString& format, const QString& text);
// "hh:mm" with optional ":ss".
bool ValidTime(const QString& text);

}  // namespace gv::text
