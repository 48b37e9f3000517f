/*
 * Finds files by name regardless of case, trying the exact name before scanning the folder's
 * entries.
 */
#include "common/FileLookup.h"

#include <QDir>
#include <QFileInfo>

namespace gv {

std::optional<QString> existingFileNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (name.isEmpty())
        return std::nullopt;
    // The empty-name check comes before the folder is read. Entries are sorted by name
    // case-sensitively, so among names differing only in case the first in that order wins.
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return std::nullopt;
}

QString findFileNoCase(const QString& folder, const QString& name)
{
    return existingFileNoCase(folder, name).value_or(QDir(folder).filePath(name));
}

QString resolvePathNoCase(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    // Only the last path component is matched regardless of case; folders in the path must exist
    // as written.
    return existingFileNoCase(fi.path(), fi.fileName()).value_or(path);
}

}  // namespace gv
