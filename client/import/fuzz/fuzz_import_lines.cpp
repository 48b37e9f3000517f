// Lines of the daily card-user and leave files come from another system:
// any bytes must give a line or a refusal, never a crash or a shifted field.
#include "client/import/ImportLines.h"
#include "client/import/ImportSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace gv::client::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto user = parseCardUserLine(line);
    if (const auto* u = std::get_if<CardUserLine>(&user)) {
        if (line.size() < CardUserLine::Length || (!u->birth.isEmpty() && u->birth.size() != 10))
            std::abort();
    }
    const auto leave = parseLeaveLine(line);
    if (const auto* l = std::get_if<LeaveLine>(&leave)) {
        if (line.size() < LeaveLine::Length || !l->first.isValid() || !l->last.isValid())
            std::abort();
    }
    parseDayMonthYear(QString::fromLatin1(line.left(10)));
    parseImportTime(QString::fromLatin1(line.left(8)));
    return 0;
}
