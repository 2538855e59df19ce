// Additional geometry data: stream descriptors and blocks, consistency codes, and the grouped
// block layout of scene files with its bounds checks.
#include "engine/core/NiAdditionalGeometryData.h"

#include "engine/core/NiStream.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <algorithm>
#include <cstring>

namespace
{
using AdditionalDataTest = EngineTest;
using AGD = NiAdditionalGeometryData;

// Two vertices with an interleaved FLOAT3 (offset 0) and USHORT2 (offset 12) in a 16-byte stride,
// and a FLOAT1 stream alone at offset 40 of the same block.
NiAdditionalGeometryDataPtr MakeInterleaved()
{
    NiAdditionalGeometryDataPtr data = new AGD;
    data->SetVertexCount(2);
    data->SetDataStreamCount(3);
    std::vector<unsigned char> bytes(48);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<unsigned char>(i + 1);
    }
    EXPECT_TRUE(data->SetDataBlock(0, bytes.data(), 48, true));
    EXPECT_TRUE(data->SetDataStream(0, 0, 0, AGD::AGD_NITYPE_FLOAT3, 2, 12, 16));
    EXPECT_TRUE(data->SetDataStream(1, 0, 12, AGD::AGD_NITYPE_USHORT2, 2, 4, 16));
    EXPECT_TRUE(data->SetDataStream(2, 0, 40, AGD::AGD_NITYPE_FLOAT1, 2, 4, 4));
    return data;
}

TEST_F(AdditionalDataTest, StreamsReadTheirBlock)
{
    NiAdditionalGeometryDataPtr data = MakeInterleaved();
    unsigned char* bytes = nullptr;
    uint32_t type = 0;
    uint16_t vertices = 0;
    uint32_t total = 0;
    uint32_t unit = 0;
    uint32_t stride = 0;
    ASSERT_TRUE(data->GetDataStream(1, bytes, type, vertices, total, unit, stride));
    EXPECT_EQ(bytes[0], 13);
    EXPECT_EQ(type, AGD::AGD_NITYPE_USHORT2);
    EXPECT_EQ(total, 8u);
    EXPECT_EQ(stride, 16u);
    EXPECT_EQ(data->GetUsedStreamCount(), 3u);
    EXPECT_FALSE(data->SetDataStream(0, 0, 0, AGD::AGD_NITYPE_FLOAT1, 3, 4, 4));
    EXPECT_FALSE(data->SetDataStream(3, 0, 0, AGD::AGD_NITYPE_FLOAT1, 2, 4, 4));

    data->ClearDataStream(1);
    EXPECT_FALSE(data->GetDataStream(1, bytes, type, vertices, total, unit, stride));
    EXPECT_EQ(data->GetUsedStreamCount(), 2u);
}

TEST_F(AdditionalDataTest, AStreamReachingPastItsBlockIsNotHandedOut)
{
    NiAdditionalGeometryDataPtr data = MakeInterleaved();
    // Offset 40, stride 8: the second unit would end at byte 52 of a 48-byte block.
    ASSERT_TRUE(data->SetDataStream(2, 0, 40, AGD::AGD_NITYPE_FLOAT1, 2, 4, 8));
    unsigned char* bytes = nullptr;
    uint32_t type = 0;
    uint16_t vertices = 0;
    uint32_t total = 0;
    uint32_t unit = 0;
    uint32_t stride = 0;
    EXPECT_FALSE(data->GetDataStream(2, bytes, type, vertices, total, unit, stride));
    ASSERT_TRUE(data->SetDataStream(2, 0, 40, AGD::AGD_NITYPE_FLOAT1, 2, 4, 4));
    EXPECT_TRUE(data->GetDataStream(2, bytes, type, vertices, total, unit, stride));
}

TEST_F(AdditionalDataTest, RemovingABlockClearsItsStreams)
{
    NiAdditionalGeometryDataPtr data = MakeInterleaved();
    EXPECT_TRUE(data->RemoveDataBlock(0));
    EXPECT_EQ(data->GetUsedStreamCount(), 0u);
    EXPECT_EQ(data->GetDataStreamDescriptor(0)->m_uiTotalSize, 0u);
    EXPECT_FALSE(data->RemoveDataBlock(0));
    unsigned char* bytes = nullptr;
    uint32_t size = 7;
    data->GetDataBlock(0, bytes, size);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(AdditionalDataTest, ConsistencyCodesKeepTheKeepBit)
{
    NiAdditionalGeometryDataPtr data = MakeInterleaved();
    uint16_t consistency = 0xFFFF;
    ASSERT_TRUE(data->GetDataStreamConsistency(0, consistency));
    EXPECT_EQ(consistency, 0x0000);
    ASSERT_TRUE(data->SetDataStreamKeep(0, true));
    const struct
    {
        uint16_t set;
        uint16_t read;
    } cases[] = {{0x4000, 0x4000}, {0x8000, 0x8000}, {0x0000, 0x0000}, {0x1234, 0x4000}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(data->SetDataStreamConsistency(0, c.set));
        ASSERT_TRUE(data->GetDataStreamConsistency(0, consistency));
        EXPECT_EQ(consistency, c.read);
        bool keep = false;
        ASSERT_TRUE(data->GetDataStreamKeep(0, keep));
        EXPECT_TRUE(keep);
    }
    EXPECT_FALSE(data->SetDataStreamConsistency(5, 0x4000));
}

TEST_F(AdditionalDataTest, InterleavedStreamsAreWrittenAsOneGroup)
{
    NiAdditionalGeometryDataPtr data = MakeInterleaved();
    const std::vector<uint8_t> bytes = niftest::SaveScene({data});
    ASSERT_FALSE(bytes.empty());
    // Group 1: FLOAT3 + USHORT2 components at offset 0; group 2: FLOAT1 at its own offset 40.
    niftest::NifBytes expected;
    expected.U32(48).U32(2).U32(0).U32(40);
    expected.U32(5).U32(4).U32(4).U32(4).U32(2).U32(2);
    const std::vector<uint8_t>& tail = expected.Get();
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tail.begin(), tail.end()), bytes.end());

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(AGD, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    unsigned char* block = nullptr;
    uint32_t size = 0;
    loaded->GetDataBlock(0, block, size);
    ASSERT_EQ(size, 48u);
    // Bytes 0-15 and 16-31 (both interleaved records) and 40-47 come back; 32-39 lie in no group.
    EXPECT_EQ(block[15], 16);
    EXPECT_EQ(block[31], 32);
    EXPECT_EQ(block[32], 0);
    EXPECT_EQ(block[47], 48);
    unsigned char* stream1 = nullptr;
    uint32_t type = 0;
    uint16_t vertices = 0;
    uint32_t total = 0;
    uint32_t unit = 0;
    uint32_t stride = 0;
    EXPECT_TRUE(loaded->GetDataStream(0, stream1, type, vertices, total, unit, stride));
    EXPECT_TRUE(loaded->GetDataStream(1, stream1, type, vertices, total, unit, stride));
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

// A file of one additional-data object with one FLOAT1 stream in one block, whose group is
// described by the given offset, component count and component size.
std::vector<uint8_t> OneBlockFile(uint32_t blockSize, uint32_t groups, uint32_t offset, uint32_t components,
                                  uint32_t componentSize, uint32_t dataBytes)
{
    niftest::NifBytes body;
    body.U16(2).U32(1);
    body.U32(AGD::AGD_NITYPE_FLOAT1).U32(4).U32(8).U32(4).U32(0).U32(0).U8(2);
    body.U32(1).U8(1).U32(blockSize).U32(groups);
    for (uint32_t g = 0; g < groups; ++g)
    {
        body.U32(offset);
    }
    for (uint32_t g = 0; g < (groups > 30 ? 0 : groups); ++g)
    {
        body.U32(components);
        for (uint32_t c = 0; c < components; ++c)
        {
            body.U32(componentSize);
        }
        for (uint32_t i = 0; i < dataBytes; ++i)
        {
            body.U8(static_cast<uint8_t>(i));
        }
    }
    niftest::NifBytes b;
    b.Header(0x14030009, 1)
        .U16(1)
        .Text("NiAdditionalGeometryData")
        .U16(0)
        .U32(static_cast<uint32_t>(body.Size()));
    b.U32(0).U32(0).U32(0).Bytes(body.Get()).U32(1).U32(0);
    return b.Get();
}

TEST_F(AdditionalDataTest, BlocksAreCheckedAgainstTheirGroups)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        bool loads;
    };
    const Case cases[] = {
        {"a well-formed block", OneBlockFile(8, 1, 0, 1, 4, 8), true},
        {"a group beyond the block", OneBlockFile(8, 1, 4, 1, 4, 8), false},
        {"an offset beyond the block", OneBlockFile(8, 1, 100, 1, 4, 8), false},
        {"more than 25 groups", OneBlockFile(8, 26, 0, 1, 4, 0), false},
        {"more than 25 components", OneBlockFile(8, 1, 0, 26, 0, 0), false},
        {"a block larger than the file", OneBlockFile(100000, 1, 0, 1, 4, 8), false},
    };
    for (const Case& c : cases)
    {
        NiStream stream;
        EXPECT_EQ(LoadBytes(stream, c.file), c.loads) << c.name;
    }
}
} // namespace
