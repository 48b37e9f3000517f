/*
 * Reads and writes language tables as dBASE files whose cells are fixed-width byte fields. Writing
 * turns each row into four UTF-8 cells, each cut on a character boundary and padded with blanks,
 * and appends them as records of a newly created table. Reading finds the TAG_ID and MSG01 columns
 * (MSG02 and MSG03 are optional) and computes each field's byte offset. It then skips deleted
 * records and decodes every cell, falling back to the current code page when the bytes are not
 * UTF-8.
 */
#include "language/LanguageTable.h"

#include "common/Dbf.h"
#include "common/CodePage.h"

#include <QStringDecoder>

namespace gv::lang {

namespace {

bool isContinuation(char c)
{
    // A UTF-8 continuation byte has the bit pattern 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes of a UTF-8 sequence started by lead, 0 for a byte that starts none.
int sequenceLength(char lead)
{
    // 0xC0 and 0xC1 only start overlong encodings, and 0xF5 and above would exceed U+10FFFF, so
    // these bytes get 0, as continuation bytes do.
    const auto b = static_cast<unsigned char>(lead);
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

bool decodeUtf8(QByteArrayView bytes, QString& out)
{
    // Stateless makes each cell decode on its own, and an incomplete sequence at the end raises an
    // error through hasError instead of being held for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

// Length of bytes without a trailing UTF-8 sequence that the cell cut short.
qsizetype withoutCutSequence(QByteArrayView bytes)
{
    // Steps back over at most four trailing continuation bytes to the byte that should lead them.
    // Example: "ab" E4 B8 stops at E4 with back 1; E4 needs 3 bytes but only 2 are present, so the
    // result 2 keeps "ab". With E4 B8 AD, 3 is not more than 3 and the full size is returned.
    qsizetype i = bytes.size();
    int back = 0;
    while (i > 0 && back < 4 && isContinuation(bytes[i - 1])) {
        --i;
        ++back;
    }
    // Only continuation bytes, or none: there is nothing to drop, and returning the full size
    // sends the caller on to the code page fallback.
    if (i == 0)
        return bytes.size();
    const int need = sequenceLength(bytes[i - 1]);
    // A lead byte that starts no sequence (need 0) or a complete sequence also keeps the full
    // size.
    return need > back + 1 ? i - 1 : bytes.size();
}

// Column indexes from the table header (-1 when absent) and the byte offset of every field, built
// once per read.
struct Columns {
    int tagId = -1, msg01 = -1, msg02 = -1, msg03 = -1;
    std::vector<int> offsets;  // of each field within the record, after the deletion flag
};

Columns locate(const dbf::Table& table)
{
    Columns c;
    // Offset 1 skips the one-byte deletion flag that opens each record. For example, four 60-byte
    // fields sit at 1, 61, 121 and 181 and need 241 bytes.
    int offset = 1;
    for (const dbf::Field& f : table.fields()) {
        c.offsets.push_back(offset);
        offset += f.width;
    }
    c.tagId = table.fieldIndex(TagIdColumn);
    c.msg01 = table.fieldIndex(Msg01Column);
    c.msg02 = table.fieldIndex(Msg02Column);
    c.msg03 = table.fieldIndex(Msg03Column);
    if (c.tagId < 0 || c.msg01 < 0)
        throw dbf::DbfError(QStringLiteral("%1: not a language table (no TAG_ID or MSG01 column)").arg(table.path()));
    // Rejects a header whose fields cannot fit in a record at all; cell() still checks each
    // record's actual length.
    if (offset > table.recordLength())
        throw dbf::DbfError(QStringLiteral("%1: fields longer than the record").arg(table.path()));
    return c;
}

QString cell(const dbf::Table& table, const Columns& c, QByteArrayView record, int field)
{
    // MSG02 and MSG03 may be missing from the header, and their cells then read as empty strings.
    if (field < 0)
        return {};
    const qsizetype at = c.offsets[static_cast<std::size_t>(field)];
    const qsizetype width = table.fields()[static_cast<std::size_t>(field)].width;
    // A record shorter than the header promises yields an empty cell, not a partial one.
    if (at + width > record.size())
        return {};
    return decodeCell(record.sliced(at, width));
}

}  // namespace

QByteArray encodeCell(const QString& text, int width)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > width) {
        // bytes[width] exists here because the size exceeds width. Moving back over continuation
        // bytes finds the lead byte of the character that straddles the limit, so truncating there
        // drops that character whole.
        qsizetype end = width;
        while (end > 0 && isContinuation(bytes[end]))
            --end;  // bytes[end] starts the first character that does not fit
        bytes.truncate(end);
    }
    // decodeCell trims this blank padding off again, so text that fits round-trips except for its
    // own trailing blanks.
    bytes.append(width - bytes.size(), ' ');
    return bytes;
}

QString decodeCell(QByteArrayView bytes)
{
    qsizetype n = bytes.size();
    // Trailing blanks and NULs are treated as padding, whether encodeCell or another dBASE writer
    // put them there.
    while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '\0'))
        --n;
    bytes = bytes.first(n);
    QString text;
    if (decodeUtf8(bytes, text))
        return text;
    // A cell filled to its width can end in a character cut short; decoding again without those
    // bytes keeps the valid text before it.
    const qsizetype whole = withoutCutSequence(bytes);
    if (whole < bytes.size() && decodeUtf8(bytes.first(whole), text))
        return text;
    // Bytes that are still not valid UTF-8 are decoded with the process-wide code page from
    // codepage::current().
    return codepage::current().decode(bytes);
}

void writeLanguageTable(const QString& path, const std::vector<LanguageRow>& rows)
{
    std::vector<dbf::Field> fields;
    // The column order here fixes the order of the cells in each record below.
    for (const QString& name : {TagIdColumn, Msg01Column, Msg02Column, Msg03Column})
        fields.push_back({name, dbf::FieldType::Character, CellWidth, 0});
    dbf::Table table = dbf::Table::create(path, fields);
    for (const LanguageRow& row : rows) {
        // Each record is four CellWidth-byte cells, 240 bytes, in the column order declared above.
        const QByteArray record = encodeCell(row.tagId) + encodeCell(row.msg01) + encodeCell(row.msg02)
                                  + encodeCell(row.msg03);
        table.appendRecord(record);
    }
    table.close();
}

std::vector<LanguageRow> readLanguageTable(const QString& path)
{
    return readLanguageTable(dbf::Table::open(path, dbf::Table::Mode::ReadOnly));
}

std::vector<LanguageRow> readLanguageTable(const dbf::Table& table)
{
    // locate throws DbfError before any row is read when the header is not a language table.
    const Columns c = locate(table);
    std::vector<LanguageRow> rows;
    // recordCount includes deleted records, so this may reserve more than is used.
    rows.reserve(table.recordCount());
    for (std::uint32_t i = 0; i < table.recordCount(); ++i) {
        const QByteArray record = table.recordBytes(i).toByteArray();
        // A '*' in the deletion flag byte marks a deleted record; empty record bytes are skipped
        // too.
        if (record.isEmpty() || record[0] == '*')
            continue;
        rows.push_back({cell(table, c, record, c.tagId), cell(table, c, record, c.msg01),
                        cell(table, c, record, c.msg02), cell(table, c, record, c.msg03)});
    }
    return rows;
}

}  // namespace gv::lang
