#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace gv::win1252 {

// Windows-1252 <-> Unicode by our own 256-entry table. One character is one
// byte, so a field width in bytes is a width in characters.
//
// Encoding: a character outside the code page (including a supplementary
// character, which counts as one) becomes '?'. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 controls
// of the same value, as Windows does, but are never written: U+0081 etc.
// encode to '?', so every byte we write is valid Windows-1252.

char16_t toUnicode(unsigned char byte);
char fromUnicode(char32_t ch);  // '?' when outside the code page

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// Encodes at most maxChars characters of text into dest and returns how many
// bytes were written (text longer than maxChars is cut).
qsizetype encodeInto(QStringView text, char* dest, qsizetype maxChars);

}  // namespace gv::win1252
