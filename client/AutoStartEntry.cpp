/*
 * Keeps a session autostart entry in the autostart folder in step with one yes-or-no setting.
 * apply is the entry point. When the setting is off, it removes the file, but only after isOurs
 * finds the marker line in it. When it is on, it creates the folder and writes the text built by
 * contents, whose command line comes from quoteArgument. path joins the folder given at
 * construction with FileName, and every method works on that same path, so nothing is kept between
 * calls.
 */
#include "client/AutoStartEntry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace gv::client {
namespace {

// Marks entries we wrote, so that one of another origin is never removed.
const QString kMarker = QStringLiteral("X-Gardova-Program=gvclient");

}  // namespace

AutoStartEntry::AutoStartEntry(QString folder, QString programPath, QString programFolder)
    : m_folder(std::move(folder)), m_program(std::move(programPath)), m_programFolder(std::move(programFolder))
{
}

QString AutoStartEntry::defaultFolder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as unset, and the home folder's .config is used
    // instead.
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return QDir(config).filePath(QStringLiteral("autostart"));
    return QDir(QDir::homePath()).filePath(QStringLiteral(".config/autostart"));
}

QString AutoStartEntry::path() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(FileName));
}

QString AutoStartEntry::quoteArgument(const QString& arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    // An empty argument starts as not plain, so it comes out as "" rather than vanishing from the
    // command line; any reserved character forces quoting, so /opt/gv stays as it is while /opt/gv
    // cs becomes "/opt/gv cs".
    bool plain = !arg.isEmpty();
    for (const QChar c : arg)
        plain = plain && !reserved.contains(c);
    if (plain)
        return arg;
    QString out = QStringLiteral("\"");
    for (const QChar c : arg) {
        // Inside the double quotes only these four characters are escaped with a backslash; the
        // others in the reserved set are literal there.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

QString AutoStartEntry::contents() const
{
    // Inside Exec a backslash is itself escaped once more by the entry format.
    QString exec = quoteArgument(m_program);
    if (!m_programFolder.isEmpty())
        exec += QStringLiteral(" --folder ") + quoteArgument(m_programFolder);
    exec.replace(u'\\', QStringLiteral("\\\\"));
    // Percent signs are doubled so that the launcher reads them as literal percents and not as
    // field codes such as %f.
    exec.replace(u'%', QStringLiteral("%%"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Gardova CS Client\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "%2\n")
        .arg(exec, kMarker);
}

bool AutoStartEntry::isOurs() const
{
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.trimmed() == kMarker.toLatin1())
            return true;
    }
    return false;
}

QString AutoStartEntry::apply(bool startWithSession) const
{
    if (!startWithSession) {
        // A missing file counts as not ours, so turning the setting off with no entry present
        // succeeds with an empty message.
        if (isOurs() && !QFile::remove(path()))
            return QStringLiteral("Unable to remove %1").arg(path());
        return {};
    }
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("Unable to open") + u' ' + m_folder + u'!';
    if (QFile::exists(path()) && !isOurs())
        return {};  // an entry of another origin stays as it is
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry untouched.
    QSaveFile f(path());
    const QByteArray text = contents().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        return QStringLiteral("Unable to copy link file..");
    return {};
}

}  // namespace gv::client
