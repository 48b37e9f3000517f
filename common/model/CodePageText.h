#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace gv::model {

// Texts of wire records, link records and fixed-width lines in the
// installation's code page (common/CodePage.h). Widths count bytes; a cut
// keeps whole characters. Characters outside the code page become '?':
// check textFitsCodePage() where an operator types a text that is stored.
QByteArray toCodePage(const QString& text);
// Cut to at most maxBytes bytes, never inside a character.
QByteArray toCodePage(const QString& text, qsizetype maxBytes);
QString fromCodePage(QByteArrayView bytes);

// The text as a field of widthBytes bytes holds it.
QString fitToWidth(const QString& text, qsizetype widthBytes);
// Bytes the text takes in the code page.
qsizetype codePageWidth(QStringView text);

// Whether every character of text has a form in the code page.
bool textFitsCodePage(QStringView text);
// Empty when the text fits; otherwise the message for the operator naming the
// characters that do not.
QString codePageRefusal(QStringView text);

}  // namespace gv::model
