// "GVMSodbc.ini" is edited by hand and by older programs: any bytes must
// read. What a log-in writes back must read back as written, and the
// settings it does not write must stay as they were.
#include "client/ClientSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using gv::client::ClientSettings;

namespace {

// A value an operator could type into a one-line field: no control characters.
QString typed(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029'; });
    return text.trimmed();
}

bool sameWritten(const ClientSettings& a, const ClientSettings& b)
{
    return a.userId == b.userId && a.serverAddress == b.serverAddress && a.pollPort == b.pollPort
        && a.commandPort == b.commandPort && a.beeper == b.beeper
        && (a.dataSourceName.isEmpty() || a.dataSourceName == b.dataSourceName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gv-fuzz-client-settings-XXXXXX"));
    const QString folder = dir.path();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\0');  // before: the file; after: what the operator typed
    {
        QFile f(ClientSettings::path(folder));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.left(cut < 0 ? size : cut)) < 0)
            return 0;
    }
    const ClientSettings before = ClientSettings::read(folder);
    if (!before.writeAfterLogin(folder))
        return 0;
    const ClientSettings again = ClientSettings::read(folder);
    if (!sameWritten(before, again) || again.alarmOptions != before.alarmOptions
        || again.compatiblePace != before.compatiblePace)
        std::abort();

    if (cut < 0)
        return 0;
    const QStringList fields = QString::fromLatin1(bytes.mid(cut + 1)).split(u'\t');
    ClientSettings login = again;
    login.userId = typed(fields.value(0));
    login.serverAddress = typed(fields.value(1));
    login.dataSourceName = typed(fields.value(2));
    login.beeper = fields.value(3).size() % 4;
    if (!login.writeAfterLogin(folder))
        return 0;
    const ClientSettings typedBack = ClientSettings::read(folder);
    if (!sameWritten(login, typedBack) || typedBack.alarmOptions != before.alarmOptions
        || typedBack.compatiblePace != before.compatiblePace)
        std::abort();
    return 0;
}
