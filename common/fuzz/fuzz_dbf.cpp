// Opens arbitrary bytes as a table (the same bytes serve as its memo file)
// and reads every row: any outcome but a clean DbfError is a fault.

#include "common/Dbf.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const gv::dbf::Table t = gv::dbf::Table::openBytes(bytes, bytes);
        for (std::uint32_t i = 0; i < t.recordCount(); ++i) {
            try {
                const gv::dbf::Row row = t.read(i);
                if (row.values.size() != static_cast<qsizetype>(t.fields().size()))
                    __builtin_trap();
            } catch (const gv::dbf::DbfError&) {  // a bad memo reference spoils one row only
            }
        }
    } catch (const gv::dbf::DbfError&) {
    }
    return 0;
}
