/*
 * Builds a hash from trimmed source texts, capped in length, to display texts, and answers
 * exact-match look-ups on it. The same 60-character cap bounds the entries, so translate can
 * return early for text too long to match any of them.
 */
#include "language/TranslationTable.h"

namespace gv::lang {

namespace {

QString trimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Every code unit up to U+0020 counts as blank, so tabs, line breaks and NULs are trimmed
    // along with spaces.
    while (begin < end && s[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && s[end - 1].unicode() <= ' ')
        --end;
    return s.sliced(begin, end - begin);
}

}  // namespace

QString entryText(const QString& cell)
{
    QString t = trimBlanks(cell);
    qsizetype units = 0;
    // Counts characters, not code units: a valid surrogate pair advances two units for one
    // character, so 60 characters can span up to 120 units.
    for (qsizetype chars = 0; units < t.size() && chars < TranslationTable::MaxTextLength; ++chars)
        units += (t[units].isHighSurrogate() && units + 1 < t.size() && t[units + 1].isLowSurrogate()) ? 2 : 1;
    t.truncate(units);
    return t;
}

TranslationTable::TranslationTable(const std::vector<LanguageRow>& rows)
{
    m_map.reserve(static_cast<qsizetype>(rows.size()));
    for (const LanguageRow& row : rows) {
        const QString source = entryText(row.tagId);
        if (!source.isEmpty() && !m_map.contains(source))  // a blank source would turn empty captions into text
            m_map.insert(source, entryText(row.msg01));
    }
    // Counts every row read, including rows with a blank or duplicate source that were not
    // inserted.
    m_entries = static_cast<qsizetype>(rows.size());
}

QString TranslationTable::translate(const QString& text) const
{
    // Entries hold at most 60 characters, which is at most 120 code units; hence the factor of 2.
    if (text.size() > 2 * MaxTextLength)
        return text;  // cannot equal any entry
    const auto it = m_map.constFind(text);
    if (it == m_map.cend() || it->isEmpty())
        return text;
    return *it;
}

}  // namespace gv::lang
