#include "common/model/FileRecordSpill.h"

#include "common/FileModes.h"
#include "common/model/TransLines.h"
#include "common/model/Win1252Text.h"

namespace gv::model {

FileRecordSpill::FileRecordSpill(const QString& path) : m_file(path)
{
    if (m_file.open(QIODevice::ReadWrite, kOwnerOnlyFile)) {
        const qint64 whole = m_file.size() / StoredRecordLineLength;
        m_file.resize(whole * StoredRecordLineLength);  // drop a torn last record
        m_count = static_cast<std::size_t>(whole);
    }
}

bool FileRecordSpill::append(const TTransRecord& record)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = toWin1252(encodeStoredRecord(record));
    const qint64 end = m_file.size();
    if (!m_file.seek(end) || m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        m_file.resize(end);
        return false;
    }
    ++m_count;
    return true;
}

std::optional<TTransRecord> FileRecordSpill::takeFirst()
{
    if (m_count == 0 || !m_file.seek(m_readPos))
        return std::nullopt;
    const QByteArray bytes = m_file.read(StoredRecordLineLength);
    if (bytes.size() != StoredRecordLineLength)
        return std::nullopt;
    m_readPos += StoredRecordLineLength;
    if (--m_count == 0) {
        m_file.resize(0);
        m_readPos = 0;
    }
    return decodeStoredRecord(fromWin1252(bytes));
}

}  // namespace gv::model
