/*
 * Keeps one description per time-set code 0..99 and turns a code text into "hh:mm to hh:mm" for
 * its three intervals. describe checks the text, then reloads the entry from the TimeSet table
 * when a row with exactly that two-digit name exists; otherwise it describes whatever the entry
 * last held. forget returns an entry to its initial times.
 */
#include "config/TimeSetCache.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "download/Lines.h"

namespace gv::config {

namespace {

// Expects four characters: "0830" gives "08:30".
QString hhmm(const QString& t)
{
    return t.mid(0, 2) + u':' + t.mid(2, 2);
}

bool allDigits(const QString& s)
{
    // An empty code text is refused, so a blank code describes as not found.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

TTimeSetCache::TTimeSetCache(client::TGardovaDB& module) : m_module(module)
{
    for (int i = 0; i < Entries; ++i)
        m_entries[i] = initial(i);
}

TTimeSetCache::Entry TTimeSetCache::initial(int code)
{
    Entry e;
    e.start.fill(QStringLiteral("0000"));
    e.end.fill(QStringLiteral("0000"));
    // Only code 1 starts as 00:00 to 23:59 in its first interval; every other entry is all zeros.
    if (code == 1)
        e.end[0] = QStringLiteral("2359");
    return e;
}

void TTimeSetCache::forget(int code)
{
    // Codes outside 0..99 are ignored.
    if (code >= 0 && code < Entries)
        m_entries[code] = initial(code);
}

QString TTimeSetCache::describe(const QString& codeText)
{
    const QString text = codeText.trimmed();
    // Long digit runs would overflow a number; anything of three digits or
    // more is past the table anyway.
    if (!allDigits(text))
        return NotFoundText;
    QString digits = text;
    // Leading zeros go, but one digit stays: "007" becomes "7" and "000" becomes "0". So n always
    // indexes within the 100 entries.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 2)
        return NotFoundText;
    const int n = digits.toInt();

    db::Table& t = m_module.table(client::ClientTable::TimeSet);
    if (!t.isOpen())
        m_module.openTable(client::ClientTable::TimeSet);
    // pageFrom starts at the first key at or after number2(n). The name is compared so that, for
    // code "7" with no "07" row, a following "08" row is not loaded.
    const auto rows = t.pageFrom({download::lines::number2(n)}, 1);
    const db::TableDef& def = t.definition();
    if (!rows.empty() && rows.front().values.value(def.columnIndex(QStringLiteral("T_NAME"))).trimmed() ==
                             download::lines::number2(n)) {
        for (int i = 0; i < 3; ++i) {
            // Column suffixes "01", "02" and "03" for START and END.
            const QString no = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            m_entries[n].start[i] = rows.front().values.value(def.columnIndex(QStringLiteral("START") + no));
            m_entries[n].end[i] = rows.front().values.value(def.columnIndex(QStringLiteral("END") + no));
        }
    }
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << hhmm(m_entries[n].start[i]) + QStringLiteral(" to ") + hhmm(m_entries[n].end[i]);
    return parts.join(QStringLiteral(", "));
}

}  // namespace gv::config
