// How one read of a feed connection splits into requests.
#include "server/feed/FeedRequests.h"

#include <gtest/gtest.h>

namespace {

TEST(FeedRequests, SplitAtEveryKindOfLineEnd)
{
    // Each case pairs one raw read with the requests expected from it, in order.
    const struct {
        QByteArray read;
        QList<QByteArray> requests;
    } cases[] = {
        {"P", {"P"}},
        {"PX", {"PX"}},
        {"", {""}},
        {"P\r\nP\r\n", {"P", "P"}},
        {"P\nQ\rP", {"P", "Q", "P"}},
        {"\r\n\r\n", {}},
        {"\n\nP\n\n", {"P"}},
        {QByteArray("P\0\nP", 4), {QByteArray("P\0", 2), "P"}},
    };
    // CR, LF and CRLF each end a request, and blank lines between requests yield nothing. A read
    // with no line end at all, even an empty one, gives one request, and a NUL byte stays inside
    // its request.
    for (const auto& c : cases)
        EXPECT_EQ(gv::splitFeedRequests(c.read), c.requests) << c.read.toStdString();
    // Both upper-case texts pass, while lower-case "p" and the empty text fail.
    EXPECT_TRUE(gv::isFeedLineRequest("P"));
    EXPECT_TRUE(gv::isFeedLineRequest("PLEASE"));
    EXPECT_FALSE(gv::isFeedLineRequest("p"));
    EXPECT_FALSE(gv::isFeedLineRequest(""));
}

}  // namespace
