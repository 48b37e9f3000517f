// INI files are edited by hand and by other programs: any bytes must read
// without a crash, and a write-back must keep every other line.
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gv-fuzz-ini-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("Tavrin.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    gv::TIniFile ini(path);
    const QStringList before = ini.readSections();
    for (const QString& section : before)
        for (const QString& key : ini.readSection(section))
            (void)ini.readInteger(section, key, 0);
    if (!ini.writeString(QStringLiteral("Main"), QStringLiteral("LMultiLanguage"), QStringLiteral("1")))
        return 0;
    gv::TIniFile again(path);
    if (again.readString(QStringLiteral("Main"), QStringLiteral("LMultiLanguage"), QString()) != QStringLiteral("1"))
        std::abort();  // the value just written must read back
    for (const QString& section : before)
        if (!again.sectionExists(section))
            std::abort();  // a write must not lose a section
    return 0;
}
