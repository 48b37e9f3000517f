#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace gv {

// A reader's place in the stored transactions: a day and how many rows of
// that day's file it has read.
struct FeedPosition {
    QDate day;
    std::uint32_t line = 0;

    friend bool operator==(const FeedPosition&, const FeedPosition&) = default;
};

// The resume request: "N", the day "yyyymmdd", the lines read of it as six
// digits ("N20261213000042"). Nothing when the text is not one.
std::optional<FeedPosition> parseResumeRequest(const QByteArray& request);
inline bool isResumeRequest(const QByteArray& request)
{
    return request.startsWith('N');
}
QByteArray resumeRequest(const FeedPosition& after);

// The feed lines of the daily files in the Log folder, for readers that
// resume: the line after a position is the next row of that day's file, or
// the first row of the next day that has a file. The day files hold every
// transaction once, in order, and survive restarts.
class TFeedHistory {
public:
    static constexpr int AnswerLength = 1 + 8 + 6 + 69;

    explicit TFeedHistory(QString logFolder) : m_logFolder(std::move(logFolder)) {}

    struct Line {
        FeedPosition position;  // the position once this line is read
        QByteArray feedLine;    // 69 bytes in the installation's code page
    };
    // Nothing when no line after it is stored yet, or its file cannot be read now.
    std::optional<Line> next(const FeedPosition& after) const;
    // The answer to a resume request: "N", the line's position (as in the
    // request) and the feed line; "XX" when none follows yet.
    QByteArray answer(const FeedPosition& after) const;

private:
    QString m_logFolder;
};

}  // namespace gv
