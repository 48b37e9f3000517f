#include "server/TransactionStore.h"

#include "common/Dbf.h"
#include "server/DailyFile.h"

#include <QDir>

namespace gv::store {

TTransactionStore::TTransactionStore(QString logFolder, model::TransStoreQueue& queue)
    : m_logFolder(std::move(logFolder)), m_queue(queue), m_today([] { return QDate::currentDate(); })
{
}

bool TTransactionStore::IsCommandOutcome(const QString& code)
{
    return code.startsWith(u'D') || code.startsWith(u'E') || code.startsWith(u'F');
}

QStringList TTransactionStore::FieldValues(const model::TTransRecord& r, const QString& description)
{
    return {r.date, r.time, r.code, description, r.busNo, r.unitNo, r.readerNo, r.controllerName,
            r.doorName, r.cardNo, r.name, r.department, r.jobTitle, r.workstation, r.ipAddress, r.shift};
}

int TTransactionStore::Tick()
{
    model::TTransRecord record;
    while (m_queue.take(record))
        if (!IsCommandOutcome(record.code))
            m_pending.push_back(record);
    if (m_pending.empty())
        return 0;

    QDir().mkpath(m_logFolder);
    int written = 0;
    QString error;
    // Consecutive records of the same day share one open of the file.
    while (!m_pending.empty()) {
        QDate day = RecordDay(m_pending.front().date);
        if (!day.isValid())
            day = m_today();
        const QString path = DailyFilePath(m_logFolder, day);
        try {
            EnsureDailyFile(path);
            dbf::Table table = dbf::Table::open(path, dbf::Table::Mode::ReadWrite);
            std::size_t batch = 0;
            for (; batch < m_pending.size(); ++batch) {
                const model::TTransRecord& r = m_pending[batch];
                const QDate d = RecordDay(r.date);
                if ((d.isValid() ? d : m_today()) != day)
                    break;
                const QString desc = m_translate ? m_translate(r.description) : QString(r.description);
                table.append(FieldValues(r, desc));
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
        if (m_pending.size() + m_queue.size() >= before)
            return false;  // no progress: the files cannot be written
    }
}

}  // namespace gv::store
