#include "reports/ReportDocument.h"
#include "reports/ReportFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>

// A saved-report file of any bytes: refused with an error or read whole and laid out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        gv::reports::ReportDocument doc(gv::reports::parseReport(bytes));
        doc.pageCount();
    } catch (const std::exception&) {
    }
    return 0;
}
