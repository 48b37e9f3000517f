/*
 * Builds and checks the dBASE table layout, and converts single field values between text and
 * their fixed-width record bytes. makeLayout validates the caller's fields for a new table and
 * headerBytes serialises that layout. parseHeader does the reverse from file bytes. Both paths end
 * in finishLayout, which gives each field its offset and sets the record length. headerLengthOf
 * lets a reader learn from the first 32 bytes how much header to read before parseHeader;
 * encodeValue and decodeValue handle C, N, D and L values, and every error is thrown as DbfError.
 */
#include "common/DbfFormat.h"

#include "common/Win1252.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cstring>

namespace gv::dbf::detail {

namespace {

// Two hex digits with a 0x prefix, e.g. 3 gives "0x03"; used to show bytes in error messages.
QString hex2(unsigned v)
{
    return QStringLiteral("0x%1").arg(v, 2, 16, QLatin1Char('0'));
}

// Writes the low 16 bits of v low byte first, e.g. 0x1234 becomes 0x34 0x12; higher bits are
// dropped.
void putLe16(char* p, int v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

void putLe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A valid name has 1 to 10 ASCII characters: a letter first, then letters, digits or underscores.
// The 10 matches what headerBytes copies into a descriptor.
bool validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 10 || !(name[0].isLetter() && name[0].unicode() < 0x80))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    });
}

// Width forced by the type for D, L and M; 0 means the width comes from the field (C, N) or the
// type is rejected.
int fixedWidth(FieldType type)
{
    switch (type) {
    case FieldType::Date: return 8;
    case FieldType::Logical: return 1;
    case FieldType::Memo: return 10;
    default: return 0;
    }
}

bool knownType(char t)
{
    return t == 'C' || t == 'N' || t == 'D' || t == 'L' || t == 'M';
}

// Offsets count from after the deletion flag, so the record length is the sum of widths plus one.
// For example, widths 10 and 8 give offsets 0 and 10 and length 19. makeLayout and parseHeader
// both rely on this to recompute offsets, hasMemo and recordLength.
void finishLayout(Layout& l)
{
    l.offsets.clear();
    int offset = 0;
    l.hasMemo = false;
    for (const Field& f : l.fields) {
        l.offsets.push_back(offset);
        offset += f.width;
        l.hasMemo = l.hasMemo || f.type == FieldType::Memo;
    }
    l.recordLength = offset + 1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\0';
}

// Strips spaces and NULs from both ends; an all-blank view yields an empty slice.
QByteArrayView trimmed(QByteArrayView raw)
{
    qsizetype b = 0;
    qsizetype e = raw.size();
    while (b < e && isBlank(raw[b]))
        ++b;
    while (e > b && isBlank(raw[e - 1]))
        --e;
    return raw.sliced(b, e - b);
}

// Formats a numeric text to the field's decimals; empty result when the
// text is not a number.
QByteArray formatNumber(QStringView text, int decimals)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    QByteArray intPart;
    QByteArray fracPart;
    bool dot = false;
    // Only digits and at most one dot may follow the optional sign; a second dot, a blank or an
    // exponent makes the whole text invalid.
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !dot)
            dot = true;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            (dot ? fracPart : intPart).append(static_cast<char>(c.unicode()));
        else
            return {};
    }
    // A lone sign or dot, such as "-" or ".", has no digits and is not a number.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return {};
    // With more fraction digits than allowed, the value goes through double and is printed with
    // exactly decimals places, e.g. "2.345" with 1 decimal prints as "2.3".
    if (fracPart.size() > decimals) {  // needs rounding
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            return {};
        QByteArray s = QByteArray::number(v, 'f', decimals);
        // A negative value that rounds to zero prints as "-0.00". Its 3 zeros, 1 dot and the sign
        // add up to its 5 characters, so the sign is removed.
        if (s.startsWith("-") && s.count('0') + s.count('.') + 1 == s.size())
            s.remove(0, 1);  // no "-0.00"
        return s;
    }
    // Otherwise the digits stay text: leading zeros are removed down to one digit, e.g. "007"
    // becomes "7", and an empty integer part as in ".5" becomes "0".
    while (intPart.size() > 1 && intPart[0] == '0')
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = "0";
    // Pads the fraction to exactly decimals digits, e.g. "3.5" with 2 decimals gives "3.50"; here
    // fracPart is never longer than decimals.
    fracPart.append(QByteArray(decimals - fracPart.size(), '0'));
    // Zero loses its sign, so "-0.0" with 1 decimal is written as "0.0".
    const bool zero = intPart == "0" && std::all_of(fracPart.begin(), fracPart.end(), [](char c) { return c == '0'; });
    QByteArray out = (negative && !zero) ? QByteArray("-") : QByteArray();
    out += intPart;
    if (decimals > 0)
        out += '.' + fracPart;
    return out;
}

// Message quotes the raw value as given and the field name, then the reason.
[[noreturn]] void badValue(const Field& field, QStringView value, const char* what)
{
    throw DbfError(QStringLiteral("value \"%1\" for field %2 %3")
                       .arg(value.toString(), field.name, QLatin1String(what)));
}

}  // namespace

// Builds the value from byte 3 down to byte 0, so bytes 01 02 00 00 read as 513; p needs four
// readable bytes.
std::uint32_t readLe32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

int readLe16(const char* p)
{
    return static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8);
}

Layout makeLayout(const std::vector<Field>& fields)
{
    if (fields.empty())
        throw DbfError(QStringLiteral("a table needs at least one field"));
    if (fields.size() > kMaxFields)
        throw DbfError(QStringLiteral("too many fields (%1, at most %2)").arg(fields.size()).arg(kMaxFields));
    Layout l;
    // Each field is a copy and is upper-cased before the checks, so "name" and "NAME" count as
    // duplicates.
    for (Field f : fields) {
        f.name = f.name.toUpper();
        if (!validName(f.name))
            throw DbfError(QStringLiteral("invalid field name \"%1\"").arg(f.name));
        for (const Field& seen : l.fields) {
            if (seen.name == f.name)
                throw DbfError(QStringLiteral("duplicate field name %1").arg(f.name));
        }
        // D, L and M take their fixed width whatever width was given, and their decimals are
        // cleared.
        if (const int w = fixedWidth(f.type); w != 0) {
            f.width = w;
            f.decimals = 0;
        } else if (f.type == FieldType::Character) {
            if (f.width < 1 || f.width > 254)
                throw DbfError(QStringLiteral("field %1: character width %2 outside 1..254").arg(f.name).arg(f.width));
            f.decimals = 0;
        } else if (f.type == FieldType::Numeric) {
            if (f.width < 1 || f.width > 20)
                throw DbfError(QStringLiteral("field %1: numeric width %2 outside 1..20").arg(f.name).arg(f.width));
            // Decimals must leave room for a digit and the dot, e.g. width 5 allows at most 3, and
            // never more than 15; zero decimals fit any width.
            if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2) || f.decimals > 15)
                throw DbfError(QStringLiteral("field %1: %2 decimals do not fit width %3").arg(f.name).arg(f.decimals).arg(f.width));
        } else {
            throw DbfError(QStringLiteral("field %1: unknown type").arg(f.name));
        }
        l.fields.push_back(f);
    }
    finishLayout(l);
    // headerBytes stores the record length in two bytes, so it must fit 16 bits.
    if (l.recordLength > 0xFFFF)
        throw DbfError(QStringLiteral("record length %1 exceeds 65535").arg(l.recordLength));
    // A new table takes the installation's code page and its language-driver byte. The header
    // length is 32 bytes, one 32-byte descriptor per field and the terminator, e.g. 3 fields give
    // 129.
    l.version = l.hasMemo ? kVersionWithMemo : kVersion;
    l.codePage = &codepage::current();
    l.languageDriver = l.codePage->languageDriver();
    l.headerLength = kHeaderSize + kDescriptorSize * static_cast<int>(l.fields.size()) + 1;
    return l;
}

// The year is stored as years since 1900, clamped to 0..255. An invalid date leaves the three date
// bytes zero. The count follows little-endian in bytes 3..6.
QByteArray dateAndCount(QDate date, std::uint32_t count)
{
    QByteArray b(7, '\0');
    if (date.isValid()) {
        b[0] = static_cast<char>(std::clamp(date.year() - 1900, 0, 255));
        b[1] = static_cast<char>(date.month());
        b[2] = static_cast<char>(date.day());
    }
    putLe32(b.data() + 3, count);
    return b;
}

QByteArray headerBytes(const Layout& l, QDate date)
{
    const int n = static_cast<int>(l.fields.size());
    QByteArray h(kHeaderSize + kDescriptorSize * n + 1, '\0');
    // The version byte is taken from hasMemo here, not from l.version.
    h[0] = static_cast<char>(l.hasMemo ? kVersionWithMemo : kVersion);
    const QByteArray dc = dateAndCount(date, l.recordCount);
    std::memcpy(h.data() + 1, dc.constData(), 7);
    // Bytes 8..9 hold this buffer's size as the header length; bytes 10..11 hold the record
    // length.
    putLe16(h.data() + 8, static_cast<int>(h.size()));
    putLe16(h.data() + 10, l.recordLength);
    h[28] = 0;  // no production index
    h[29] = static_cast<char>(l.languageDriver);
    for (int i = 0; i < n; ++i) {
        const Field& f = l.fields[static_cast<std::size_t>(i)];
        char* d = h.data() + kHeaderSize + kDescriptorSize * i;
        const QByteArray name = f.name.toLatin1();
        // At most 10 name bytes are copied and the rest of the 11-byte name area stays zero, which
        // parseHeader reads as the end of the name.
        std::memcpy(d, name.constData(), static_cast<std::size_t>(std::min<qsizetype>(name.size(), 10)));
        d[11] = static_cast<char>(f.type);
        d[16] = static_cast<char>(f.width);
        d[17] = static_cast<char>(f.decimals);
    }
    h[h.size() - 1] = kTerminator;
    return h;
}

// Returns 0 for fewer than 32 bytes.
int headerLengthOf(QByteArrayView first32)
{
    return first32.size() < kHeaderSize ? 0 : readLe16(first32.data() + 8);
}

Layout parseHeader(QByteArrayView h, qint64 fileSize)
{
    if (h.size() < kHeaderSize)
        throw DbfError(QStringLiteral("truncated header (%1 bytes)").arg(h.size()));
    Layout l;
    l.version = static_cast<std::uint8_t>(h[0]);
    if (l.version != kVersion && l.version != kVersionWithMemo)
        throw DbfError(QStringLiteral("unsupported version byte %1 (expected 0x03 or 0x83)").arg(hex2(l.version)));
    // Date bytes are used as stored; out-of-range values give an invalid QDate, not an error.
    l.lastUpdate = QDate(1900 + static_cast<unsigned char>(h[1]), static_cast<unsigned char>(h[2]),
                         static_cast<unsigned char>(h[3]));
    l.recordCount = readLe32(h.data() + 4);
    l.headerLength = readLe16(h.data() + 8);
    l.recordLength = readLe16(h.data() + 10);
    l.languageDriver = static_cast<std::uint8_t>(h[29]);
    // An unknown language-driver byte falls back to the installation's code page, while
    // languageDriver keeps the byte as read.
    const codepage::CodePage* named = codepage::byLanguageDriver(l.languageDriver);
    l.codePage = named ? named : &codepage::current();
    const int declaredRecordLength = l.recordLength;
    // The smallest usable header is 32 bytes, plus one descriptor and the terminator: 65 bytes.
    if (l.headerLength < kHeaderSize + kDescriptorSize + 1)
        throw DbfError(QStringLiteral("header length %1 is too small for one field").arg(l.headerLength));
    // The declared length is checked against the file size first, so a header claiming more than
    // the file holds is reported as running past the file.
    if (l.headerLength > fileSize)
        throw DbfError(QStringLiteral("header length %1 runs past the end of the file (%2 bytes)")
                           .arg(l.headerLength)
                           .arg(fileSize));
    if (h.size() < l.headerLength)
        throw DbfError(QStringLiteral("truncated header (%1 of %2 bytes)").arg(h.size()).arg(l.headerLength));

    int pos = kHeaderSize;
    // Descriptors are read until the 0x0D terminator, which must lie inside headerLength; any
    // bytes after it are ignored.
    for (;;) {
        if (pos >= l.headerLength)
            throw DbfError(QStringLiteral("field descriptors run past the header (no terminator within %1 bytes)")
                               .arg(l.headerLength));
        if (h[pos] == kTerminator)
            break;
        if (pos + kDescriptorSize > l.headerLength)
            throw DbfError(QStringLiteral("field descriptor %1 runs past the header").arg(l.fields.size() + 1));
        const char* d = h.data() + pos;
        // The name ends at the first NUL in the 11-byte area, or takes all 11 bytes.
        const int nameLen = static_cast<int>(std::find(d, d + 11, '\0') - d);
        Field f;
        f.name = win1252::decode(QByteArrayView(d, nameLen)).trimmed();
        const char type = d[11];
        f.width = static_cast<unsigned char>(d[16]);
        f.decimals = static_cast<unsigned char>(d[17]);
        const int number = static_cast<int>(l.fields.size()) + 1;
        if (f.name.isEmpty())
            throw DbfError(QStringLiteral("field %1 has no name").arg(number));
        if (!knownType(type))
            throw DbfError(QStringLiteral("field %1 has unsupported type %2").arg(f.name, hex2(static_cast<unsigned char>(type))));
        f.type = static_cast<FieldType>(type);
        const int fixed = fixedWidth(f.type);
        // Width 0 is rejected for every type, and D, L and M must carry their fixed width. C and N
        // widths are accepted as stored, without the limits makeLayout applies.
        if (f.width == 0 || (fixed != 0 && f.width != fixed))
            throw DbfError(QStringLiteral("field %1 has invalid width %2").arg(f.name).arg(f.width));
        if (f.type != FieldType::Numeric)
            f.decimals = 0;
        l.fields.push_back(f);
        pos += kDescriptorSize;
    }
    if (l.fields.empty())
        throw DbfError(QStringLiteral("the table has no fields"));
    finishLayout(l);
    // Offsets come from the descriptor widths; the stored record length must equal their sum plus
    // one.
    if (l.recordLength != declaredRecordLength)
        throw DbfError(QStringLiteral("record length %1 does not match the fields (%2)")
                           .arg(declaredRecordLength)
                           .arg(l.recordLength));
    return l;
}

void encodeValue(const Field& field, QStringView value, char* dest, const codepage::CodePage& cp)
{
    const int w = field.width;
    switch (field.type) {
    case FieldType::Character: {
        // encodeInto writes at most w bytes and returns how many; the remainder is filled with
        // spaces.
        const qsizetype n = cp.encodeInto(value, dest, w);
        std::memset(dest + n, ' ', static_cast<std::size_t>(w - n));
        return;
    }
    case FieldType::Numeric: {
        const QStringView t = value.trimmed();
        // Numbers are right-aligned in blanks, e.g. "3.5" in width 6 with 2 decimals is "  3.50";
        // a blank value leaves the field all blanks.
        std::memset(dest, ' ', static_cast<std::size_t>(w));
        if (t.isEmpty())
            return;
        const QByteArray s = formatNumber(t, field.decimals);
        if (s.isEmpty())
            badValue(field, value, "is not a number");
        if (s.size() > w)
            badValue(field, value, "does not fit the field");
        std::memcpy(dest + (w - s.size()), s.constData(), static_cast<std::size_t>(s.size()));
        return;
    }
    case FieldType::Date: {
        const QStringView t = value.trimmed();
        std::memset(dest, ' ', 8);
        if (t.isEmpty())
            return;
        // A date must be exactly eight ASCII digits forming a real calendar date; a 30th of
        // February, for example, fails.
        const bool digits = t.size() == 8 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
        if (!digits || !QDate::fromString(t.toString(), QStringLiteral("yyyyMMdd")).isValid())
            badValue(field, value, "is not a date yyyymmdd");
        for (int i = 0; i < 8; ++i)
            dest[i] = static_cast<char>(t[i].unicode());
        return;
    }
    case FieldType::Logical: {
        const QStringView t = value.trimmed();
        // Blank or "?" stores '?'; one of TtYy stores 'T'; one of FfNn stores 'F'; anything
        // longer, such as "true", throws.
        if (t.isEmpty() || t == QLatin1String("?"))
            dest[0] = '?';
        else if (t.size() == 1 && QStringLiteral("TtYy").contains(t[0]))
            dest[0] = 'T';
        else if (t.size() == 1 && QStringLiteral("FfNn").contains(t[0]))
            dest[0] = 'F';
        else
            badValue(field, value, "is not a logical (T/F/?)");
        return;
    }
    // Memo fields fall through to the throw; their 10-byte references are what MemoFile::write
    // returns.
    case FieldType::Memo:
        break;
    }
    throw DbfError(QStringLiteral("field %1: memo values are written by the table").arg(field.name));
}

QString decodeValue(const Field& field, QByteArrayView raw, const codepage::CodePage& cp)
{
    switch (field.type) {
    case FieldType::Character: {
        // Character values lose only trailing blanks and NULs, so leading spaces survive.
        qsizetype e = raw.size();
        while (e > 0 && isBlank(raw[e - 1]))
            --e;
        return cp.decode(raw.first(e));
    }
    case FieldType::Logical: {
        // Logical bytes become "T" or "F"; anything else, such as '?' or a blank, becomes an empty
        // string.
        const char c = raw.isEmpty() ? ' ' : raw[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return QStringLiteral("T");
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return QStringLiteral("F");
        return {};
    }
    // N, D and M bytes are trimmed on both sides and decoded as they are; numbers are not
    // reformatted.
    default:
        return cp.decode(trimmed(raw));
    }
}

}  // namespace gv::dbf::detail
