#pragma once

#include "common/CsvLine.h"
#include "common/Dbf.h"

#include <QString>

namespace gv::store {

// Writes every row of the table (rows marked deleted left out) as one line:
// every value in double quotes, a double quote inside a value doubled, fields
// separated by commas in field order, no header, CR LF. Replaces an existing
// file. Throws dbf::DbfError when the file cannot be written.
void exportToCsv(const dbf::Table& table, const QString& csvPath);

using gv::csvLine;

}  // namespace gv::store
