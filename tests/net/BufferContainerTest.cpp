// Buffer queue: consuming across buffers, taking without copying, peeking past the end.
#include "net/buffers/BufferContainer.h"

#include "platform/Socket.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

TEST(BufferContainerTest, ConsumingTheFirstBufferWhollyDropsItAndResetsTheOffset)
{
    BufferContainer container;
    container.Append(MakeBuffer({1, 2, 3, 4}));
    container.Append(MakeBuffer({5, 6}));
    container.Consume(1);
    container.Consume(3);
    EXPECT_EQ(container.GetBufferCount(), 1u);
    EXPECT_EQ(container.GetReadOffset(), 0u);
    EXPECT_EQ(container.GetAvailable(), 2u);
    EXPECT_EQ(*container.PeekByte(0), 5);
}

TEST(BufferContainerTest, ConsumingTwoAndAHalfBuffersLeavesTheOffsetInTheThird)
{
    BufferContainer container;
    container.Append(MakeBuffer({1, 2, 3, 4}));
    container.Append(MakeBuffer({5, 6, 7, 8}));
    container.Append(MakeBuffer({9, 10, 11, 12}));
    container.Consume(10);
    EXPECT_EQ(container.GetBufferCount(), 1u);
    EXPECT_EQ(container.GetReadOffset(), 2u);
    EXPECT_EQ(container.GetTotal(), 4u);
    EXPECT_EQ(ContainerBytes(container), (Bytes{11, 12}));
}

TEST(BufferContainerTest, TakeSharesAnExactFirstBufferAndCopiesOtherwise)
{
    BufferContainer exact;
    NetBufferPtr ten = MakeBuffer(Bytes(10, 7));
    exact.Append(ten);
    EXPECT_EQ(exact.Take(10), ten);

    BufferContainer spread;
    spread.Append(MakeBuffer({0, 1, 2, 3}));
    spread.Append(MakeBuffer({4, 5, 6, 7, 8, 9, 10, 11}));
    NetBufferPtr taken = spread.Take(10);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(BufferBytes(*taken), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(spread.GetAvailable(), 12u) << "take does not consume";

    spread.Consume(1);
    EXPECT_EQ(BufferBytes(*spread.Take(4)), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(spread.Take(0), nullptr);
    EXPECT_EQ(spread.Take(12), nullptr);
}

TEST(BufferContainerTest, PeekBeyondTheDataGivesAZeroByte)
{
    BufferContainer container;
    container.Append(MakeBuffer({9, 8}));
    EXPECT_EQ(*container.PeekByte(1), 8);
    EXPECT_EQ(*container.PeekByte(2), 0);
    EXPECT_EQ(*container.PeekByte(1000), 0);
}

TEST(BufferContainerTest, ScatterListCoversTheUnreadBytesOfEachBuffer)
{
    BufferContainer container;
    container.Append(MakeBuffer({1, 2, 3}));
    container.Append(MakeBuffer({4, 5}));
    container.Consume(2);
    SocketBuffer list[4];
    ASSERT_EQ(container.FillScatterList(list, 4), 2u);
    EXPECT_EQ(list[0].length, 1u);
    EXPECT_EQ(list[0].data[0], 3);
    EXPECT_EQ(list[1].length, 2u);
    EXPECT_EQ(container.FillScatterList(list, 1), 1u);
}

TEST(BufferContainerTest, LongRunsOfAppendsAndConsumesKeepTheBytesInOrder)
{
    // Thousands of small buffers queued and consumed in uneven steps, now and then down to
    // empty, beside a plain byte queue that says what must be left.
    std::mt19937 random(3);
    BufferContainer container;
    std::deque<uint8_t> model;
    uint8_t next = 0;
    for (int round = 0; round < 40; ++round)
    {
        const int appends = static_cast<int>(random() % 2000);
        for (int i = 0; i < appends; ++i)
        {
            Bytes bytes(1 + random() % 5);
            for (uint8_t& b : bytes)
            {
                b = next++;
                model.push_back(b);
            }
            container.Append(MakeBuffer(bytes));
        }
        const uint32_t consume =
            round % 7 == 6 ? container.GetAvailable() : static_cast<uint32_t>(random() % (model.size() + 1));
        container.Consume(consume);
        model.erase(model.begin(), model.begin() + consume);
        ASSERT_EQ(container.GetAvailable(), model.size()) << "round " << round;
        ASSERT_EQ(ContainerBytes(container), Bytes(model.begin(), model.end())) << "round " << round;
        if (!model.empty())
        {
            EXPECT_EQ(*container.PeekByte(0), model.front());
            EXPECT_EQ(*container.Take(1)->GetData(), model.front());
        }
        else
        {
            EXPECT_EQ(container.GetBufferCount(), 0u);
            EXPECT_EQ(container.GetReadOffset(), 0u);
        }
    }
}

TEST(BufferContainerTest, ConsumedBuffersAreReleasedAtOnce)
{
    BufferContainer container;
    NetBufferPtr first = MakeBuffer({1, 2});
    container.Append(first);
    container.Append(MakeBuffer({3}));
    EXPECT_EQ(first.use_count(), 2);
    container.Consume(2);
    EXPECT_EQ(first.use_count(), 1) << "the container no longer holds the consumed buffer";
}

TEST(BufferContainerTest, ClearEmptiesEverything)
{
    BufferContainer container;
    container.Append(MakeBuffer({1, 2, 3}));
    container.Consume(1);
    container.Clear();
    EXPECT_EQ(container.GetAvailable(), 0u);
    EXPECT_EQ(container.GetBufferCount(), 0u);
    EXPECT_EQ(container.GetReadOffset(), 0u);
}

TEST(BasicNetBufferTest, ResizeZeroFillsAndAppendGrows)
{
    BasicNetBuffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    buffer.Append(reinterpret_cast<const uint8_t*>("ab"), 2);
    buffer.Resize(4);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{'a', 'b', 0, 0}));
    buffer.Resize(1);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{'a'}));
}

TEST(BasicNetBufferTest, MadeFromBytesHoldsExactlyThoseBytesAtEveryShortLength)
{
    // Every length through the short copies and past the inline bytes, from an unaligned start,
    // from a plain source and from one readable past the bytes (whose tail must not show).
    uint8_t source[4 + 70 + BasicNetBuffer::kInlineSize];
    for (size_t i = 0; i < sizeof source; ++i)
    {
        source[i] = static_cast<uint8_t>(0xA0 + i);
    }
    for (const bool padded : {false, true})
    {
        for (uint32_t size = 0; size <= 70; ++size)
        {
            BasicNetBuffer buffer = padded ? BasicNetBuffer(source + 4, size, BasicNetBuffer::PaddedSource{})
                                           : BasicNetBuffer(source + 4, size);
            ASSERT_EQ(buffer.GetSize(), size);
            if (size == 0)
            {
                EXPECT_EQ(buffer.GetData(), nullptr);
                continue;
            }
            EXPECT_TRUE(std::equal(source + 4, source + 4 + size, buffer.GetData()))
                << size << " bytes, padded " << padded;
            EXPECT_EQ(buffer.GetCapacity(), std::max(size, BasicNetBuffer::kInlineSize)) << size << " bytes";
            // Grown within the inline bytes, the new bytes are zero.
            buffer.Resize(size + 5);
            Bytes expected(source + 4, source + 4 + size);
            expected.resize(size + 5, 0);
            EXPECT_EQ(BufferBytes(buffer), expected) << size << " bytes, padded " << padded;
        }
    }
}
