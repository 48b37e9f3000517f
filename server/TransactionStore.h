#pragma once

#include "common/model/TransRecord.h"
#include "common/model/TransStoreQueue.h"

#include <QDate>
#include <QString>

#include <deque>
#include <functional>

namespace gv::store {

// Writes queued transactions into the daily files of the Log folder. Each
// tick writes every queued record, opening each day's file once; records that
// cannot be written stay pending and are tried again at the next tick, so
// none is lost. Command outcomes ("D", "E", "F") are not written.
class TTransactionStore {
public:
    using Translate = std::function<QString(const QString&)>;
    using ErrorHandler = std::function<void(const QString& message)>;

    TTransactionStore(QString logFolder, model::TransStoreQueue& queue);

    // TRANS_DESC is translated through this at writing time.
    void SetTranslator(Translate translate) { m_translate = std::move(translate); }
    // Told once per failing tick (a file that cannot be written).
    void SetErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }
    // Day used for a record whose date is not a valid "yyyy/mm/dd".
    void SetFallbackDay(std::function<QDate()> today) { m_today = std::move(today); }

    // Takes everything queued and writes it. Returns the number of records written.
    int Tick();
    // Writes until the queue is empty (shutdown); false when some record could not be written.
    bool Drain();

    std::size_t Pending() const { return m_pending.size(); }
    const QString& LogFolder() const { return m_logFolder; }

    static bool IsCommandOutcome(const QString& code);
    static QStringList FieldValues(const model::TTransRecord& r, const QString& description);

private:
    QString m_logFolder;
    model::TransStoreQueue& m_queue;
    std::deque<model::TTransRecord> m_pending;
    Translate m_translate;
    ErrorHandler m_onError;
    std::function<QDate()> m_today;
};

}  // namespace gv::store
