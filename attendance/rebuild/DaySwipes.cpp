/*
 * Reads one DBF daily transaction file and groups its "C0" and "Ci" records by transaction date
 * and card number. Field positions are worked out once from the table's field list, and each
 * record is then sliced by offset and width and decoded with the current code page. Groups keep
 * the order in which their first record appears, and the swipes in each group keep the order in
 * which they are stored.
 */
#include "attendance/rebuild/DaySwipes.h"

#include "common/Dbf.h"
#include "common/CodePage.h"

#include <QHash>

namespace gv::attendance::rebuild {

namespace {

struct FieldSpan {
    int offset = 0;
    int width = 0;
};

QString text(QByteArrayView record, FieldSpan f)
{
    return codepage::current().decode(record.sliced(f.offset, f.width)).trimmed();
}

}  // namespace

std::vector<CardSwipes> readDaySwipes(const QString& path, const std::atomic<bool>* abort)
{
    const dbf::Table table = dbf::Table::open(path);
    QHash<QString, FieldSpan> spans;
    // Byte 0 of a record is the deletion flag, so fields start at 1. For example, fields of width
    // 10 and 8 get offsets 1 and 11, and offset ends at 19, which is the shortest record accepted
    // below.
    int offset = 1;  // deletion flag
    for (const dbf::Field& f : table.fields()) {
        spans.insert(f.name.toUpper(), FieldSpan{offset, f.width});
        offset += f.width;
    }
    // Field names are looked up in upper case, because the keys were upper-cased when they were
    // inserted.
    const auto need = [&](const char* name) {
        const auto it = spans.constFind(QLatin1String(name));
        if (it == spans.constEnd())
            throw dbf::DbfError(QStringLiteral("%1: no field %2").arg(path, QLatin1String(name)));
        return it.value();
    };
    const FieldSpan date = need("TDATE"), time = need("TTIME"), code = need("TRANS_CODE"), card = need("CARDNO"),
                    shift = need("SHIFT");

    std::vector<CardSwipes> groups;
    QHash<QString, std::size_t> index;  // TDATE + '|' + CARDNO -> group
    const std::uint32_t count = table.recordCount();
    for (std::uint32_t r = 0; r < count; ++r) {
        // The atomic is read only on every 1024th record (r & 1023 == 0), and the groups collected
        // so far are still returned.
        if (abort && (r & 1023) == 0 && abort->load())
            break;
        const QByteArrayView record = table.recordBytes(r);
        // A record shorter than the field layout is skipped rather than sliced out of range.
        if (record.size() < offset || record.at(0) == '*')
            continue;
        // The code is compared as raw trimmed bytes, before any decoding.
        const QByteArrayView c = record.sliced(code.offset, code.width).trimmed();
        if (c != QByteArrayView("C0") && c != QByteArrayView("Ci"))
            continue;
        CardSwipes key{text(record, date), text(record, card), {}};
        const QString k = key.date + u'|' + key.cardNo;
        auto it = index.constFind(k);
        // index maps each key to its position in groups. For example, records (d1,A), (d1,B),
        // (d1,A) give two groups, and A holds two swipes.
        if (it == index.constEnd()) {
            it = index.insert(k, groups.size());
            groups.push_back(std::move(key));
        }
        groups[it.value()].swipes.push_back(
            Swipe{QString::fromLatin1(c), text(record, time), text(record, shift)});
    }
    return groups;
}

}  // namespace gv::attendance::rebuild
