/*
 * Sets the process umask to owner-only, creates folder trees whose new folders get mode 0700, and
 * builds a warning for a secret file that group or others can read.
 */
#include "common/FileModes.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace gv {

void useOwnerOnlyFileModes()
{
    ::umask(077);
}

bool makePrivateFolder(const QString& path)
{
    QStringList missing;
    // Walks up from the cleaned absolute path to the first existing ancestor, recording each
    // missing folder outermost first; with only /a present, /a/b/c records /a/b and then /a/b/c.
    for (QFileInfo fi(QDir::cleanPath(QDir(path).absolutePath())); !fi.exists(); fi = QFileInfo(fi.absolutePath())) {
        missing.prepend(fi.absoluteFilePath());
        if (fi.isRoot())
            break;
    }
    if (!QDir().mkpath(path))
        return false;
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    bool ok = true;
    // Only folders missing before mkpath get 0700. Each one is tried even after an earlier
    // failure, because the call comes before the && ok.
    for (const QString& created : missing)
        ok = QFile::setPermissions(created, mode) && ok;
    return ok;
}

bool readableByOthers(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && (fi.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

QString exposedFileWarning(const QString& path, const QString& what)
{
    if (!readableByOthers(path))
        return {};
    struct stat st {};
    // Shows mode 0 when stat fails.
    const int mode = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : 0;
    return QStringLiteral("%1 %2 can be read by other accounts (mode %3): chmod 600 it")
        .arg(what, QDir::toNativeSeparators(path))
        .arg(mode, 4, 8, QLatin1Char('0'));
}

}  // namespace gv
