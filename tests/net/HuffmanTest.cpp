// Huffman decoding of the server stream: known encodings, unit boundaries, independence from
// chunking, and the bound on a unit's length, met wherever the reads split the stream.
#include "net/crypto/QMHuffmanCoding.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tools/shardlib/HuffmanEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace
{
std::vector<Bytes> Decode(QMHuffmanCoding_S2C_Decompress& decoder, const Bytes& chunk)
{
    auto container = std::make_shared<BufferContainer>();
    container->Append(MakeBuffer(chunk));
    BufferContainerPtr result = decoder.Transform(container);
    std::vector<Bytes> units;
    if (result)
    {
        for (const NetBufferPtr& buffer : result->Buffers())
        {
            units.push_back(BufferBytes(*buffer));
        }
    }
    return units;
}
} // namespace

TEST(HuffmanTest, KnownEncodings)
{
    struct Case
    {
        Bytes input;
        std::vector<Bytes> units;
    };
    const Case cases[] = {
        {{0xD0}, {{}}},
        {{0x34}, {{0x00}}},
        {{0x44, 0x68}, {{0x55}}},
        {{0x76, 0x34}, {{0x73, 0x00}}},
        {{0xB3, 0x00, 0x34}, {{0xB9, 0, 0, 0, 0}}},
        {{0xB3, 0x00, 0xFE, 0x80}, {{0xB9, 0, 0, 0, 1}}},
        {{0x93, 0x34, 0xD0}, {{0x82, 0x03}}},
        {{0xE6, 0xB2, 0xD0}, {{0x53, 0x07}}},
        {{0xDF}, {{}}},
    };
    for (const Case& c : cases)
    {
        QMHuffmanCoding_S2C_Decompress decoder;
        EXPECT_EQ(Decode(decoder, c.input), c.units)
            << "input of " << c.input.size() << " bytes starting " << int(c.input[0]);
    }
}

TEST(HuffmanTest, ZeroByteYieldsFourZeroBytesOfAnOpenUnit)
{
    QMHuffmanCoding_S2C_Decompress decoder;
    EXPECT_TRUE(Decode(decoder, {0x00}).empty()) << "no unit completed";
    EXPECT_EQ(decoder.GetPartialUnitLength(), 4u);
    EXPECT_EQ(Decode(decoder, {0xD0}), (std::vector<Bytes>{{0, 0, 0, 0}}));
}

TEST(HuffmanTest, TwoUnitsInOneChunkComeOutInOrder)
{
    const Bytes stream = {0xB3, 0x00, 0x34, 0x48, 0x01, 0xF0, 0x0F, 0xAE, 0x69, 0x3B,
                          0xB4, 0x9D, 0xC2, 0x20, 0x00, 0x00, 0x00, 0x00, 0x34};
    const Bytes login = {0x1B, 0, 0, 0, 1, 0, 0, 0, 0, 0x01, 0x90, 0x03, 0xE8, 0x03, 0xE8, 0, 0, 0x02, 0,
                         0,    0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0,    0, 0, 0};
    QMHuffmanCoding_S2C_Decompress decoder;
    const std::vector<Bytes> units = Decode(decoder, stream);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], (Bytes{0xB9, 0, 0, 0, 0}));
    EXPECT_EQ(units[1], login);
}

TEST(HuffmanTest, EncoderRoundTripIndependentOfChunking)
{
    std::mt19937 random(5);
    Bytes stream;
    std::vector<Bytes> expected;
    for (int i = 0; i < 300; ++i)
    {
        Bytes unit(random() % 90);
        for (uint8_t& b : unit)
        {
            b = static_cast<uint8_t>(random() % 7 == 0 ? random() : random() % 4);
        }
        AppendHuffmanUnit(stream, unit.data(), unit.size());
        expected.push_back(unit);
    }
    // Reads of a byte or two, of up to 200 bytes, and the whole stream in one read.
    for (int round = 0; round < 7; ++round)
    {
        QMHuffmanCoding_S2C_Decompress decoder;
        std::vector<Bytes> units;
        size_t at = 0;
        while (at < stream.size())
        {
            const size_t size = round == 6
                                    ? stream.size()
                                    : std::min<size_t>(stream.size() - at, random() % (round < 2 ? 3 : 200));
            const Bytes chunk(stream.begin() + static_cast<long>(at),
                              stream.begin() + static_cast<long>(at + size));
            for (Bytes& unit : Decode(decoder, chunk))
            {
                units.push_back(std::move(unit));
            }
            at += size;
        }
        ASSERT_EQ(units, expected) << "round " << round;
    }
}

TEST(HuffmanTest, EveryByteValueRoundTrips)
{
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
    {
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    QMHuffmanCoding_S2C_Decompress decoder;
    EXPECT_EQ(Decode(decoder, EncodeHuffmanUnit(all)), std::vector<Bytes>{all});
}

TEST(HuffmanTest, UnitWithoutEndIsBoundedAndFails)
{
    QMHuffmanCoding_S2C_Decompress decoder;
    const Bytes zeros(64 * 1024, 0);
    size_t fed = 0;
    while (!decoder.HasFailed() && fed < 8 * QMHuffmanCoding_S2C_Decompress::kMaxUnitLength)
    {
        EXPECT_TRUE(Decode(decoder, zeros).empty());
        EXPECT_LE(decoder.GetPartialUnitLength(), QMHuffmanCoding_S2C_Decompress::kMaxUnitLength);
        fed += zeros.size();
    }
    EXPECT_TRUE(decoder.HasFailed());
    EXPECT_TRUE(Decode(decoder, {0xD0}).empty()) << "a failed decoder passes nothing on";
}

TEST(HuffmanTest, TheUnitLengthLimitHoldsWhereverTheReadsSplitTheStream)
{
    constexpr size_t kLimit = QMHuffmanCoding_S2C_Decompress::kMaxUnitLength;
    struct Case
    {
        size_t longUnit;
        bool accepted;
    };
    const Case cases[] = {{kLimit, true}, {kLimit + 1, false}, {kLimit + kLimit / 2, false}};
    std::mt19937 random(11);
    for (const Case& c : cases)
    {
        const Bytes before = {0x1B, 0x02, 0x03};
        const Bytes after = {0x73, 0x00};
        Bytes longUnit(c.longUnit);
        for (uint8_t& b : longUnit)
        {
            b = static_cast<uint8_t>(random() % 9 == 0 ? random() : 0);
        }
        Bytes stream;
        AppendHuffmanUnit(stream, before.data(), before.size());
        AppendHuffmanUnit(stream, longUnit.data(), longUnit.size());
        AppendHuffmanUnit(stream, after.data(), after.size());
        const std::vector<Bytes> expected =
            c.accepted ? std::vector<Bytes>{before, longUnit, after} : std::vector<Bytes>{before};
        for (const size_t split : {stream.size(), size_t{64 * 1024}, size_t{4099}, size_t{97}})
        {
            QMHuffmanCoding_S2C_Decompress decoder;
            std::vector<Bytes> units;
            for (size_t at = 0; at < stream.size(); at += split)
            {
                const size_t size = std::min(split, stream.size() - at);
                for (Bytes& unit : Decode(decoder, Bytes(stream.begin() + static_cast<long>(at),
                                                         stream.begin() + static_cast<long>(at + size))))
                {
                    units.push_back(std::move(unit));
                }
                ASSERT_LE(decoder.GetPartialUnitLength(), kLimit);
            }
            EXPECT_EQ(decoder.HasFailed(), !c.accepted) << c.longUnit << " bytes in reads of " << split;
            EXPECT_TRUE(units == expected)
                << c.longUnit << " bytes in reads of " << split << ": " << units.size() << " units";
        }
    }
}

TEST(HuffmanTest, UnitsOutliveTheDecoderAndMayBeReleasedOnAnotherThread)
{
    // Enough units to fill several of the decoder's shared allocations, some too long to be
    // kept inline in their buffers.
    std::mt19937 random(23);
    Bytes stream;
    std::vector<Bytes> expected;
    for (int i = 0; i < 1000; ++i)
    {
        Bytes unit(i % 50 == 0 ? 200 + random() % 300 : random() % 40);
        for (uint8_t& b : unit)
        {
            b = static_cast<uint8_t>(random());
        }
        AppendHuffmanUnit(stream, unit.data(), unit.size());
        expected.push_back(unit);
    }
    std::vector<NetBufferPtr> units;
    {
        QMHuffmanCoding_S2C_Decompress decoder;
        auto container = std::make_shared<BufferContainer>();
        container->Append(MakeBuffer(stream));
        const BufferContainerPtr result = decoder.Transform(container);
        ASSERT_TRUE(result);
        units.assign(result->Buffers().begin(), result->Buffers().end());
    }
    ASSERT_EQ(units.size(), expected.size());
    // Every other unit goes to another thread, which checks and drops it there; the rest are
    // dropped here in a shuffled order while that thread runs.
    std::vector<NetBufferPtr> elsewhere;
    std::vector<Bytes> elsewhereExpected;
    std::vector<size_t> here;
    for (size_t i = 0; i < units.size(); ++i)
    {
        if (i % 2 == 1)
        {
            elsewhere.push_back(std::move(units[i]));
            elsewhereExpected.push_back(expected[i]);
        }
        else
        {
            here.push_back(i);
        }
    }
    size_t mismatchesElsewhere = 0;
    std::thread other(
        [&]
        {
            for (size_t i = 0; i < elsewhere.size(); ++i)
            {
                mismatchesElsewhere += BufferBytes(*elsewhere[i]) == elsewhereExpected[i] ? 0 : 1;
                elsewhere[i].reset();
            }
        });
    std::shuffle(here.begin(), here.end(), random);
    for (const size_t i : here)
    {
        EXPECT_EQ(BufferBytes(*units[i]), expected[i]) << "unit " << i;
        units[i].reset();
    }
    other.join();
    EXPECT_EQ(mismatchesElsewhere, 0u);
}
