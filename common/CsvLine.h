#pragma once

#include <QByteArray>
#include <QStringList>

namespace gv {

// One CSV line for the values (without the line end), in the installation's
// code page: every value in double quotes, an inner double quote doubled,
// separated by commas.
QByteArray csvLine(const QStringList& values);

// The line end of every CSV file the programs write.
inline constexpr const char* kCsvLineEnd = "\r\n";

}  // namespace gv
