#pragma once

#include "common/Dbf.h"

#include <QString>

#include <functional>
#include <vector>

namespace gv::db {
class Table;
}

namespace gv::client::attendance {

// The dBASE export files of the attendance views: each a list of character
// columns "F_<column>" with its width, filled from the table column <column>.
struct DbfExportLayout {
    QString dialogTitle;   // of the save dialog
    QString defaultName;   // "TimeAtt" / "MTimeAtt"
    std::vector<std::pair<dbf::Field, QString>> columns;  // export field, table column
};
const DbfExportLayout& dailyDbfExport();
const DbfExportLayout& monthlyDbfExport();

inline const QString DbfFilter = QStringLiteral("dBASE files (*.dbf)");
inline const QString ExportingCaption = QStringLiteral("Data Exporting In Progress ... Please wait");

// "Processing -> n/total"
QString exportProgressText(int n, int total);

// Writes every row of the open table, in its current order, to a new dBASE
// file at path (made beside and renamed over an old one, so a failure leaves
// no half-written file). progress(n, total) before row n. Returns the rows
// written; 0 (and no file) when the table has no rows. Throws dbf::DbfError.
int exportToDbf(db::Table& table, const DbfExportLayout& layout, const QString& path,
                const std::function<void(int, int)>& progress = {});

}  // namespace gv::client::attendance
