#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gv {

namespace dbf {
class Table;
}

// One CSV line for the values (without the line end), in the installation's
// code page: every value in double quotes, an inner double quote doubled,
// separated by commas.
QByteArray csvLine(const QStringList& values);

// The line end of every CSV file the programs write.
inline constexpr const char* kCsvLineEnd = "\r\n";

// Writes every row of the table (rows marked deleted left out) as one CSV
// line, CR LF, no header; beside, then renamed over an existing file. Throws
// dbf::DbfError when the file cannot be written.
void exportToCsv(const dbf::Table& table, const QString& csvPath);

}  // namespace gv
