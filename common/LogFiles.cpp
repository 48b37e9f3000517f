/*
 * Supplies the log viewer with file lists and contents. list filters the Log folder by mask. open
 * reads a DBF daily file into field names and its non-deleted rows, and reads any other file as
 * one column of trimmed lines. The opened table comes back inside the result so that exportCsv can
 * write it to the Export folder.
 */
#include "common/LogFiles.h"

#include "common/CsvLine.h"
#include "common/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gv {

TLogFiles::TLogFiles(QString logFolder, QString exportFolder)
    : m_log(std::move(logFolder)), m_export(std::move(exportFolder))
{
}

QStringList TLogFiles::list(const QString& mask) const
{
    return QDir(m_log).entryList({mask}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString TLogFiles::toggleMask(const QString& mask)
{
    return mask.compare(QLatin1String("*.DBF"), Qt::CaseInsensitive) == 0 ? QStringLiteral("*.CSV")
                                                                           : QStringLiteral("*.DBF");
}

LogFileContents TLogFiles::open(const QString& fileName) const
{
    const QString path = QDir(m_log).filePath(fileName);
    LogFileContents out;
    // Any name not ending in .dbf, in any case, is read as text, and a failure to open it is also
    // reported as a DbfError.
    if (!fileName.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) {
        // Exports show as lines.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw dbf::DbfError(f.errorString());
        out.headers = {fileName};
        while (!f.atEnd())
            out.rows.push_back(QStringList{QString::fromLatin1(f.readLine()).trimmed()});
        return out;
    }
    dbf::Table t = dbf::Table::open(path);
    for (const dbf::Field& fd : t.fields())
        out.headers << fd.name;
    for (std::uint32_t r = 0; r < t.recordCount(); ++r)
        if (!t.isDeleted(r))
            out.rows.push_back(t.read(r).values);
    out.table.emplace(std::move(t));
    return out;
}

QString TLogFiles::exportCsv(const dbf::Table& table, const QString& fileName) const
{
    QDir().mkpath(m_export);
    // ABCDEFGHIJKL.DBF gives ABCDEFGHIJ.csv, but a short name keeps its extension: AB.DBF gives
    // AB.DBF.csv.
    const QString path = QDir(m_export).filePath(fileName.left(10) + QStringLiteral(".csv"));
    exportToCsv(table, path);
    return path;
}

bool TLogFiles::dailyFileExists(const QString& name) const
{
    return QFileInfo::exists(findFileNoCase(m_log, name + QStringLiteral(".DBF")));
}

}  // namespace gv
