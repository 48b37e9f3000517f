/*
 * Turns a queued fixed-length record into a CommandRecord: two-digit bus, unit and third number at
 * offsets 0, 2 and 4, the two-character command at 6, and the rest as data, decoded from the code
 * page.
 */
#include "link/server/CommandRecord.h"

#include "common/model/CodePageText.h"
#include "link/proto/LinkConstants.h"
#include "link/proto/LinkRecord.h"

namespace gv::link {

namespace {

std::optional<int> number(const QByteArray& record, int pos)
{
    QByteArray t = record.mid(pos, 2);
    t.replace(' ', '0');
    // A blank pair reads as 0, so " 3" gives 3; a record cut short before pos leaves fewer than
    // two characters and fails here.
    if (t.size() != 2 || !allDigits(t))
        return std::nullopt;
    return t.toInt();
}

}  // namespace

std::optional<CommandRecord> parseCommandRecord(const QByteArray& record)
{
    if (record.size() < CommandRecordLength)
        return std::nullopt;
    const auto bus = number(record, 0);
    const auto unit = number(record, 2);
    const auto third = number(record, 4);
    if (!bus || !unit || !third || *bus > 3 || *unit > 15)
        return std::nullopt;
    CommandRecord c;
    c.bus = *bus;
    c.unit = *unit;
    c.command = model::fromCodePage(record.mid(6, 2));
    // Data runs from offset 8 to the end, and trailing blanks are chopped one at a time, so an
    // all-blank tail becomes empty data.
    QByteArray data = record.mid(8);
    while (!data.isEmpty() && data.back() == ' ')
        data.chop(1);
    c.data = model::fromCodePage(data);
    return c;
}

}  // namespace gv::link
