#pragma once

// Internal to the dBASE reader-writer: the dBASE III memo file (.DBT).
// Block 0 holds the next free block number (little-endian, bytes 0..3); a
// memo starts at a block boundary and ends with 0x1A 0x1A, padded to 512.

#include "common/CodePage.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace gv::dbf::detail {

class MemoFile {
public:
    static constexpr int kBlockSize = 512;

    // The companion .DBT of a table: an existing one found without regard to
    // case, else the name with the extension's case following the table's.
    static QString companionPath(const QString& dbfPath, const char* suffix);
    static void create(const QString& path);

    void openFile(const QString& path, bool writable);
    void openBytes(const QByteArray& bytes);
    bool isOpen() const { return m_dev != nullptr; }
    void close();

    // The 10-byte field of the table; memo text is in the table's code page.
    QString read(QByteArrayView reference, const codepage::CodePage& cp) const;
    QByteArray write(QStringView text, const codepage::CodePage& cp);  // returns the 10-byte field
    void reset();                                  // back to no memos

private:
    void writeNextBlock();

    std::unique_ptr<QIODevice> m_dev;
    std::uint32_t m_nextBlock = 1;
};

}  // namespace gv::dbf::detail
