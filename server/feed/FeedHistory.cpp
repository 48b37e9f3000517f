/*
 * Turns a reader's position into the next stored transaction. Resume requests are parsed and
 * rebuilt as "N", an eight-digit day and six digits of lines read. next walks the dated Tr*.DBF
 * files in the log folder in day order from that position and builds the feed line of the first
 * live row. answer wraps that line with its new position.
 */
#include "server/feed/FeedHistory.h"

#include "common/Dbf.h"
#include "common/model/CodePageText.h"
#include "common/model/DailyFile.h"
#include "common/model/TransLines.h"

#include <QDir>

#include <algorithm>
#include <map>

namespace gv {

namespace {

bool allDigits(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QString withoutSeparators(QString text)
{
    return text.remove(u'/').remove(u':');
}

}  // namespace

std::optional<FeedPosition> parseResumeRequest(const QByteArray& request)
{
    // The 15 bytes are 1 + 8 + 6, and every byte after the "N" must be a digit, so signs and
    // spaces fail.
    if (request.size() != 15 || request[0] != 'N' || !allDigits(QByteArrayView(request).sliced(1)))
        return std::nullopt;
    FeedPosition p;
    p.day = QDate::fromString(QString::fromLatin1(request.mid(1, 8)), QStringLiteral("yyyyMMdd"));
    p.line = request.mid(9, 6).toUInt();
    // Digits such as 20261332 pass the digit check but give an invalid date, which is rejected
    // here.
    if (!p.day.isValid())
        return std::nullopt;
    return p;
}

QByteArray resumeRequest(const FeedPosition& after)
{
    return "N" + after.day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
           QByteArray::number(after.line).rightJustified(6, '0');
}

std::optional<TFeedHistory::Line> TFeedHistory::next(const FeedPosition& after) const
{
    // The days that have a file, from the reader's day on.
    std::map<QDate, QString> days;
    const QStringList names = QDir(m_logFolder).entryList({QStringLiteral("Tr*.DBF")}, QDir::Files);
    for (const QString& name : names) {
        const QDate day = QDate::fromString(name.mid(2, 8), QStringLiteral("yyyyMMdd"));
        // Only names of 14 characters ("Tr", eight digits, ".DBF") count. The map keeps the days
        // in ascending order, so older files are read first.
        if (name.size() == 14 && day.isValid() && day >= after.day)
            days[day] = QDir(m_logFolder).filePath(name);
    }
    for (const auto& [day, path] : days) {
        // On the reader's own day, the lines already read are the index of the next row, since
        // rows count from 0. Later days start at row 0.
        std::uint32_t from = day == after.day ? after.line : 0;
        try {
            const dbf::Table table = dbf::Table::open(path);
            // A file with another layout ends the search instead of being passed over.
            if (!store::hasDailyLayout(table.fields()))
                return std::nullopt;
            for (std::uint32_t row = from; row < table.recordCount(); ++row) {
                const dbf::Row r = table.read(row);
                // Deleted rows are passed over but still counted, so the returned position lies
                // past them.
                if (r.deleted)
                    continue;
                model::FeedRecord f;
                f.date = withoutSeparators(r.values[0]);
                f.time = withoutSeparators(r.values[1]);
                f.code = r.values[2];
                f.doorName = r.values[8];
                f.cardNo = r.values[9];
                f.name = r.values[10];
                return Line{{day, row + 1}, model::toCodePage(model::encodeFeedLine(f))};
            }
        } catch (const dbf::DbfError&) {
            return std::nullopt;  // asked again later; a day is never skipped
        }
    }
    return std::nullopt;
}

QByteArray TFeedHistory::answer(const FeedPosition& after) const
{
    const std::optional<Line> line = next(after);
    if (!line)
        return "XX";
    // mid(1) drops the request's own "N", so the day and line digits follow the answer's single
    // "N".
    const QByteArray position = resumeRequest(line->position).mid(1);
    return "N" + position + line->feedLine;
}

}  // namespace gv
