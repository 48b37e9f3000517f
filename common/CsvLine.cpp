/*
 * Builds comma-separated, fully quoted lines in the installation's code page and writes the rows
 * of a table that are not marked deleted as such lines. QSaveFile leaves any existing file
 * untouched unless every write and the final commit succeed.
 */
#include "common/CsvLine.h"

#include "common/CodePage.h"
#include "common/Dbf.h"

#include <QSaveFile>

namespace gv {

QByteArray csvLine(const QStringList& values)
{
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        // Characters the code page cannot hold come out as '?'.
        QByteArray v = codepage::current().encode(values[i]);
        v.replace("\"", "\"\"");
        line += '"' + v + '"';
    }
    return line;
}

void exportToCsv(const dbf::Table& table, const QString& csvPath)
{
    QSaveFile out(csvPath);
    if (!out.open(QIODevice::WriteOnly))
        throw dbf::DbfError(QStringLiteral("Cannot create %1: %2").arg(csvPath, out.errorString()));
    for (std::uint32_t i = 0; i < table.recordCount(); ++i) {
        const dbf::Row row = table.read(i);
        if (row.deleted)
            continue;
        out.write(csvLine(row.values) + kCsvLineEnd);
    }
    if (!out.commit())
        throw dbf::DbfError(QStringLiteral("Cannot write %1: %2").arg(csvPath, out.errorString()));
}

}  // namespace gv
