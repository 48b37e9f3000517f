// gvserver's option file is edited by hand: any bytes must give usable
// options or an error text, never a crash.
#include "server/app/HeadlessOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gv-fuzz-options-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("gvserver.conf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const auto parsed = gv::app::parseServerOptions({QStringLiteral("--config"), path},
                                                     [](const char*) { return QString(); });
    if (parsed.error.isEmpty() && parsed.options.baud != 2400 && parsed.options.baud != 9600)
        std::abort();
    return 0;
}
