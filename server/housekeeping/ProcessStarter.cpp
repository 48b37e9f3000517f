/*
 * Checks that a program path is absolute and names an existing executable file. It then starts the
 * program detached, with no arguments, in the given working folder, writing a readable reason into
 * the optional error string on each failure.
 */
#include "server/housekeeping/ProcessStarter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace gv::server {

bool TProcessStarter::startDetached(const QString& programPath, const QString& workingFolder, QString* error)
{
    const QFileInfo fi(programPath);
    // A relative path is rejected even if such a file exists.
    if (!fi.isAbsolute() || !fi.isFile() || !fi.isExecutable()) {
        if (error)
            *error = QStringLiteral("The program \"%1\" was not found in %2.").arg(fi.fileName(), fi.absolutePath());
        return false;
    }
    const QString path = fi.absoluteFilePath();
    if (!QProcess::startDetached(path, {}, workingFolder)) {
        if (error)
            *error = QStringLiteral("The program \"%1\" could not be started.").arg(path);
        return false;
    }
    return true;
}

}  // namespace gv::server
