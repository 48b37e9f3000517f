/*
 * Moves transaction records from the shared queue into per-day DBF files. Tick takes everything
 * queued, drops command outcomes and writes each run of same-day records in one open. Records
 * leave the pending list only after their batch is closed, so a failure keeps them for the next
 * tick. Drain repeats Tick until nothing is left or a pass makes no progress.
 */
#include "server/TransactionStore.h"

#include "common/Dbf.h"
#include "server/DailyFile.h"

#include <QDir>

#include <algorithm>

namespace gv::store {

TTransactionStore::TTransactionStore(QString logFolder, model::TransStoreQueue& queue)
    : m_logFolder(std::move(logFolder)), m_queue(queue), m_today([] { return QDate::currentDate(); })
{
}

bool TTransactionStore::IsCommandOutcome(const QString& code)
{
    // Codes starting with D, E or F are command outcomes; an empty code is not one.
    return code.startsWith(u'D') || code.startsWith(u'E') || code.startsWith(u'F');
}

QStringList TTransactionStore::FieldValues(const model::TTransRecord& r, const QString& description)
{
    return {r.date, r.time, r.code, description, r.busNo, r.unitNo, r.readerNo, r.controllerName,
            r.doorName, r.cardNo, r.name, r.department, r.jobTitle, r.workstation, r.ipAddress, r.shift};
}

int TTransactionStore::Tick()
{
    const std::size_t before = m_pending.size();
    m_queue.takeAll(m_pending);
    // Command outcomes are not stored.
    m_pending.erase(std::remove_if(m_pending.begin() + static_cast<std::ptrdiff_t>(before), m_pending.end(),
                                   [](const model::TTransRecord& r) { return IsCommandOutcome(r.code); }),
                    m_pending.end());
    if (m_pending.empty())
        return 0;

    QDir().mkpath(m_logFolder);
    int written = 0;
    QString error;
    // Consecutive records of the same day share one open of the file.
    auto dayOf = [this](const model::TTransRecord& r) {
        const QDate d = RecordDay(r.date);
        // A record whose date does not parse goes to today's file.
        return d.isValid() ? d : m_today();
    };
    while (!m_pending.empty()) {
        const QDate day = dayOf(m_pending.front());
        const QString path = DailyFilePath(m_logFolder, day);
        try {
            EnsureDailyFile(path);
            dbf::Table table = dbf::Table::open(path, dbf::Table::Mode::ReadWrite);
            std::size_t batch = 0;
            for (; batch < m_pending.size(); ++batch) {
                const model::TTransRecord& r = m_pending[batch];
                // Index 0 is always appended, so each pass writes at least one record unless the
                // file fails.
                if (batch > 0 && dayOf(r) != day)
                    break;
                table.append(FieldValues(r, m_translate ? m_translate(r.description) : QString(r.description)));
            }
            table.close();
            // Only records known to be on disk leave the pending list.
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(batch));
            written += static_cast<int>(batch);
        } catch (const dbf::DbfError& e) {
            error = e.message();
            break;
        }
    }
    if (!error.isEmpty() && m_onError)
        m_onError(error);
    return written;
}

bool TTransactionStore::Drain()
{
    while (true) {
        const std::size_t before = m_pending.size() + m_queue.size();
        Tick();
        if (m_pending.empty() && m_queue.size() == 0)
            return true;
        // For example, with 5 pending and 3 queued before the pass, 8 remaining afterwards means
        // no progress was made.
        if (m_pending.size() + m_queue.size() >= before)
            return false;  // no progress: the files cannot be written
    }
}

}  // namespace gv::store
