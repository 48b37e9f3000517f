/*
 * Converts between QString and the bytes of a code page. Windows-1252 goes through the win1252
 * helpers and has no tables. GBK, Big5 and Windows-1251 get lookup tables built once by passing
 * every byte and lead/trail pair through iconv. Every encoding operation walks the text one
 * character at a time through encodeChar, so encodeInto, fits, misfits and byteLength follow the
 * same mapping, with '?' for what a page cannot hold. applySetting reads the ini setting and
 * installs the process-wide current page, falling back to Windows-1252.
 */
#include "common/CodePage.h"

#include <QDir>

#include "common/IniFile.h"
#include "common/Win1252.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>
#include <vector>

namespace gv::codepage {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Marks a character in the bytes table that has no encoding in the page.
constexpr std::uint16_t kNone = 0xFFFF;

}  // namespace

// Lookup tables of a code page other than Windows-1252.
struct CodePage::Tables {
    // For a single-byte page pair stays empty and lead stays all false, so decode never indexes
    // pair.
    std::array<char16_t, 256> single{};       // one byte; U+FFFD when undefined
    std::array<bool, 256> lead{};             // starts a two-byte character
    std::vector<char16_t> pair;               // (lead << 8 | trail); 0 when undefined
    std::vector<std::uint16_t> bytes;         // BMP character: < 0x100 one byte, else two; kNone
};

namespace {

// One character of the code page read by the C library, or -1 when bytes are
// not exactly one BMP character.
int convertOne(iconv_t cd, const char* in, std::size_t n)
{
    // Resets iconv's shift state so that each probe starts fresh.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    std::size_t srcLeft = n;
    std::array<char, 8> out{};
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    // Fails when iconv reports an error or leaves input unconsumed, for example a lone lead byte.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0)
        return -1;
    // The flush call emits any output still held by a stateful encoding.
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        return -1;
    // Only exactly one UTF-16 unit counts; a surrogate pair (4 bytes) or no output is rejected.
    if (out.size() - dstLeft != 2)
        return -1;
    const int u = static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8);
    // 0 is rejected because pair uses 0 for undefined. Surrogates and U+FFFD are rejected so that
    // the tables never map bytes to them.
    if (u == 0 || (u >= 0xD800 && u <= 0xDFFF) || u == kReplacement)
        return -1;
    return u;
}

std::unique_ptr<CodePage::Tables> readTables(std::initializer_list<const char*> iconvNames, bool doubleByte)
{
    // Names are tried in order until one opens.
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    for (const char* name : iconvNames) {
        cd = iconv_open("UTF-16LE", name);
        if (cd != reinterpret_cast<iconv_t>(-1))
            break;
    }
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;

    auto t = std::make_unique<CodePage::Tables>();
    t->pair.assign(doubleByte ? 0x10000 : 0, 0);
    t->bytes.assign(0x10000, kNone);
    // ASCII maps to itself in both directions without asking iconv.
    for (int b = 0; b < 0x80; ++b) {
        t->single[static_cast<std::size_t>(b)] = static_cast<char16_t>(b);
        t->bytes[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(b);
    }
    for (int b = 0x80; b < 0x100; ++b) {
        const char c = static_cast<char>(b);
        const int u = convertOne(cd, &c, 1);
        t->single[static_cast<std::size_t>(b)] = u < 0 ? kReplacement : static_cast<char16_t>(u);
        // The first byte that produces a character keeps it for encoding. Single bytes are filled
        // before pairs, so a character with both a one-byte and a two-byte form encodes as one
        // byte.
        if (u >= 0 && t->bytes[static_cast<std::size_t>(u)] == kNone)
            t->bytes[static_cast<std::size_t>(u)] = static_cast<std::uint16_t>(b);
    }
    if (doubleByte) {
        // Leads 0x81 to 0xFE with trails 0x40 to 0xFE are probed. A byte becomes a lead only if at
        // least one of its pairs decodes.
        for (int l = 0x81; l <= 0xFE; ++l) {
            for (int r = 0x40; r <= 0xFE; ++r) {
                const std::array<char, 2> in = {static_cast<char>(l), static_cast<char>(r)};
                const int u = convertOne(cd, in.data(), 2);
                if (u < 0)
                    continue;
                const auto code = static_cast<std::uint16_t>((l << 8) | r);
                t->pair[code] = static_cast<char16_t>(u);
                t->lead[static_cast<std::size_t>(l)] = true;
                if (t->bytes[static_cast<std::size_t>(u)] == kNone)
                    t->bytes[static_cast<std::size_t>(u)] = code;
            }
        }
    }
    iconv_close(cd);
    return t;
}

// Null until setCurrent runs; current() then gives Windows-1252. The release store and acquire
// load publish the page to other threads.
std::atomic<const CodePage*> g_current{nullptr};

// For example " cp-936 " becomes "936", "Windows-1252" becomes "1252" and "big5" becomes "BIG5".
QString normalised(QStringView name)
{
    QString n = name.trimmed().toString().toUpper();
    n.remove(u' ');
    n.remove(u'-');
    n.remove(u'_');
    if (n.startsWith(QLatin1String("WINDOWS")))
        n.remove(0, 7);
    else if (n.startsWith(QLatin1String("CP")))
        n.remove(0, 2);
    return n;
}

}  // namespace

CodePage::CodePage(int number, QString name, std::uint8_t languageDriver, std::unique_ptr<Tables> tables)
    : m_number(number), m_name(std::move(name)), m_languageDriver(languageDriver), m_tables(std::move(tables))
{
}

CodePage::~CodePage() = default;

// Returns the UTF-16 units consumed (1 or 2) and writes 1 or 2 bytes. ok is false when '?' stands
// in for the character.
int CodePage::encodeChar(const char16_t* src, qsizetype left, char out[2], int* outLen, bool* ok) const
{
    const char16_t c = src[0];
    *ok = true;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        *outLen = 1;
        return 1;
    }
    int used = 1;
    std::uint16_t v = kNone;
    // A surrogate pair consumes both units but leaves v at kNone, so it encodes as a single '?'.
    if (QChar::isHighSurrogate(c) && left > 1 && QChar::isLowSurrogate(src[1]))
        used = 2;  // one supplementary character, one '?'
    else if (m_tables)
        v = m_tables->bytes[c];
    else if (const char b = win1252::fromUnicode(c); b != '?')
        v = static_cast<unsigned char>(b);
    if (v == kNone) {
        out[0] = '?';
        *outLen = 1;
        *ok = false;
    } else if (v < 0x100) {
        out[0] = static_cast<char>(v);
        *outLen = 1;
    } else {
        out[0] = static_cast<char>(v >> 8);
        out[1] = static_cast<char>(v & 0xFF);
        *outLen = 2;
    }
    return used;
}

QString CodePage::decode(QByteArrayView bytes) const
{
    if (!m_tables)
        return win1252::decode(bytes);
    const Tables& t = *m_tables;
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A lead byte at the end of the input, or a pair with no character, falls back to the
        // single table, which holds U+FFFD for bytes that do not convert alone.
        if (t.lead[b] && i + 1 < n) {
            const char16_t u = t.pair[static_cast<std::size_t>((b << 8) | static_cast<unsigned char>(bytes[i + 1]))];
            if (u != 0) {
                out.append(QChar(u));
                i += 2;
                continue;
            }
        }
        out.append(QChar(t.single[b]));
        ++i;
    }
    return out;
}

// Calls step with the position, units used, bytes, byte count and ok for each character, and stops
// as soon as step returns false.
template <typename Step>
void CodePage::walk(QStringView text, Step step) const
{
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char b[2];
        int len = 0;
        bool ok = true;
        const int used = encodeChar(src + i, n - i, b, &len, &ok);
        if (!step(i, used, b, len, ok))
            return;
        i += used;
    }
}

qsizetype CodePage::encodeInto(QStringView text, char* dest, qsizetype maxBytes) const
{
    if (!m_tables)
        return win1252::encodeInto(text, dest, maxBytes);
    qsizetype out = 0;
    walk(text, [&](qsizetype, int, const char* b, int len, bool) {
        // Stops at the first character that does not fit whole, so a two-byte character is never
        // split.
        if (out + len > maxBytes)
            return false;
        for (int k = 0; k < len; ++k)
            dest[out++] = b[k];
        return true;
    });
    return out;
}

QByteArray CodePage::encode(QStringView text, qsizetype maxBytes) const
{
    // Each UTF-16 unit yields at most 2 bytes, so 2 * size bounds the output.
    QByteArray out(std::min(maxBytes, 2 * text.size()), Qt::Uninitialized);
    out.truncate(encodeInto(text, out.data(), out.size()));
    return out;
}

QByteArray CodePage::encode(QStringView text) const
{
    if (!m_tables)
        return win1252::encode(text);
    return encode(text, 2 * text.size());
}

bool CodePage::fits(QStringView text) const
{
    bool all = true;
    // The assignment's value is ok, so the walk stops at the first character that does not fit.
    walk(text, [&](qsizetype, int, const char*, int, bool ok) { return all = ok; });
    return all;
}

QString CodePage::misfits(QStringView text) const
{
    QString out;
    // Collects each character that does not fit once, in order of first appearance, keeping a
    // surrogate pair whole.
    walk(text, [&](qsizetype at, int used, const char*, int, bool ok) {
        const QStringView ch = text.sliced(at, used);
        if (!ok && !out.contains(ch))
            out.append(ch);
        return true;
    });
    return out;
}

qsizetype CodePage::byteLength(QStringView text) const
{
    if (!m_tables)
        return encode(text).size();
    qsizetype bytes = 0;
    walk(text, [&](qsizetype, int, const char*, int len, bool) {
        bytes += len;
        return true;
    });
    return bytes;
}

// Cuts text to at most maxBytes encoded bytes and replaces what the page cannot hold with what its
// encoding decodes back to.
QString CodePage::fitted(QStringView text, qsizetype maxBytes) const
{
    // Fast path: ASCII (and for Windows-1252 the Latin-1 letters) need no change.
    const QStringView head = text.left(maxBytes);
    const bool latin1 = !m_tables;
    const bool same = std::all_of(head.begin(), head.end(), [latin1](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 || (latin1 && u >= 0xA0 && u <= 0xFF);
    });
    // For Windows-1252 every character is one byte, so a head in the shortcut range is already the
    // answer. For a multi-byte page the shortcut is taken only when the whole text lies within the
    // first maxBytes characters.
    if (same && (latin1 || head.size() == text.size()))
        return head.toString();
    if (latin1)  // one character, one byte
        return win1252::decode(win1252::encode(head)).left(maxBytes);
    // encode with a limit stops at a whole character, and decoding turns the kept bytes back into
    // text.
    return decode(encode(text, maxBytes));
}

QString CodePage::fitted(const QString& text, qsizetype maxBytes) const
{
    // Short all-ASCII text is returned as it is without walking it.
    if (text.size() <= maxBytes && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    return fitted(QStringView(text), maxBytes);
}

const CodePage& windows1252()
{
    static const CodePage page(1252, QStringLiteral("Windows-1252"), 0x57, nullptr);
    return page;
}

const CodePage* find(QStringView nameOrNumber)
{
    const QString n = normalised(nameOrNumber);
    if (n == QLatin1String("1252"))
        return &windows1252();
    if (n == QLatin1String("936") || n == QLatin1String("GBK")) {
        // Built once on first use. When iconv lacks the page the result stays null, and every
        // later call returns null without retrying.
        static const std::unique_ptr<const CodePage> page = [] {
            auto t = readTables({"CP936", "GBK"}, true);
            return t ? std::unique_ptr<const CodePage>(new CodePage(936, QStringLiteral("GBK"), 0x7A, std::move(t)))
                     : nullptr;
        }();
        return page.get();
    }
    if (n == QLatin1String("950") || n == QLatin1String("BIG5")) {
        static const std::unique_ptr<const CodePage> page = [] {
            auto t = readTables({"CP950", "BIG5"}, true);
            return t ? std::unique_ptr<const CodePage>(new CodePage(950, QStringLiteral("Big5"), 0x78, std::move(t)))
                     : nullptr;
        }();
        return page.get();
    }
    if (n == QLatin1String("1251")) {
        static const std::unique_ptr<const CodePage> page = [] {
            auto t = readTables({"CP1251", "WINDOWS-1251"}, false);
            return t ? std::unique_ptr<const CodePage>(
                           new CodePage(1251, QStringLiteral("Windows-1251"), 0xC9, std::move(t)))
                     : nullptr;
        }();
        return page.get();
    }
    return nullptr;
}

QStringList knownNames()
{
    return {QStringLiteral("1252"), QStringLiteral("GBK"), QStringLiteral("Big5"), QStringLiteral("1251")};
}

// Maps a language driver byte to its page. A GBK, Big5 or Windows-1251 driver can still give null
// when that page cannot be built.
const CodePage* byLanguageDriver(std::uint8_t driver)
{
    switch (driver) {
    case 0x03:  // Windows ANSI
    case 0x57:  // ANSI, as we have always written it
    case 0x58:  // Western European ANSI
        return &windows1252();
    case 0x7A:  // PRC GBK (Windows)
    case 0x4D:  // PRC GBK
        return find(u"936");
    case 0x78:  // Taiwan Big5 (Windows)
    case 0x4F:  // Taiwan Big5
        return find(u"950");
    case 0xC9:  // Russian Windows
        return find(u"1251");
    default:
        return nullptr;
    }
}

const CodePage& current()
{
    const CodePage* p = g_current.load(std::memory_order_acquire);
    return p ? *p : windows1252();
}

void setCurrent(const CodePage& page)
{
    g_current.store(&page, std::memory_order_release);
}

bool applySetting(const QString& iniPath, QString* error)
{
    // Resetting first means a missing, empty or unknown setting leaves Windows-1252 current. An
    // empty value counts as success.
    setCurrent(windows1252());
    const QString value = TIniFile(iniPath).readString(QString::fromLatin1(SettingSection),
                                                       QString::fromLatin1(SettingKey), QString()).trimmed();
    if (value.isEmpty())
        return true;
    const CodePage* page = find(value);
    if (!page) {
        if (error)
            *error = QStringLiteral("Code page \"%1\" ([%2] %3) is not one of %4 or cannot be converted here;"
                                    " using Windows-1252")
                         .arg(value, QLatin1String(SettingSection), QLatin1String(SettingKey),
                              knownNames().join(QStringLiteral(", ")));
        // false, with Windows-1252 still current and error naming the value and the accepted
        // names.
        return false;
    }
    setCurrent(*page);
    return true;
}

bool applyFolderSetting(const QString& programFolder, QString* error)
{
    // The setting is read from SettingFile in the program folder.
    return applySetting(QDir(programFolder).filePath(QLatin1String(SettingFile)), error);
}

}  // namespace gv::codepage
