#include "server/store/TransactionStore.h"

#include "common/Dbf.h"
#include "common/model/DailyFile.h"
#include "server/store/StoreJournal.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace gv::store {

TTransactionStore::TTransactionStore(QString logFolder, model::TransStoreQueue& queue)
    : m_logFolder(std::move(logFolder)), m_queue(queue), m_today([] { return QDate::currentDate(); })
{
    // The batch an earlier run was writing when it stopped, if any.
    m_batch = Batch::decode(m_queue.mark());
}

bool TTransactionStore::isCommandOutcome(const QString& code)
{
    return code.startsWith(u'D') || code.startsWith(u'E') || code.startsWith(u'F');
}

QStringList TTransactionStore::fieldValues(const model::TTransRecord& r, const QString& description)
{
    return {r.date, r.time, r.code, description, r.busNo, r.unitNo, r.readerNo, r.controllerName,
            r.doorName, r.cardNo, r.name, r.department, r.jobTitle, r.workstation, r.ipAddress, r.shift};
}

QByteArray TTransactionStore::Batch::encoded() const
{
    return QStringLiteral("%1 %2 %3").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(before).arg(size).toLatin1();
}

std::optional<TTransactionStore::Batch> TTransactionStore::Batch::decode(const QByteArray& mark)
{
    const QList<QByteArray> parts = mark.split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    Batch b;
    bool beforeOk = false, sizeOk = false;
    b.day = QDate::fromString(QString::fromLatin1(parts[0]), QStringLiteral("yyyyMMdd"));
    b.before = parts[1].toUInt(&beforeOk);
    b.size = parts[2].toULongLong(&sizeOk);
    if (!b.day.isValid() || !beforeOk || !sizeOk)
        return std::nullopt;
    return b;
}

QDate TTransactionStore::dayOf(const model::TTransRecord& r) const
{
    const QDate d = recordDay(r.date);
    return d.isValid() ? d : m_today();
}

void TTransactionStore::reportFailure(const QString& error)
{
    if (m_failing)
        return;
    m_failing = true;
    if (m_onError)
        m_onError(error);
}

// The first `count` pending records are in their files (or are not written at all).
void TTransactionStore::release(std::size_t count)
{
    count = std::min(count, m_pending.size());
    m_queue.confirm(count);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
}

// After a failure or a kill part-way through the batch: its file's count now
// against its count before says how many of its rows are there; those leave
// the pending list, the rest are written again. Nothing when the file cannot
// be read now (tried again at the next tick).
std::optional<int> TTransactionStore::settleBatch()
{
    const Batch b = *m_batch;
    const QString path = dailyFilePath(m_logFolder, b.day);
    std::uint32_t now = b.before;
    if (QFileInfo::exists(path)) {
        try {
            now = dbf::Table::open(path).recordCount();
        } catch (const dbf::DbfFormatError&) {
            // It is moved aside before the next write; the batch goes whole to a new file.
        } catch (const dbf::DbfError& e) {
            reportFailure(e.message());
            return std::nullopt;
        }
    }
    const std::size_t there = now > b.before ? now - b.before : 0;
    const std::size_t size = std::min(b.size, m_pending.size());
    std::size_t count = 0;
    std::size_t rows = 0;
    for (; count < size; ++count) {
        if (isCommandOutcome(m_pending[count].code))
            continue;
        if (rows == there)
            break;
        ++rows;
    }
    m_batch.reset();
    release(count);
    return static_cast<int>(rows);
}

// Writes the first `size` pending records (rows of one day, and command
// outcomes, which are skipped). Returns the rows written; after a failure
// those that reached the file, which leave the pending list with the outcomes
// between them.
int TTransactionStore::writeBatch(std::size_t size, const QDate& day)
{
    int rows = 0;
    try {
        {
            QString aside;
            QString fault;
            dbf::Table table = openDailyFileForAppend(m_logFolder, day, &aside, &fault);
            if (!aside.isEmpty() && m_onError)
                m_onError(QStringLiteral("%1; moved to %2, a new file is started").arg(fault, aside));
            m_batch = Batch{day, table.recordCount(), size};
            m_queue.setMark(m_batch->encoded());
            for (std::size_t i = 0; i < size; ++i) {
                const model::TTransRecord& r = m_pending[i];
                if (isCommandOutcome(r.code))
                    continue;
                table.append(fieldValues(r, m_translate ? m_translate(r.description) : QString(r.description)));
                ++rows;
            }
            table.close();
        }
        // The rows are on the disk before the journal lets their records go.
        syncToDisk(dailyFilePath(m_logFolder, day));
        syncToDisk(m_logFolder);
        m_batch.reset();
        release(size);
        return rows;
    } catch (const dbf::DbfError& e) {
        reportFailure(e.message());
    }
    // The table is closed by now: what its file holds is final.
    if (m_batch)
        return settleBatch().value_or(0);
    return 0;
}

int TTransactionStore::tick()
{
    m_queue.takeAll(m_pending);
    if (m_pending.empty())
        return 0;

    QDir().mkpath(m_logFolder);
    int written = 0;
    // A batch an earlier tick or run left unfinished comes first (its rows in
    // the file were written then, not now).
    if (m_batch && !settleBatch())
        return 0;
    while (!m_pending.empty()) {
        std::size_t outcomes = 0;
        while (outcomes < m_pending.size() && isCommandOutcome(m_pending[outcomes].code))
            ++outcomes;
        if (outcomes > 0) {
            release(outcomes);
            continue;
        }
        // Consecutive records of the same day share one open of the file.
        const QDate day = dayOf(m_pending.front());
        std::size_t size = 1;
        while (size < m_pending.size() &&
               (isCommandOutcome(m_pending[size].code) || dayOf(m_pending[size]) == day))
            ++size;
        const std::size_t before = m_pending.size();
        written += writeBatch(size, day);
        if (m_pending.size() == before - size)
            continue;
        return written;  // failed part-way: the rest waits for the next tick
    }
    m_failing = false;
    return written;
}

bool TTransactionStore::drain()
{
    while (true) {
        const std::size_t before = m_pending.size() + m_queue.size();
        tick();
        if (m_pending.empty() && m_queue.size() == 0)
            return true;
        if (m_pending.size() + m_queue.size() >= before)
            return false;  // no progress: the files cannot be written
    }
}

}  // namespace gv::store
