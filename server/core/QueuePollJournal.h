#pragma once

#include "common/model/TransStoreQueue.h"
#include "controllers/CommSys.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <utility>

namespace gv::core {

// Poll replies kept through the store queue's journal: a reply's records go
// in as one group whose note is the unit's next sequence number.
class QueuePollJournal final : public proto::IPollJournal {
public:
    explicit QueuePollJournal(model::TransStoreQueue& queue) : m_queue(queue) {}

    void beginReply() override { m_queue.beginGroup(); }
    bool commitReply(int bus, int unit, std::int32_t nextSequence) override;
    void abandonReply() override { m_queue.dropGroup(); }

    // The note key of a unit: "unit BB UU".
    static QByteArray unitKey(int bus, int unit);
    // Each unit's next sequence number among the journal's notes.
    static std::map<std::pair<int, int>, std::int32_t> resumeSequences(const std::map<QByteArray, QByteArray>& notes);

private:
    model::TransStoreQueue& m_queue;
};

}  // namespace gv::core
