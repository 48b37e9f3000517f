#pragma once

#include <QString>

#include <optional>

namespace gv {

// File names are used as given; where a file is looked up without regard to
// case, these are the one rule: the exact name first, then the first entry of
// the folder (hidden ones included) whose name matches ignoring case.

// The existing entry, or nothing.
std::optional<QString> existingFileNoCase(const QString& folder, const QString& name);
// The existing entry, else folder/name as given (the path to create).
QString findFileNoCase(const QString& folder, const QString& name);
// The same for a whole path: the existing path, else the path unchanged.
QString resolvePathNoCase(const QString& path);

}  // namespace gv
