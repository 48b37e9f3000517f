/*
 * Writes a DBF table as CSV through QSaveFile, one CRLF-ended line per record that is not deleted.
 * The target only replaces any existing file when commit succeeds, and both open and commit
 * failures are raised as DbfError.
 */
#include "server/store/CsvExport.h"

#include <QSaveFile>

namespace gv::store {

void exportToCsv(const dbf::Table& table, const QString& csvPath)
{
    QSaveFile out(csvPath);
    if (!out.open(QIODevice::WriteOnly))
        throw dbf::DbfError(QStringLiteral("Cannot create %1: %2").arg(csvPath, out.errorString()));
    for (std::uint32_t i = 0; i < table.recordCount(); ++i) {
        const dbf::Row row = table.read(i);
        if (row.deleted)
            continue;
        out.write(csvLine(row.values) + "\r\n");
    }
    // commit is where the whole file appears under csvPath. If it fails, no partial CSV is left at
    // that path.
    if (!out.commit())
        throw dbf::DbfError(QStringLiteral("Cannot write %1: %2").arg(csvPath, out.errorString()));
}

}  // namespace gv::store
