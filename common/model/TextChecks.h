#pragma once

#include <QString>

#include <optional>

namespace gv::model {

// Thin forms of common/TextChecks.h for the model code.
// True when the text has at least minChars characters, the first minChars are
// decimal digits and the trimmed text is not empty. minChars < 0 checks the
// whole text.
bool isDigits(const QString& text, int minChars = -1);

// Two hexadecimal digits ("0".."9", "A".."F"; any other character counts as 0)
// read as one byte. Texts shorter than two characters count the missing ones as 0.
int hexByte(QStringView text);

// The text as a number when it is all digits (at least one), else nothing.
std::optional<int> digitsValue(const QString& text);

}  // namespace gv::model
