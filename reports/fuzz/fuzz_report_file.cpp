#include "reports/ReportDocument.h"
#include "reports/ReportFile.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

void readAndLayOut(const QByteArray& bytes)
{
    try {
        gv::reports::ReportDocument doc(gv::reports::parseReport(bytes));
        doc.pageCount();
    } catch (const std::exception&) {
    }
}

}  // namespace

// Any bytes as a saved-report file, and as the content of one (so that the
// checks behind the zlib stream see garbage too): refused with an error, or
// read whole and laid out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    readAndLayOut(bytes);

    uLongf packedSize = compressBound(uLong(size));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, data, uLong(size)) == Z_OK) {
        packed.resize(qsizetype(packedSize));
        readAndLayOut(gv::reports::ReportFile::Magic + packed);
    }
    return 0;
}
