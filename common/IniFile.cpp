/*
 * Keeps an INI file in memory as a list of lines, each with its decoded text, any section or key
 * and value parsed from it, and the bytes it was read from. Lookups start at findSection, which
 * first calls refresh to reload the file when its size or modification time differs from what was
 * last loaded or saved. findKey then scans only up to the next header. Each write edits the line
 * list and calls save, which rewrites the whole file and records its new size and time, so the
 * next refresh does not reload the file's own write.
 */
#include "common/IniFile.h"

#include "common/CodePage.h"
#include "common/FileModes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace gv {

namespace {

// INI files are text in the installation's code page.
QString decode(const QByteArray& bytes)
{
    return codepage::current().decode(bytes);
}

QByteArray encode(const QString& text)
{
    return codepage::current().encode(text);
}

QString unquote(const QString& v)
{
    // Strips one pair of matching double or single quotes; a lone quote or a mixed pair such as
    // "a' stays as written.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// The value as a line holds it: quoted when reading it bare would change it
// (blanks at either end, or quotes the reader would take off).
QString quoteIfNeeded(const QString& v)
{
    if (v.isEmpty())
        return v;
    const bool padded = v.front().isSpace() || v.back().isSpace();
    // Quotes whenever unquote would strip something: 'x' is written as "'x'", which reads back as
    // 'x'.
    return padded || unquote(v) != v ? u'"' + v + u'"' : v;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path))
{
    reload();
}

void TIniFile::refresh() const
{
    const QFileInfo info(m_path);
    // Size -1 and a null time stand for a missing file, so a file that appears or vanishes also
    // triggers a load.
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    if (size != m_size || stamp != m_stamp)
        load();
}

void TIniFile::reload()
{
    load();
}

void TIniFile::load() const
{
    // Cleared first, so a file that cannot be opened leaves no lines, the same as an empty file.
    m_lines.clear();
    const QFileInfo info(m_path);
    m_size = info.exists() ? info.size() : -1;
    m_stamp = info.exists() ? info.lastModified() : QDateTime();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> raw = f.readAll().split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray b = raw[i];
        if (b.endsWith('\r'))
            b.chop(1);
        // "a\r\nb\r\n" splits into a, b and an empty piece. Only that final piece is dropped;
        // empty lines in between are kept.
        if (i == raw.size() - 1 && b.isEmpty())
            break;  // text after the last line end
        Line line;
        line.text = decode(b);
        line.raw = b;
        const QString t = line.text.trimmed();
        // The section name is the text between '[' and the first ']'. A line with no ']' gets no
        // section and is kept only as text.
        if (t.startsWith(u'[')) {
            const auto close = t.indexOf(u']');
            if (close > 0)
                line.section = t.mid(1, close - 1).trimmed();
        } else if (!t.startsWith(u';') && !t.startsWith(u'#')) {
            const auto eq = t.indexOf(u'=');
            // eq > 0 needs text before '=', so "=x" is neither a key nor a comment and survives
            // only as text.
            if (eq > 0) {
                line.key = t.left(eq).trimmed();
                line.value = unquote(t.mid(eq + 1).trimmed());
            }
        }
        m_lines.push_back(std::move(line));
    }
}

int TIniFile::findSection(const QString& section) const
{
    // Only this lookup refreshes. findKey and readSection rely on running right after it, on the
    // same line list.
    refresh();
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].section.isEmpty() && sameName(m_lines[i].section, section))
            return static_cast<int>(i);
    return -1;
}

int TIniFile::findKey(int sectionLine, const QString& key) const
{
    // Stops at the next header, so keys match only within their own section. When a key repeats,
    // the first one wins; when a section repeats, the first header wins.
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < m_lines.size(); ++i) {
        if (!m_lines[i].section.isEmpty())
            break;
        if (!m_lines[i].key.isEmpty() && sameName(m_lines[i].key, key))
            return static_cast<int>(i);
    }
    return -1;
}

QString TIniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int k = findKey(s, key);
    return k < 0 ? def : m_lines[static_cast<size_t>(k)].value;
}

int TIniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString text = readString(section, key, QString());
    if (text.isEmpty())
        return def;
    bool ok = false;
    int value;
    // "$1F" and "0x1F" both read as 31. Text that toInt rejects, such as "12a", gives def.
    if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool TIniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const int s = findSection(section);
    if (s < 0) {
        // Adds a blank line before the new section unless the file already ends with one.
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back(Line{});
        m_lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), section, {}, {}, {}});
        m_lines.push_back(Line{key + QLatin1Char('=') + quoteIfNeeded(value), {}, key, value, {}});
        return save();
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        Line& line = m_lines[static_cast<size_t>(k)];
        if (line.value == value && !line.text.isEmpty())
            return true;
        line.text = line.key + QLatin1Char('=') + quoteIfNeeded(value);
        // With raw cleared, save encodes the new text. The key keeps its spelling from the file.
        line.raw.clear();
        line.value = value;
        return save();
    }
    // After the section's last non-blank line.
    size_t at = static_cast<size_t>(s) + 1;
    // at moves past each non-blank line before the next header. With the header at 0, a key at 1,
    // a blank at 2 and the next header at 3, at becomes 2, so the blank line stays before the next
    // section.
    for (size_t i = at; i < m_lines.size() && m_lines[i].section.isEmpty(); ++i)
        if (!m_lines[i].text.trimmed().isEmpty())
            at = i + 1;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Line{key + QLatin1Char('=') + quoteIfNeeded(value), {}, key, value, {}});
    return save();
}

bool TIniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool TIniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TIniFile::readWriteString(const QString& section, const QString& key, const QString& def)
{
    const QString v = readString(section, key, def);
    // Writes even when the key was missing, so def gets stored. A failed write is ignored, and the
    // read value is still returned.
    writeString(section, key, v);
    return v;
}

int TIniFile::readWriteInteger(const QString& section, const QString& key, int def)
{
    const int v = readInteger(section, key, def);
    writeInteger(section, key, v);
    return v;
}

bool TIniFile::sectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

bool TIniFile::valueExists(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QStringList TIniFile::readSection(const QString& section) const
{
    QStringList keys;
    const int s = findSection(section);
    if (s < 0)
        return keys;
    for (size_t i = static_cast<size_t>(s) + 1; i < m_lines.size() && m_lines[i].section.isEmpty(); ++i)
        if (!m_lines[i].key.isEmpty())
            keys << m_lines[i].key;
    return keys;
}

QStringList TIniFile::readSections() const
{
    refresh();
    QStringList names;
    for (const Line& l : m_lines)
        if (!l.section.isEmpty())
            names << l.section;
    return names;
}

bool TIniFile::eraseSection(const QString& section)
{
    const int s = findSection(section);
    if (s < 0)
        return true;
    // The range runs from the header up to the next header, so comments and blank lines after the
    // section go with it.
    size_t end = static_cast<size_t>(s) + 1;
    while (end < m_lines.size() && m_lines[end].section.isEmpty())
        ++end;
    m_lines.erase(m_lines.begin() + s, m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    return save();
}

bool TIniFile::deleteKey(const QString& section, const QString& key)
{
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    if (k < 0)
        return true;
    // Removes only the first matching key line; later duplicates stay.
    m_lines.erase(m_lines.begin() + k);
    return save();
}

bool TIniFile::save()
{
    QByteArray out;
    for (const Line& l : m_lines) {
        // Lines nobody changed are written back byte for byte.
        out += l.raw.isEmpty() && !l.text.isEmpty() ? encode(l.text) : l.raw;
        out += "\r\n";
    }
    QSaveFile f(m_path);
    // kOwnerOnlyFile is applied only when this save creates the file.
    const bool created = !QFileInfo::exists(m_path);
    if (!f.open(QIODevice::WriteOnly) || (created && !f.setPermissions(kOwnerOnlyFile)) ||
        f.write(out) != out.size() || !f.commit()) {
        load();  // memory shows what the file holds
        return false;
    }
    const QFileInfo info(m_path);
    // Recording the stamp of this write keeps the next refresh from reloading it.
    m_size = info.size();
    m_stamp = info.lastModified();
    return true;
}

}  // namespace gv
