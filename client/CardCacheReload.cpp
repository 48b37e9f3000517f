/*
 * Reloads the data module's in-memory card cache from the card-user table in bounded pages, so a
 * caller can show progress between steps. start marks the link busy, may ask the server for its
 * duplicate check, and empties the cache. Each loadSome then reads one page through a lazily built
 * Cursor that remembers the last row read. finish, which the destructor also runs, drops the
 * cursor and clears busy. The link is reached only through ICardCacheLink, and LinkCardCachePort
 * turns each request into a no-op when it has no client link.
 */
#include "client/CardCacheReload.h"

#include "client/GardovaDB.h"
#include "common/db/Query.h"
#include "common/db/Table.h"

#include <optional>
#include "link/client/ClientLink.h"

namespace gv::client {

void LinkCardCachePort::setBusy(bool busy)
{
    if (m_link)
        m_link->setBusy(busy);
}

void LinkCardCachePort::askDuplicateCheck()
{
    if (m_link)
        m_link->sendCommand(DuplicateCheckCommand, QString(), false);
}

bool LinkCardCachePort::terminating() const
{
    // With no link, the reload never counts as terminating.
    return m_link && m_link->isTerminating();
}

// The card users a page at a time in card-number order; each page is read
// on its own, so other queries may run between pages.
struct TCardCacheReload::Cursor {
    // The index makes pages follow card-number order; only three columns are fetched, and their
    // positions in a page row are looked up once here.
    Cursor(db::Database& db, const QString& table) : users(db, table)
    {
        users.setIndexName(QStringLiteral("I_CARDNO"));
        users.setFieldNames({QStringLiteral("T_CARDNO"), QStringLiteral("T_STAFFN"), QStringLiteral("T_STAFFC")});
        users.open();
        const db::TableDef& def = users.definition();
        cardNo = def.columnIndex(QStringLiteral("T_CARDNO"));
        staffName = def.columnIndex(QStringLiteral("T_STAFFN"));
        staffCode = def.columnIndex(QStringLiteral("T_STAFFC"));
    }
    db::Table users;
    // Holds the final row of the previous page, the key the next page starts after; it is empty
    // before the first page.
    std::optional<db::Table::PageRow> last;
    bool atEnd = false;
    int cardNo, staffName, staffCode;
};

TCardCacheReload::TCardCacheReload(TGardovaDB& module, ICardCacheLink& link) : m_module(module), m_link(link) {}

TCardCacheReload::~TCardCacheReload()
{
    finish();
}

int TCardCacheReload::start()
{
    m_started = true;
    m_link.setBusy(true);
    if (!m_module.table(ClientTable::User).isOpen())
        m_module.openTable(ClientTable::User);
    int wait = 0;
    if (m_link.mainWindowRunning()) {
        m_link.askDuplicateCheck();
        wait = DuplicateCheckWaitMs;
    }
    m_module.cardCache().clear();
    m_loaded = 0;
    m_stoppedEarly = false;
    // Dropping the cursor makes a reused reload start again from the first card instead of
    // continuing an old page sequence.
    m_cursor.reset();
    return wait;
}

bool TCardCacheReload::loadSome(int rows)
{
    if (!m_started)
        return false;
    if (!m_cursor) {
        // Counted after the server's duplicate check has had its head start.
        const QString table = m_module.tableName(QStringLiteral("CUSERCS"));
        db::Query count(m_module.database(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        count.open();
        // An empty result counts as zero. The total only sizes the reserve and reports progress;
        // it is not a limit, because paging runs until a short page.
        m_total = count.eof() ? 0 : count.value(0).toInt();
        m_cursor = std::make_unique<Cursor>(m_module.database(), table);
        m_module.cardCache().reserve(std::size_t(m_total));
    }
    Cursor& c = *m_cursor;
    if (c.atEnd)
        return false;
    std::vector<CachedCard>& cache = m_module.cardCache();
    // A zero or negative rows value is raised to one, so every call advances. Example: with 250
    // users and rows 100, the pages hold 100, 100 and 50; the third page is short, so that call
    // returns false. With exactly 200 users, a third call reads an empty page and ends.
    std::vector<db::Table::PageRow> page = c.users.pageAfter(c.last ? &*c.last : nullptr, std::max(rows, 1));
    for (const db::Table::PageRow& r : page) {
        // Checked before each row, so a stop can leave a page half cached; atEnd then makes every
        // later call return false too.
        if (m_link.terminating()) {
            m_stoppedEarly = true;
            c.atEnd = true;
            return false;
        }
        cache.push_back({r.values.value(c.cardNo), r.values.value(c.staffName), r.values.value(c.staffCode)});
        ++m_loaded;
    }
    if (int(page.size()) < std::max(rows, 1)) {
        c.atEnd = true;
        return false;
    }
    c.last = std::move(page.back());
    return true;
}

void TCardCacheReload::finish()
{
    if (!m_started)
        return;
    // Clearing m_started first makes a second finish, such as the destructor's, do nothing.
    m_started = false;
    m_cursor.reset();
    m_link.setBusy(false);
}

}  // namespace gv::client
