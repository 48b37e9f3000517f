#pragma once

#include "language/LanguageTable.h"

#include <QHash>
#include <QString>

#include <vector>

namespace gv::lang {

// The loaded entries: source text -> display text. Both are trimmed and cut
// to 60 characters; the first entry of a source wins, even when its display
// text is blank (the text then stays untranslated). Rows with a blank
// source are ignored.
class TranslationTable {
public:
    static constexpr qsizetype MaxTextLength = 60;

    TranslationTable() = default;
    explicit TranslationTable(const std::vector<LanguageRow>& rows);

    // The display text for an exact, case-sensitive match of text; text
    // itself when there is none or its display text is blank.
    QString translate(const QString& text) const;
    qsizetype entryCount() const { return m_entries; }

private:
    QHash<QString, QString> m_map;
    qsizetype m_entries = 0;
};

// Leading and trailing characters up to the blank removed, then cut to
// MaxTextLength characters (a surrogate pair is never split).
QString entryText(const QString& cell);

}  // namespace gv::lang
