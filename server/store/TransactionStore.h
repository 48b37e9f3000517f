#pragma once

#include "common/model/TransRecord.h"
#include "common/model/TransStoreQueue.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace gv::store {

// Writes queued transactions into the daily files of the Log folder. Each
// tick writes every queued record, opening each day's file once. A record
// leaves the queue's journal only once it is in its file: before a batch goes
// to a file, the journal's mark notes the file and its record count, so after
// a failure part-way, or a kill, the file's count tells which records of the
// batch are there and only the rest are written again. A batch's file is
// synced to the disk before its records leave the journal. Records that cannot be
// written stay pending and are tried again at the next tick. A daily file that
// is not a readable table of the daily layout is moved aside and a new one
// started. Command outcomes ("D", "E", "F") are not written.
class TTransactionStore {
public:
    using Translate = std::function<QString(const QString&)>;
    using ErrorHandler = std::function<void(const QString& message)>;

    TTransactionStore(QString logFolder, model::TransStoreQueue& queue);

    // TRANS_DESC is translated through this at writing time.
    void setTranslator(Translate translate) { m_translate = std::move(translate); }
    // Told when writing starts to fail (once, until a tick writes everything
    // again) and for every damaged daily file moved aside.
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }
    // Day used for a record whose date is not a valid "yyyy/mm/dd".
    void setFallbackDay(std::function<QDate()> today) { m_today = std::move(today); }

    // Takes everything queued and writes it. Returns the number of records written.
    int tick();
    // Writes until the queue is empty (shutdown); false when some record could not be written.
    bool drain();

    std::size_t pending() const { return m_pending.size(); }
    const QString& logFolder() const { return m_logFolder; }

    static bool isCommandOutcome(const QString& code);
    static QStringList fieldValues(const model::TTransRecord& r, const QString& description);

private:
    // The batch being written: the first `size` pending records, whose rows go
    // to the file of `day`, which held `before` records when it began.
    struct Batch {
        QDate day;
        std::uint32_t before = 0;
        std::size_t size = 0;
        QByteArray encoded() const;
        static std::optional<Batch> decode(const QByteArray& mark);
    };

    QDate dayOf(const model::TTransRecord& r) const;
    int writeBatch(std::size_t size, const QDate& day);
    std::optional<int> settleBatch();
    void release(std::size_t count);
    void reportFailure(const QString& error);

    QString m_logFolder;
    model::TransStoreQueue& m_queue;
    std::deque<model::TTransRecord> m_pending;
    std::optional<Batch> m_batch;
    bool m_failing = false;
    Translate m_translate;
    ErrorHandler m_onError;
    std::function<QDate()> m_today;
};

}  // namespace gv::store
