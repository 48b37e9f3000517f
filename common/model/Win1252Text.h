#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gv::model {

// The single-byte Windows-1252 form of a text, whatever the installation's
// code page (texts of records and lines use CodePageText.h). Characters
// outside Windows-1252 become '?'.
QByteArray toWin1252(const QString& text);
QString fromWin1252(QByteArrayView bytes);
// The text as it survives a round trip through Windows-1252: one QChar per byte.
QString toWin1252Repertoire(const QString& text);

}  // namespace gv::model
