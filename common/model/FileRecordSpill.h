#pragma once

#include "common/model/TransStoreQueue.h"

#include <QFile>
#include <QString>

namespace gv::model {

// A store-queue spill in one file of fixed-length records (the stored-record
// line in Windows-1252, 187 bytes each). Records left in the file by an
// earlier run are delivered first. The file is emptied whenever it has been
// read to the end.
class FileRecordSpill final : public IRecordSpill {
public:
    explicit FileRecordSpill(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    bool append(const TTransRecord& record) override;
    std::optional<TTransRecord> takeFirst() override;
    std::size_t size() const override { return m_count; }

private:
    QFile m_file;
    qint64 m_readPos = 0;
    std::size_t m_count = 0;
};

}  // namespace gv::model
