/*
 * Keeps one language table in memory as rows sorted by the stored form of TAG_ID. Alongside them
 * it keeps m_visible, the indexes of the rows the filter shows, and m_current, a position within
 * m_visible. Each change builds a modified copy of m_rows, writes it through save and adopts it
 * only when the write succeeds; rebuildView then recomputes m_visible and m_current. Tag
 * comparisons go through storedText, so uniqueness and look-ups judge texts as a cell will hold
 * them, while createNew and copy produce whole files through writeReplacing.
 */
#include "language/editor/LanguageEditor.h"

#include "common/Clock.h"
#include "common/Dbf.h"
#include "common/FileLookup.h"
#include "common/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace gv::lang::editor {

namespace {

bool tagLess(const LanguageRow& a, const LanguageRow& b)
{
    // Compares the stored forms, the texts as read back from a cell, so the order matches what the
    // file will hold.
    return storedText(a.tagId) < storedText(b.tagId);
}

// Writes rows beside path and renames the new file over it.
void writeReplacing(const QString& path, const std::vector<LanguageRow>& rows)
{
    // A failed write removes the partial file and rethrows, leaving the file at path untouched.
    const QString partial = path + QStringLiteral(".saving");
    try {
        writeLanguageTable(partial, rows);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // Both names go to std::rename in the native file-name encoding; on failure the new file is
    // removed and the old one stays.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        throw dbf::DbfError(QStringLiteral("Cannot write %1").arg(path));
    }
}

}  // namespace

QString storedText(const QString& text)
{
    // A round trip through a cell: UTF-8 cut to CellWidth bytes on a character boundary, then
    // trailing blanks and NULs dropped. "Save  " becomes "Save", and a 70-letter ASCII text
    // becomes its first 60 letters; leading blanks stay.
    return decodeCell(encodeCell(text));
}

LanguageEditor::LanguageEditor(IMessageBoxes& boxes, const IClock& clock) : m_boxes(boxes), m_clock(clock) {}

bool LanguageEditor::open(const QString& path)
{
    // Closed first, so any failure below leaves no table open.
    close();
    const QString file = resolvePathNoCase(path);
    if (!QFileInfo(file).isFile()) {
        m_boxes.error(Title, QStringLiteral("Language data file is not found!"));
        return false;
    }
    try {
        m_rows = readLanguageTable(file);
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message());
        return false;
    }
    // Stable, so rows whose stored tags compare equal keep their file order.
    std::stable_sort(m_rows.begin(), m_rows.end(), tagLess);
    m_path = file;
    m_filter = Filter::All;
    // A null keepTag makes the first visible row current.
    rebuildView({});
    return true;
}

void LanguageEditor::close()
{
    m_path.clear();
    m_rows.clear();
    m_visible.clear();
    m_current = -1;
}

void LanguageEditor::setFilter(Filter filter)
{
    m_filter = filter;
    rebuildView({});
}

const LanguageRow& LanguageEditor::row(int visibleRow) const
{
    // at() throws std::out_of_range for a position outside the visible rows.
    return m_rows[static_cast<size_t>(m_visible.at(static_cast<size_t>(visibleRow)))];
}

void LanguageEditor::setCurrent(int visibleRow)
{
    // Clamped into 0..rowCount()-1; for example, 7 with five rows shown becomes 4.
    m_current = m_visible.empty() ? -1 : std::clamp(visibleRow, 0, rowCount() - 1);
}

void LanguageEditor::rebuildView(const QString& keepTag)
{
    m_visible.clear();
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (m_filter == Filter::All || storedText(m_rows[static_cast<size_t>(i)].msg01).trimmed().isEmpty())
            m_visible.push_back(i);
    // A null tag, not merely an empty one, means no row to keep; otherwise the first visible row
    // at or after keepTag becomes current.
    if (keepTag.isNull())
        m_current = m_visible.empty() ? -1 : 0;
    else
        setCurrent(nearestVisible(keepTag));
}

int LanguageEditor::indexOfTag(const QString& stored) const
{
    // Searches all rows, visible or not, so uniqueness holds under any filter.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (storedText(m_rows[static_cast<size_t>(i)].tagId) == stored)
            return i;
    return -1;
}

int LanguageEditor::nearestVisible(const QString& text) const
{
    const QString key = storedText(text);
    // A linear scan for the first visible row whose stored tag is not less than key; it relies on
    // m_rows staying sorted by tagLess. Example: with visible tags Add, Open and Save, the key "P"
    // gives Save at position 2.
    const auto at = std::find_if(m_visible.begin(), m_visible.end(), [&](int i) {
        return storedText(m_rows[static_cast<size_t>(i)].tagId) >= key;
    });
    // Past the last key: the last row, as a look-up at the end of an index does.
    return at == m_visible.end() ? rowCount() - 1 : static_cast<int>(at - m_visible.begin());
}

bool LanguageEditor::find(const QString& text)
{
    if (!isOpen())
        return false;
    // The exact match uses the trimmed text, but the nearest-row fallback below uses the text as
    // typed.
    const QString key = storedText(text.trimmed());
    // Only visible rows are searched, so under Undefined a row that already has a display text is
    // reported as not found.
    for (int v = 0; v < rowCount(); ++v) {
        if (storedText(row(v).tagId) == key) {
            m_current = v;
            return true;
        }
    }
    m_boxes.error(Title, QStringLiteral("No Record Found!"));
    setCurrent(nearestVisible(text));
    return false;
}

void LanguageEditor::quickFind(const QString& text)
{
    if (isOpen())
        setCurrent(nearestVisible(text));
}

bool LanguageEditor::save(const std::vector<LanguageRow>& rows)
{
    try {
        // m_rows changes only after the write succeeds, so after a failed save the editor still
        // matches the unchanged file.
        writeReplacing(m_path, rows);
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message());
        return false;
    }
    m_rows = rows;
    return true;
}

bool LanguageEditor::add(const QString& tagId, const QString& display)
{
    if (!isOpen())
        return false;
    const QString key = storedText(tagId);
    // A tag that is blank in stored form is refused with the same message as a failed look-up.
    if (key.trimmed().isEmpty()) {
        m_boxes.error(Title, QStringLiteral("No Record Found!"));
        return false;
    }
    if (indexOfTag(key) >= 0) {
        m_boxes.error(Title, QStringLiteral("Record is already existed!"));
        return false;
    }
    std::vector<LanguageRow> rows = m_rows;
    // Both texts are kept in stored form, so m_rows holds what a reopen would read back.
    const LanguageRow added(key, storedText(display));
    // upper_bound inserts the row at its sorted position, so no re-sort is needed.
    rows.insert(std::upper_bound(rows.begin(), rows.end(), added, tagLess), added);
    if (!save(rows))
        return false;
    // The new row becomes current, or the nearest visible row when the filter hides it, as it does
    // for a row with a display text under Undefined.
    rebuildView(key);
    return true;
}

bool LanguageEditor::edit(const QString& tagId, const QString& display)
{
    if (!isOpen() || m_current < 0)
        return false;
    // at indexes m_rows, whereas m_current only indexes m_visible.
    const int at = m_visible[static_cast<size_t>(m_current)];
    const QString key = storedText(tagId);
    if (key.trimmed().isEmpty()) {
        m_boxes.error(Title, QStringLiteral("No Record Found!"));
        return false;
    }
    const int other = indexOfTag(key);
    // Matching the row being edited is allowed, so the tag can stay the same while the display
    // text changes.
    if (other >= 0 && other != at) {
        m_boxes.error(Title, QStringLiteral("Record is already existed!"));
        return false;
    }
    std::vector<LanguageRow> rows = m_rows;
    LanguageRow& r = rows[static_cast<size_t>(at)];
    r.tagId = key;
    r.msg01 = storedText(display);
    // Re-sorted because a changed tag can move the row.
    std::stable_sort(rows.begin(), rows.end(), tagLess);
    if (!save(rows))
        return false;
    rebuildView(key);
    return true;
}

bool LanguageEditor::deleteCurrent()
{
    if (!isOpen() || m_current < 0)
        return false;
    if (!m_boxes.ask(Title, QStringLiteral("Confirm to delete this record!")))
        return false;
    // The visible position is restored after rebuilding; setCurrent clamps it, so deleting the
    // last row shown selects the new last one.
    const int keep = m_current;
    std::vector<LanguageRow> rows = m_rows;
    rows.erase(rows.begin() + m_visible[static_cast<size_t>(m_current)]);
    if (!save(rows))
        return false;
    rebuildView({});
    setCurrent(keep);
    return true;
}

int LanguageEditor::clearTranslation(const Progress& progress)
{
    if (!isOpen())
        return 0;
    if (!m_boxes.ask(Title, QStringLiteral("Are you sure to clear ALL the transaction descriptions?")))
        return 0;
    std::vector<LanguageRow> rows = m_rows;
    const int count = rowCount();
    for (int v = 0; v < count; ++v) {
        // Only the rows shown are cleared, and progress receives 1-based positions from 1 to
        // count.
        rows[static_cast<size_t>(m_visible[static_cast<size_t>(v)])].msg01.clear();
        if (progress)
            progress(v + 1, count);
    }
    // With no rows shown nothing is written, even though the question has already been asked.
    if (count == 0)
        return 0;
    if (!save(rows))
        return 0;
    rebuildView({});
    m_boxes.notice(Title, QStringLiteral("Data purging process completed!"));
    return count;
}

reports::Report LanguageEditor::report() const
{
    reports::Report r;
    r.title = QStringLiteral("Language Editor Report");
    r.companyName = QStringLiteral("Gardova Multi-Language");
    const QDateTime now = m_clock.now();
    r.printDate = now.date();
    r.orientation = reports::Orientation::Portrait;
    r.headerFields = {{QStringLiteral("Print Date"), now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))}};
    r.bands = {reports::Band{reports::Band::Kind::Detail,
                             {{QStringLiteral("Original ID"), TextMaxLength}, {QStringLiteral("Display ID"), TextMaxLength}},
                             true}};
    std::vector<reports::Line> lines;
    // The lines follow the visible rows, so the report keeps both the filter and the sort order.
    for (int v = 0; v < rowCount(); ++v)
        lines.push_back({0, {row(v).tagId, row(v).msg01}});
    r.lines = std::make_shared<reports::VectorSource>(std::move(lines));
    return r;
}

QString LanguageEditor::languagesFolder(const QString& programFolder)
{
    // The folder name is a fixed spelling; its letter case on disk is not looked up here.
    return QDir(programFolder).filePath(QStringLiteral("Languages"));
}

QString LanguageEditor::tableFileName(const QString& name)
{
    // Example: " fr " becomes "FR" and the file name "LFR.DBF". A name longer than NameMaxLength,
    // or one with any character other than letters, digits, '_' and '-', gives an empty result.
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || n.size() > NameMaxLength)
        return {};
    for (const QChar c : n)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-'))
            return {};
    return QStringLiteral("L") + n + QStringLiteral(".DBF");
}

bool LanguageEditor::createNew(const QString& folder, const QString& name)
{
    close();
    // Cleared up front so that lastCreated() is empty after any failure.
    m_lastCreated.clear();
    const QString fileName = tableFileName(name);
    if (fileName.isEmpty()) {
        m_boxes.error(Title, QStringLiteral("Invalid File Name!"));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        m_boxes.error(Title, QStringLiteral("Cannot create the folder %1").arg(folder));
        return false;
    }
    // Checked case-insensitively, so LFR.DBF is refused when lfr.dbf exists.
    if (existingFileNoCase(folder, fileName)) {
        m_boxes.error(Title, QStringLiteral("File is already existed!"));
        return false;
    }
    const QString path = QDir(folder).filePath(fileName);
    // The index name drops the last four characters of fileName, ".DBF", giving for example
    // LFR.MDX; errors from writing are shown in a box.
    try {
        // An index file left from an earlier table of that name would describe other rows.
        if (const auto mdx = existingFileNoCase(folder, fileName.left(fileName.size() - 4) + QStringLiteral(".MDX")))
            QFile::remove(*mdx);
        // An empty row list gives a table with the four columns and no records.
        writeReplacing(path, {});
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message());
        return false;
    }
    m_lastCreated = path;
    m_boxes.notice(Title, QStringLiteral("File successfully created!"));
    return true;
}

bool LanguageEditor::copy(const QString& source, const QString& target, const Progress& progress)
{
    close();
    if (source.trimmed().isEmpty()) {
        m_boxes.error(Title, QStringLiteral("Invalid Source File!"));
        return false;
    }
    if (target.trimmed().isEmpty()) {
        m_boxes.error(Title, QStringLiteral("Invalid Target File!"));
        return false;
    }
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (!from.isFile()) {
        m_boxes.error(Title, QStringLiteral("Invalid Source File!"));
        return false;
    }
    // The same file under another spelling (a link, "..", letter case on a
    // case-insensitive disk) is still the same file.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath()) {
        m_boxes.error(Title, QStringLiteral("Invalid Source and Target File!"));
        return false;
    }
    std::vector<LanguageRow> rows;
    int targetRows = 0;
    try {
        // Reading the target as a language table also rejects a target that is not one, before
        // anything is overwritten.
        rows = readLanguageTable(from.filePath());
        if (to.exists())
            targetRows = static_cast<int>(readLanguageTable(to.filePath()).size());
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message());
        return false;
    }
    // When the target holds rows, the question gives both row counts; an empty or missing target
    // gets the short question.
    const bool yes = targetRows > 0
        ? m_boxes.ask(Title,
                      QStringLiteral("%1 holds %2 records. They will be deleted and replaced by the %3 records of %4.")
                          .arg(to.fileName())
                          .arg(targetRows)
                          .arg(rows.size())
                          .arg(from.fileName()),
                      QStringLiteral("Continue?"))
        : m_boxes.ask(Title, QStringLiteral("Are you sure to duplicate to a empty target file?"));
    if (!yes)
        return false;
    try {
        // The target receives the source rows as readLanguageTable returned them, so deleted
        // source records are not carried over.
        writeReplacing(to.filePath(), rows);
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message());
        return false;
    }
    // Progress is reported once, at the end, with position equal to maximum.
    if (progress)
        progress(static_cast<int>(rows.size()), static_cast<int>(rows.size()));
    m_boxes.notice(Title, QStringLiteral("Duplication process completed."));
    return true;
}

}  // namespace gv::lang::editor
