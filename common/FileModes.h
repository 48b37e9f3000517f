#pragma once

#include <QFileDevice>
#include <QString>

namespace gv {

// Owner-only modes for what the programs create: folders 0700, files 0600.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Sets the process's umask to 077; every program of ours calls it first.
void useOwnerOnlyFileModes();

// Creates the folder and any missing parents; the folders it creates get
// mode 0700 whatever the umask. Existing folders keep their modes.
bool makePrivateFolder(const QString& path);

// True when the file exists and its group or others may read it.
bool readableByOthers(const QString& path);

// The warning for a file that holds secrets and is readable by others
// (empty when it is not): what names the file for the operator.
QString exposedFileWarning(const QString& path, const QString& what);

}  // namespace gv
