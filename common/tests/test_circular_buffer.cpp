/*
 * Exercises a byte ring buffer that keeps at most maxSize - 1 bytes and, when written past that,
 * drops the oldest bytes and counts them in overwritten. readAll drains it byte by byte through
 * hasData and readByte, while readBlock copies up to a limit and stops after an optional stop
 * byte. Two threaded tests run a writer and a reader at once. In one, the writer is held to the
 * free room, so nothing may be lost. In the other it is not, so the lost bytes must equal the
 * overwritten count.
 */
#include "common/CircularBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

using gv::TCircularBuffer;

namespace {

std::string readAll(TCircularBuffer& buf)
{
    std::string out;
    while (buf.hasData())
        out += static_cast<char>(buf.readByte());
    return out;
}

}  // namespace

TEST(CircularBuffer, HoldsMaxSizeMinusOneAndDropsTheOldest)
{
    // With maxSize 8 one slot stays unused, so seven bytes fill the buffer and the eighth pushes
    // out '1'.
    TCircularBuffer buf(8);
    buf.write("1234567", 7);
    EXPECT_EQ(buf.count(), 7u);
    EXPECT_EQ(buf.overwritten(), 0u);
    buf.write("8", 1);
    EXPECT_EQ(buf.count(), 7u);
    EXPECT_EQ(buf.overwritten(), 1u);
    EXPECT_EQ(readAll(buf), "2345678");
}

TEST(CircularBuffer, CountWrapsAroundTheArray)
{
    TCircularBuffer buf(8);
    buf.write("abcde", 5);
    EXPECT_EQ(readAll(buf), "abcde");
    buf.write("fghij", 5);  // write index wraps behind the read index
    EXPECT_EQ(buf.count(), 5u);
    EXPECT_EQ(readAll(buf), "fghij");
    // Reading an empty buffer returns 0 instead of failing, so only hasData tells an empty buffer
    // from a zero byte.
    EXPECT_EQ(buf.readByte(), 0) << "an empty buffer reads 0";
    EXPECT_FALSE(buf.hasData());
}

TEST(CircularBuffer, ClearEmpties)
{
    TCircularBuffer buf;
    buf.write("xyz", 3);
    buf.clear();
    EXPECT_FALSE(buf.hasData());
    EXPECT_EQ(buf.count(), 0u);
}

struct BlockCase {
    const char* name;
    std::string input;
    bool useStop;
    size_t max;
    std::string firstRead;
    std::string rest;
};

class CircularBufferBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CircularBufferBlock, ReadsUpToLimitOrStopByte)
{
    const BlockCase& c = GetParam();
    TCircularBuffer buf(16);
    buf.setStopReadChar(0x03);
    buf.setUseStopReadChar(c.useStop);
    buf.write(c.input.data(), c.input.size());
    std::array<char, 32> out{};
    // Set to 99 so the test shows that readBlock overwrites n with the count it copied.
    size_t n = 99;
    ASSERT_TRUE(buf.readBlock(out.data(), c.max, n));
    EXPECT_EQ(std::string(out.data(), n), c.firstRead);
    EXPECT_EQ(readAll(buf), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, CircularBufferBlock,
    ::testing::Values(
        BlockCase{"StopByteIncluded", std::string("AB\x03" "CD"), true, 10, std::string("AB\x03"), "CD"},
        BlockCase{"StopIgnoredWhenOff", std::string("AB\x03" "CD"), false, 10, std::string("AB\x03" "CD"), ""},
        BlockCase{"LimitBeforeStop", std::string("AB\x03" "CD"), true, 2, "AB", std::string("\x03" "CD")},
        BlockCase{"NoStopPresent", "ABCD", true, 10, "ABCD", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CircularBuffer, BlockReadOfEmptyBufferFailsAtOnce)
{
    TCircularBuffer buf;
    char out[4];
    // Starts at 7 to show that a failed read still sets n to 0.
    size_t n = 7;
    EXPECT_FALSE(buf.readBlock(out, sizeof out, n));
    EXPECT_EQ(n, 0u);
}

// A writer and a reader at full speed with flow control: every byte arrives
// once, in order, none torn or duplicated.
TEST(CircularBuffer, WriterAndReaderThreadsLoseNothingWhileReaderKeepsUp)
{
    constexpr size_t total = 2'000'000;
    std::vector<std::uint8_t> data(total);
    std::mt19937 rng(42);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());

    TCircularBuffer buf(4096);
    std::thread writer([&] {
        size_t pos = 0;
        while (pos < total) {
            // Room is the capacity of 4095 minus what is queued; writing no more than that keeps
            // the writer from overrunning the reader, which is why overwritten must stay 0.
            const size_t room = 4095 - buf.count();
            // Chunks of at most 97 bytes, a size that divides neither 64 nor 4096, make writes and
            // reads cross the wrap point at varying offsets.
            const size_t n = std::min({room, total - pos, size_t(97)});
            if (n == 0) {
                std::this_thread::yield();
                continue;
            }
            buf.write(data.data() + pos, n);
            pos += n;
        }
    });
    std::vector<std::uint8_t> got;
    got.reserve(total);
    std::array<std::uint8_t, 64> chunk{};
    while (got.size() < total) {
        size_t n = 0;
        if (buf.readBlock(chunk.data(), chunk.size(), n))
            got.insert(got.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        else
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(buf.overwritten(), 0u);
    EXPECT_TRUE(got == data) << "bytes lost, duplicated or reordered";
}

// Without flow control the writer overruns the reader: the bytes read plus
// the bytes overwritten are exactly the bytes written.
TEST(CircularBuffer, OverrunByFullSpeedWriterAccountsForEveryByte)
{
    constexpr std::uint32_t total = 1'000'000;
    TCircularBuffer buf(256);
    const std::array<std::uint8_t, 1000> head{};
    // Writing 1000 bytes into 255 bytes of room drops at least 1000 - 255 = 745 of them, the lower
    // bound checked at the end.
    buf.write(head.data(), head.size());  // overruns before the reader starts
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const std::array<std::uint8_t, 100> block{};
        // Starting at 1000 and stepping by 100 below 1,000,000 gives 9990 blocks, so head and
        // blocks together are exactly total bytes.
        for (std::uint32_t i = head.size(); i < total; i += block.size())
            buf.write(block.data(), block.size());
        done = true;
    });
    std::uint64_t received = 0;
    auto take = [&] {
        std::array<char, 32> chunk{};
        size_t n = 0;
        while (buf.readBlock(chunk.data(), chunk.size(), n))
            received += n;
    };
    while (!done)
        take();
    writer.join();
    // A last drain after join picks up what the writer added after the reader's final pass, so
    // received covers every byte that survived.
    take();
    EXPECT_GE(buf.overwritten(), head.size() - 255);
    EXPECT_EQ(received + buf.overwritten(), total);
}

TEST(CircularBuffer, SetMaxSizeReallocates)
{
    TCircularBuffer buf;
    EXPECT_EQ(buf.maxSize(), 4096u);
    buf.setMaxSize(4);
    // After setMaxSize(4) the buffer holds three bytes, so writing four keeps "bcd".
    buf.clear();
    buf.write("abcd", 4);
    EXPECT_EQ(buf.maxSize(), 4u);
    EXPECT_EQ(readAll(buf), "bcd");
}
