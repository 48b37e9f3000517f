/*
 * Looks for a program in the working folder, first under its given name and then with ".exe", and
 * starts it detached. On failure it fills error with a message for the operator.
 */
#include "server/ProcessStarter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace gv::server {

bool TProcessStarter::startDetached(const QString& program, const QString& workingFolder, QString* error)
{
    const QDir dir(workingFolder);
    QString path;
    // The first existing executable wins, so "tool" is preferred over "tool.exe" when both exist.
    for (const QString& name : {program, program + QStringLiteral(".exe")}) {
        const QFileInfo fi(dir.filePath(name));
        if (fi.isFile() && fi.isExecutable()) {
            path = fi.absoluteFilePath();
            break;
        }
    }
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The program \"%1\" was not found in %2.").arg(program, dir.absolutePath());
        return false;
    }
    if (!QProcess::startDetached(path, {}, workingFolder)) {
        if (error)
            *error = QStringLiteral("The program \"%1\" could not be started.").arg(path);
        return false;
    }
    return true;
}

}  // namespace gv::server
