#include "common/CircularBuffer.h"

#include <gtest/gtest.h>

using gv::TCircularBuffer;

TEST(CircularBuffer, HoldsMaxSizeMinusOne)
{
    TCircularBuffer buf(8);
    const char data[] = "1234567";
    buf.Write(data, 7);
    EXPECT_EQ(buf.Count(), 7u);
    buf.Write("8", 1);
    EXPECT_EQ(buf.Count(), 7u);
    EXPECT_EQ(buf.ReadByte(), '2');
}
