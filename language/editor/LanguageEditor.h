#pragma once

#include "language/LanguageTable.h"
#include "reports/Report.h"

#include <QString>

#include <functional>
#include <vector>

namespace gv {
class IClock;
class IMessageBoxes;
}  // namespace gv

namespace gv::lang::editor {

// The language table editor: one language table open at a time, its rows in
// TAG_ID order (as the table's I_NAME index would give them), optionally
// only those without a display text. Every change is written to the file at
// once (beside it, then renamed over it), so the file never holds half a
// change. TAG_ID is kept unique by the editor itself: language tables have
// no index file. The questions and messages go through the message boxes.
class LanguageEditor {
public:
    static inline const QString Title = QStringLiteral("Gardova");
    static constexpr int NameMaxLength = 8;
    static constexpr int TextMaxLength = CellWidth;

    enum class Filter { All, Undefined };
    // position (1-based), maximum
    using Progress = std::function<void(int position, int maximum)>;

    LanguageEditor(IMessageBoxes& boxes, const IClock& clock);

    // Opens a language table; a missing or unreadable file is an error box
    // and leaves no table open.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }

    void setFilter(Filter filter);
    Filter filter() const { return m_filter; }

    // The rows shown: all, or those whose MSG01 is blank; in TAG_ID order.
    int rowCount() const { return static_cast<int>(m_visible.size()); }
    const LanguageRow& row(int visibleRow) const;
    // "Total Record".
    int totalRecords() const { return rowCount(); }
    int current() const { return m_current; }  // -1 with no rows
    void setCurrent(int visibleRow);

    // Looks the trimmed text up exactly; when absent, "No Record Found!" and
    // the current row becomes the nearest after the text as typed.
    bool find(const QString& text);
    // The current row becomes the nearest at or after the text.
    void quickFind(const QString& text);

    // Inserts a row. An empty source text or one already present is refused
    // with its message.
    bool add(const QString& tagId, const QString& display);
    // Writes both texts to the current row; a source text that another row
    // holds is refused.
    bool edit(const QString& tagId, const QString& display);
    // Asks, then deletes the current row.
    bool deleteCurrent();
    // Asks, then empties MSG01 of every row shown. Returns the rows cleared.
    int clearTranslation(const Progress& progress = {});

    // The print-out of the rows shown.
    reports::Report report() const;

    // Creates the empty table "L" + name + ".DBF" in folder (name trimmed,
    // upper-cased, at most 8 characters that a file name may hold). Closes
    // the open table first.
    bool createNew(const QString& folder, const QString& name);
    QString lastCreated() const { return m_lastCreated; }

    // Copies a language table onto another so that the target ends as an
    // exact copy of the source; a target holding rows is named in the
    // question. A file is never copied onto itself. Closes the open table
    // first.
    bool copy(const QString& source, const QString& target, const Progress& progress = {});

    // "<folder>/Languages", where the translation engine looks for tables.
    static QString languagesFolder(const QString& programFolder);
    // A table name as Create New turns it into a file name ("fr" -> "LFR.DBF"); empty when unusable.
    static QString tableFileName(const QString& name);

private:
    bool save(const std::vector<LanguageRow>& rows);
    void rebuildView(const QString& keepTag);
    int indexOfTag(const QString& stored) const;  // in m_rows; -1 when absent
    int nearestVisible(const QString& text) const;

    IMessageBoxes& m_boxes;
    const IClock& m_clock;
    QString m_path;
    std::vector<LanguageRow> m_rows;  // TAG_ID order
    std::vector<int> m_visible;       // indexes into m_rows
    Filter m_filter = Filter::All;
    int m_current = -1;
    QString m_lastCreated;
};

// The form a text takes once stored in a cell (cut to the cell's bytes,
// trailing blanks dropped): what uniqueness and look-ups compare.
QString storedText(const QString& text);

}  // namespace gv::lang::editor
