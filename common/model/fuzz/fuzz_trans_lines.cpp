// Transaction texts come from the server (client texts, online lines, feed
// lines) and from files parked outside memory (stored records). Any bytes in
// any code page must decode; what decodes must encode to the exact line
// length and decode again to the same record.
#include "common/CodePage.h"
#include "common/model/CodePageText.h"
#include "common/model/FixedWidth.h"
#include "common/model/TransLines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace gv::model;

namespace {

const gv::codepage::CodePage& pageOf(std::uint8_t choice)
{
    static const std::array<const gv::codepage::CodePage*, 4> pages = {
        &gv::codepage::windows1252(), gv::codepage::find(u"GBK"), gv::codepage::find(u"Big5"),
        gv::codepage::find(u"1251")};
    const gv::codepage::CodePage* p = pages[choice % pages.size()];
    return p ? *p : gv::codepage::windows1252();
}

// exact: the record read from the line comes back whole; otherwise (the feed
// line keeps 30 bytes of the name) the written line must at least read back
// to a record that writes the same line.
template <typename Record>
void roundTrip(const QString& text, Record (*decode)(QStringView), QString (*encode)(const Record&), int length,
               bool exact = true)
{
    const Record first = decode(text);
    const QString line = encode(first);
    if (toCodePage(line).size() != length)
        std::abort();  // every encoder writes exactly its line length
    const Record second = decode(line);
    if (exact && !(second == first))
        std::abort();  // what was read writes back and reads the same
    if (encode(second) != line)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    gv::codepage::setCurrent(pageOf(data[0]));
    const QString text = fromCodePage(QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));

    roundTrip<TOnlineTrans>(text, decodeClientText, encodeClientText, ClientTextLength);
    roundTrip<TOnlineTrans>(text, decodeOnlineLine, encodeOnlineLine, OnlineLineLength);
    roundTrip<FeedRecord>(text, decodeFeedLine, encodeFeedLine, FeedLineLength, false);
    const FeedRecord read = decodeFeedLine(text);
    if (codePageWidth(read.name.str()) <= 30 && !(decodeFeedLine(encodeFeedLine(read)) == read))
        std::abort();
    roundTrip<TTransRecord>(text, decodeStoredRecord, encodeStoredRecord, StoredRecordLineLength);

    // A client text as the monitor forwards it to the feed: code, card and
    // door come through whole (date and time lose their separators, and with
    // them may end in a blank the line does not keep).
    const FeedRecord feed = feedRecordOf(decodeClientText(text));
    const QString feedLine = encodeFeedLine(feed);
    const FeedRecord sent = decodeFeedLine(feedLine);
    if (!(sent.code == feed.code) || !(sent.cardNo == feed.cardNo) || !(sent.doorName == feed.doorName)
        || encodeFeedLine(sent) != feedLine)
        std::abort();

    static constexpr std::array<int, 4> widths = {1, 3, 7, 2};
    const QStringList fields = splitFixed(text, widths);
    if (fields.size() != qsizetype(widths.size()))
        std::abort();
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (codePageWidth(fields[i]) > widths[std::size_t(i)] || fields[i].endsWith(u' '))
            std::abort();  // a field never spills over its width nor keeps trailing blanks
    return 0;
}
