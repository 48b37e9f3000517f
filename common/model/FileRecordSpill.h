#pragma once

#include "common/model/TransStoreQueue.h"

#include <QFile>
#include <QString>

namespace gv::model {

// The store queue's journal in one file: a header of HeaderSize bytes, then
// fixed-length records (the stored-record line in Windows-1252, 187 bytes
// each). A record stays in the file until it is released; the header's head
// counts the released records at the front, and the file is emptied once all
// are released. The header also keeps a short mark for the reader of the
// records (what it was writing when it stopped). Records and mark left by an
// earlier run are there at the next open; a torn last record is dropped. A
// file of bare records, as older versions left it, is taken over whole.
class FileRecordSpill final : public IRecordSpill {
public:
    static constexpr qint64 HeaderSize = 128;
    static constexpr qint64 MaxMark = HeaderSize - 18;

    explicit FileRecordSpill(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    bool append(const TTransRecord& record) override;
    bool read(std::size_t from, std::size_t count, std::deque<TTransRecord>& out) override;
    bool release(std::size_t count) override;
    bool setMark(const QByteArray& mark) override;
    QByteArray mark() const override { return m_mark; }
    std::size_t size() const override { return m_count; }

private:
    bool load();
    bool writeHeader();
    bool compact();
    qint64 offsetOf(std::size_t index) const;

    QFile m_file;
    quint64 m_head = 0;       // released records still in the file
    std::size_t m_count = 0;  // records after the head
    QByteArray m_mark;
};

}  // namespace gv::model
