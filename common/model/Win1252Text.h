#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gv::model {

// The single-byte Windows-1252 form of texts in wire records and fixed-width
// lines. Characters outside the code page become '?'. Every conversion of the
// model and protocol code goes through these three functions.
QByteArray toWin1252(const QString& text);
QString fromWin1252(QByteArrayView bytes);
// The text as it survives a round trip through Windows-1252: one QChar per byte.
QString toWin1252Repertoire(const QString& text);

}  // namespace gv::model
