#include "common/Dbf.h"
#include "language/LanguageTable.h"
#include "language/TranslationTable.h"

#include <cstddef>
#include <cstdint>

// Arbitrary bytes as a language table file: a DbfError or rows, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    gv::lang::decodeCell(bytes);
    try {
        const auto rows = gv::lang::readLanguageTable(gv::dbf::Table::openBytes(bytes));
        const gv::lang::TranslationTable table(rows);
        for (const auto& row : rows)
            table.translate(row.tagId);
    } catch (const gv::dbf::DbfError&) {
    }
    return 0;
}
