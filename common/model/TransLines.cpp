/*
 * Converts transaction records to and from four fixed-width text layouts: online line, client
 * text, feed line and stored record. Each layout is a width array whose sum is checked at compile
 * time against the declared length. Encoders list a record's fields in layout order and pass them
 * to joinFixed; decoders cut with splitFixed and assign by index.
 */
#include "common/model/TransLines.h"

#include "common/model/CodePageText.h"
#include "common/model/FixedWidth.h"

#include <array>

namespace gv::model {

namespace {

// Each width array pairs with the field array built in its encoder and with its decoder's indexes;
// changing one means changing all three.
constexpr std::array<int, 13> kOnline = {10, 8, 2, 30, 2, 2, 2, 6, 12, 12, 35, 20, 15};
constexpr std::array<int, 13> kClient = {10, 8, 20, 15, 12, 12, 2, 2, 2, 6, 35, 30, 2};
constexpr std::array<int, 6> kFeed = {2, 8, 6, 6, 35, 12};
constexpr std::array<int, 16> kStored = {10, 8, 2, 30, 2, 2, 2, 12, 12, 6, 35, 12, 12, 15, 15, 12};

// constexpr so the static_asserts below can add up the widths at compile time.
constexpr int sum(std::span<const int> w)
{
    int s = 0;
    for (int x : w)
        s += x;
    return s;
}
static_assert(sum(kOnline) == OnlineLineLength);
static_assert(sum(kClient) == ClientTextLength);
static_assert(sum(kFeed) == FeedLineLength);
// e.g. the stored layout sums 10+8+2+30+2+2+2+12+12+6+35+12+12+15+15+12 = 187.
static_assert(sum(kStored) == StoredRecordLineLength);

// Turns "yyyy/mm/dd" into "yyyymmdd" and "hh:mm:ss" into "hhmmss" for the feed's 8- and
// 6-character columns.
QString stripSeparators(const QString& s)
{
    QString out = s;
    out.remove(u'/');
    out.remove(u':');
    return out;
}

}  // namespace

QString encodeOnlineLine(const TOnlineTrans& t)
{
    const std::array<QString, 13> v = {t.date, t.time, t.code, t.description, t.busNo, t.unitNo, t.readerNo,
                                       t.cardNo, t.controllerName, t.doorName, t.name, t.workstation, t.ipAddress};
    return joinFixed(v, kOnline);
}

TOnlineTrans decodeOnlineLine(QStringView line)
{
    // splitFixed yields one entry per width, so indexes 0..12 exist even for a short or empty
    // line.
    const QStringList f = splitFixed(line, kOnline);
    TOnlineTrans t;
    t.date = f[0];
    t.time = f[1];
    t.code = f[2];
    t.description = f[3];
    t.busNo = f[4];
    t.unitNo = f[5];
    t.readerNo = f[6];
    t.cardNo = f[7];
    t.controllerName = f[8];
    t.doorName = f[9];
    t.name = f[10];
    t.workstation = f[11];
    t.ipAddress = f[12];
    return t;
}

QString encodeClientText(const TOnlineTrans& t)
{
    // The same fields as the online line, in another order and with a 20-character workstation
    // column.
    const std::array<QString, 13> v = {t.date, t.time, t.workstation, t.ipAddress, t.controllerName, t.doorName,
                                       t.busNo, t.unitNo, t.readerNo, t.cardNo, t.name, t.description, t.code};
    return joinFixed(v, kClient);
}

TOnlineTrans decodeClientText(QStringView text)
{
    const QStringList f = splitFixed(text, kClient);
    TOnlineTrans t;
    t.date = f[0];
    t.time = f[1];
    t.workstation = f[2];
    t.ipAddress = f[3];
    t.controllerName = f[4];
    t.doorName = f[5];
    t.busNo = f[6];
    t.unitNo = f[7];
    t.readerNo = f[8];
    t.cardNo = f[9];
    t.name = f[10];
    t.description = f[11];
    t.code = f[12];
    return t;
}

QString encodeFeedLine(const FeedRecord& r)
{
    // The name is fitted to 30 bytes and then padded to its 35-byte column, so at least its last
    // five bytes are blank.
    const std::array<QString, 6> v = {r.code, r.date, r.time, r.cardNo, fitToWidth(r.name, 30), r.doorName};
    return joinFixed(v, kFeed);
}

FeedRecord decodeFeedLine(QStringView line)
{
    const QStringList f = splitFixed(line, kFeed);
    FeedRecord r;
    r.code = f[0];
    r.date = f[1];
    r.time = f[2];
    r.cardNo = f[3];
    r.name = f[4];
    r.doorName = f[5];
    return r;
}

FeedRecord feedRecordOf(const TOnlineTrans& t)
{
    FeedRecord r;
    r.code = t.code;
    // Each field is assigned through FixedString, so it is cut to its feed capacity.
    r.date = stripSeparators(t.date);
    r.time = stripSeparators(t.time);
    r.cardNo = t.cardNo;
    r.name = fitToWidth(t.name, 30);
    r.doorName = t.doorName;
    return r;
}

QString encodeStoredRecord(const TTransRecord& r)
{
    // Controller and door come before the card number here, unlike the online line.
    const std::array<QString, 16> v = {r.date, r.time, r.code, r.description, r.busNo, r.unitNo,
                                       r.readerNo, r.controllerName, r.doorName, r.cardNo, r.name,
                                       r.department, r.jobTitle, r.workstation, r.ipAddress, r.shift};
    return joinFixed(v, kStored);
}

TTransRecord decodeStoredRecord(QStringView line)
{
    const QStringList f = splitFixed(line, kStored);
    TTransRecord r;
    r.date = f[0];
    r.time = f[1];
    r.code = f[2];
    r.description = f[3];
    r.busNo = f[4];
    r.unitNo = f[5];
    r.readerNo = f[6];
    r.controllerName = f[7];
    r.doorName = f[8];
    r.cardNo = f[9];
    r.name = f[10];
    r.department = f[11];
    r.jobTitle = f[12];
    r.workstation = f[13];
    r.ipAddress = f[14];
    r.shift = f[15];
    return r;
}

}  // namespace gv::model
