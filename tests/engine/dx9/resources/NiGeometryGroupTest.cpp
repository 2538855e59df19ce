// Geometry groups and their manager over the recording device: shared blocks and chips, the
// dynamic buffers' sizes and lock flags, group kinds, buffer data, and the device reset.
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "tests/engine/dx9/resources/DX9ResourceTestScope.h"

#include <gtest/gtest.h>

namespace dx9test
{
namespace
{
class NiGeometryGroupTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
        m_pkManager = m_spRenderer->GetGeometryGroupManager();
        ASSERT_NE(m_pkManager, nullptr);
    }

    // Buffer data of `streams` streams of `vertices` × `stride` bytes, in the group.
    NiGeometryBufferData* MakeBuffer(NiGeometryGroup* group, uint32_t vertices, uint32_t stride,
                                     uint32_t streams = 1, uint32_t fvf = 0x112)
    {
        auto* buffer = new NiGeometryBufferData;
        buffer->SetGroup(group);
        buffer->SetFVF(fvf);
        buffer->SetStreamCount(streams);
        buffer->SetVertexCount(vertices);
        for (uint32_t s = 0; s < streams; ++s)
        {
            buffer->SetVertexStride(s, stride);
        }
        return buffer;
    }

    NiDX9GeometryGroupManager* m_pkManager = nullptr;
};

TEST_F(NiGeometryGroupTest, CreateGroupKinds)
{
    NiGeometryGroup* shared = m_pkManager->CreateGroup(0);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(m_pkManager->CreateGroup(0), shared);
    EXPECT_EQ(m_pkManager->CreateGroup(1), m_pkManager->CreateGroup(1));
    EXPECT_EQ(m_pkManager->CreateGroup(2), m_spRenderer->GetDynamicGeometryGroup());
    EXPECT_EQ(m_pkManager->CreateGroup(3), nullptr);
    EXPECT_TRUE(m_pkManager->CreateGroup(2)->IsDynamic());
    EXPECT_TRUE(m_pkManager->DestroyGroup(shared));
}

TEST_F(NiGeometryGroupTest, DestroyGroupRefusesAGroupThatBufferDataNames)
{
    NiGeometryGroup* group = m_pkManager->CreateGroup(0);
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    ASSERT_TRUE(m_pkManager->AddObjectToGroup(group, data));
    EXPECT_FALSE(m_pkManager->AddObjectToGroup(group, data));
    EXPECT_FALSE(m_pkManager->IsGroupEmpty(group));
    EXPECT_FALSE(m_pkManager->DestroyGroup(group));
    EXPECT_TRUE(m_pkManager->RemoveObjectFromGroup(data));
    EXPECT_EQ(data->GetRendererData(), nullptr);
    EXPECT_FALSE(m_pkManager->RemoveObjectFromGroup(data));
    EXPECT_TRUE(m_pkManager->DestroyGroup(group));
}

TEST_F(NiGeometryGroupTest, DataReleasedWhileInAGroupLeavesIt)
{
    NiGeometryGroup* group = m_pkManager->CreateGroup(0);
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    ASSERT_TRUE(m_pkManager->AddObjectToGroup(group, data));
    ASSERT_FALSE(m_pkManager->IsGroupEmpty(group));
    data = nullptr;
    EXPECT_TRUE(m_pkManager->IsGroupEmpty(group));
    EXPECT_TRUE(m_pkManager->DestroyGroup(group));
}

TEST_F(NiGeometryGroupTest, TwoGeometriesShareOneBlockTheSecondAtTheFirstsEnd)
{
    NiGeometryGroup* group = m_pkManager->CreateGroup(0);
    Log().Clear();
    NiGeometryBufferData* a = MakeBuffer(group, 100, 32);
    NiGeometryBufferData* b = MakeBuffer(group, 50, 32);
    NiVBChip* first = group->AllocateStream(a, 0);
    NiVBChip* second = group->AllocateStream(b, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_pkVB, second->m_pkVB);
    EXPECT_EQ(first->m_uiOffset, 0u);
    EXPECT_EQ(second->m_uiOffset, 3200u);
    EXPECT_EQ(b->GetBaseVertexIndex(), 100u);
    ASSERT_EQ(Calls("CreateVertexBuffer").size(), 1u);
    EXPECT_NE(Calls("CreateVertexBuffer")[0].find("65536, 0x8, 0x112, 1"), std::string::npos);
    delete a;
    delete b;
}

TEST_F(NiGeometryGroupTest, MultiStreamGeometryGetsNewBlocks)
{
    NiGeometryGroup* group = m_pkManager->CreateGroup(0);
    NiGeometryBufferData* single = MakeBuffer(group, 10, 16, 1, 0);
    ASSERT_NE(group->AllocateStream(single, 0), nullptr);
    Log().Clear();
    NiGeometryBufferData* multi = MakeBuffer(group, 10, 16, 2, 0);
    NiVBChip* s0 = group->AllocateStream(multi, 0);
    NiVBChip* s1 = group->AllocateStream(multi, 1);
    ASSERT_NE(s0, nullptr);
    ASSERT_NE(s1, nullptr);
    EXPECT_NE(s0->m_pkVB, s1->m_pkVB);
    EXPECT_EQ(Calls("CreateVertexBuffer").size(), 2u);
    EXPECT_TRUE(multi->IsComplete());
    delete single;
    delete multi;
}

TEST_F(NiGeometryGroupTest, StreamsKeepTheirChipsAndStridesWhenTheirCountChanges)
{
    NiGeometryGroup* group = m_pkManager->CreateGroup(0);
    NiGeometryBufferData* buffer = MakeBuffer(group, 10, 16, 3, 0);
    buffer->SetVertexStride(2, 24);
    NiVBChip* chips[3] = {};
    for (uint32_t s = 0; s < 3; ++s)
    {
        chips[s] = group->AllocateStream(buffer, s);
        ASSERT_NE(chips[s], nullptr) << s;
    }
    EXPECT_TRUE(buffer->IsComplete());
    EXPECT_EQ(buffer->GetVertexStride(2), 24u);

    buffer->SetStreamCount(1);
    EXPECT_EQ(buffer->GetStreamCount(), 1u);
    EXPECT_EQ(buffer->GetVBChip(0), chips[0]);
    EXPECT_EQ(buffer->GetVertexStride(0), 16u);
    EXPECT_EQ(buffer->GetVBChip(1), nullptr);
    EXPECT_EQ(buffer->GetVertexStride(1), 0u);
    EXPECT_TRUE(buffer->IsComplete());

    // A stream added again starts empty, and an empty stream leaves the data incomplete.
    buffer->SetStreamCount(2);
    EXPECT_EQ(buffer->GetVBChip(1), nullptr);
    EXPECT_EQ(buffer->GetVertexStride(1), 0u);
    EXPECT_FALSE(buffer->IsComplete());
    buffer->SetVertexStride(1, 16);
    NiVBChip* second = group->AllocateStream(buffer, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(buffer->IsComplete());

    buffer->SetStreamCount(4);
    EXPECT_EQ(buffer->GetVBChip(0), chips[0]);
    EXPECT_EQ(buffer->GetVBChip(1), second);
    EXPECT_EQ(buffer->GetVertexStride(1), 16u);
    EXPECT_EQ(buffer->GetVBChip(3), nullptr);
    EXPECT_FALSE(buffer->IsComplete());
    // Streams beyond the first two are held apart from them; completeness sees all four.
    buffer->SetVBChip(2, chips[0]);
    buffer->SetVBChip(3, second);
    EXPECT_TRUE(buffer->IsComplete());
    EXPECT_EQ(buffer->GetVBChip(3), second);
    buffer->SetVBChip(2, nullptr);
    buffer->SetVBChip(3, nullptr);
    delete buffer;
}

TEST_F(NiGeometryGroupTest, ReleasingChipsLowersTheHighWaterMarkAndDestroysAnEmptiedBlock)
{
    auto* group = static_cast<NiSharedGeometryGroup*>(m_pkManager->CreateGroup(0));
    NiGeometryBufferData* a = MakeBuffer(group, 10, 32);
    NiGeometryBufferData* b = MakeBuffer(group, 10, 32);
    NiGeometryBufferData* c = MakeBuffer(group, 10, 32);
    group->AllocateStream(a, 0);
    group->AllocateStream(b, 0);
    NiVBChip* top = group->AllocateStream(c, 0);
    NiVBSet* set = group->FindSet(0x112);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_kBlocks.size(), 1u);
    NiVBBlock* block = set->m_kBlocks[0];
    EXPECT_EQ(block->m_uiHighWaterMark, 960u);

    group->ReleaseStream(b, 0); // a lower chip: only the total grows
    EXPECT_EQ(block->m_uiHighWaterMark, 960u);
    EXPECT_EQ(block->m_uiTotalFree, 65536u - 640u);
    EXPECT_EQ(block->m_uiFreeAfterHighWaterMark, 65536u - 960u);
    group->ReleaseStream(c, 0); // the top chip: the space is reused
    EXPECT_EQ(block->m_uiHighWaterMark, 320u);
    (void)top;
    NiVBChip* again = group->AllocateStream(c, 0);
    EXPECT_EQ(again->m_uiOffset, 320u);

    const uint32_t vbRefs = block->m_pkVB->GetRefCount();
    EXPECT_EQ(vbRefs, 1u);
    delete a;
    delete c;
    EXPECT_TRUE(set->m_kBlocks.empty());
    EXPECT_TRUE(set->m_kFreeList.empty());
    delete b;
}

TEST_F(NiGeometryGroupTest, DynamicBufferSizesRoundUpToSixteenPlusSixteen)
{
    EXPECT_EQ(NiDynamicGeometryGroup::RoundBufferSize(1000), 1024u);
    EXPECT_EQ(NiDynamicGeometryGroup::RoundBufferSize(1024), 1024u);
    EXPECT_EQ(NiDynamicGeometryGroup::RoundBufferSize(1030), 1056u);
    NiGeometryGroup* group = m_spRenderer->GetDynamicGeometryGroup();
    Log().Clear();
    NiGeometryBufferData* small = MakeBuffer(group, 10, 100);
    ASSERT_NE(group->AllocateStream(small, 0), nullptr);
    NiGeometryBufferData* large = MakeBuffer(group, 30, 100);
    ASSERT_NE(group->AllocateStream(large, 0), nullptr);
    const auto created = Calls("CreateVertexBuffer");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_NE(created[0].find("2048, 0x208, 0x112, 0"), std::string::npos);
    EXPECT_NE(created[1].find("3024, 0x208, 0x112, 0"), std::string::npos);
    delete small;
    delete large;
}

TEST_F(NiGeometryGroupTest, DynamicBuffersDiscardFirstAndAfterAWrapAndAppendOtherwise)
{
    NiGeometryGroup* group = m_spRenderer->GetDynamicGeometryGroup();
    NiGeometryBufferData* buffer = MakeBuffer(group, 32, 32); // 1024 of 2048 bytes
    struct Step
    {
        uint32_t offset, flags;
    };
    const Step steps[] = {{0, d3d::LOCK_DISCARD},
                          {1024, d3d::LOCK_NOOVERWRITE},
                          {0, d3d::LOCK_DISCARD},
                          {1024, d3d::LOCK_NOOVERWRITE}};
    for (const Step& step : steps)
    {
        NiVBChip* chip = group->AllocateStream(buffer, 0);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->m_uiOffset, step.offset);
        EXPECT_EQ(chip->m_uiLockFlags, step.flags);
        EXPECT_EQ(buffer->GetBaseVertexIndex(), step.offset / 32);
    }
    delete buffer;
}

TEST_F(NiGeometryGroupTest, BufferDataAnswersWhatItsFormatWordHolds)
{
    GeometrySpec spec = FixtureTriangle();
    spec.normals.resize(9, NiPoint3(0, 0, 1));
    spec.nbtMethod = 0x1000;
    NiGeometryDataPtr data = MakeData(spec);
    ASSERT_TRUE(m_pkManager->AddObjectToGroup(m_spRenderer->GetStaticGeometryGroup(), data));
    const auto* buffer = static_cast<const NiGeometryBufferData*>(data->GetRendererData());
    EXPECT_EQ(buffer->GetVertexFormat(), 0x2E00000u);
    EXPECT_EQ(buffer->GetType(), NiGeometryBufferData::PRIMITIVE_TRIANGLELIST);
    const bool expected[16] = {false, false, false, true,  true,  true, true, false,
                               false, false, false, false, false, true, true, false};
    for (uint32_t p = 0; p < 16; ++p)
    {
        EXPECT_EQ(buffer->ContainsVertexData(p), expected[p]) << p;
    }
    EXPECT_FALSE(buffer->IsComplete());
    m_spRenderer->PurgeGeometryData(data);
}

TEST_F(NiGeometryGroupTest, HardwareSkinnedGeometryGetsBufferDataPerPartition)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    NiSkinInstancePtr skin = new NiSkinInstance;
    NiSkinPartitionPtr partitions = new NiSkinPartition;
    auto* parts = new NiSkinPartition::Partition[2];
    FillPartition(parts[0], {0, 1}, 1, {1, 1}, {0, 0});
    FillPartition(parts[1], {2}, 1, {1}, {0});
    parts[1].m_usStrips = 1;
    partitions->SetPartitions(2, parts);
    skin->SetSkinPartition(partitions);
    m_pkManager->SetHardwareSkinning(true);
    NiGeometryGroup* group = m_spRenderer->GetStaticGeometryGroup();
    ASSERT_TRUE(m_pkManager->AddObjectToGroup(group, data, skin));
    EXPECT_FALSE(m_pkManager->AddObjectToGroup(group, data, skin));
    ASSERT_NE(parts[0].m_pvRendererData, nullptr);
    EXPECT_EQ(static_cast<NiGeometryBufferData*>(parts[1].m_pvRendererData)->GetType(),
              NiGeometryBufferData::PRIMITIVE_TRIANGLESTRIP);
    EXPECT_EQ(data->GetRendererData(), nullptr);
    EXPECT_EQ(group->GetRefCount(), 2u);
    EXPECT_TRUE(m_pkManager->RemoveObjectFromGroup(skin));
    EXPECT_EQ(parts[0].m_pvRendererData, nullptr);
    EXPECT_EQ(parts[1].m_pvRendererData, nullptr);
    EXPECT_EQ(group->GetRefCount(), 0u);
}

TEST_F(NiGeometryGroupTest, ResetReleasesDynamicBuffersAndKeepsManagedOnes)
{
    NiGeometryDataPtr still = MakeData(FixtureTriangle());
    NiGeometryDataPtr moving = MakeData(FixtureTriangle());
    NiDX9VertexBufferManager* vb = m_spRenderer->GetVBManager();
    ASSERT_TRUE(m_pkManager->AddObjectToGroup(m_spRenderer->GetStaticGeometryGroup(), still));
    ASSERT_TRUE(m_pkManager->AddObjectToGroup(m_spRenderer->GetDynamicGeometryGroup(), moving));
    NiVBChip* stillChip = vb->PackVertices(still, nullptr, 0xFFF, nullptr, nullptr);
    ASSERT_NE(vb->PackVertices(moving, nullptr, 0xFFF, nullptr, nullptr), nullptr);
    ASSERT_NE(m_spRenderer->GetIBManager()->ResizeTempPointConnectivity(1), nullptr);
    const uint32_t liveBefore = Device().GetLiveDefaultPoolResources();
    ASSERT_GT(liveBefore, 0u);

    Log().Clear();
    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
    EXPECT_EQ(Calls("Reset").size(), 1u);
    EXPECT_EQ(m_spRenderer->GetIBManager()->GetPointBufferSize(), 12u);
    // The static chip's managed buffer survived and still holds its vertices.
    EXPECT_EQ(At<float>(ReadChip(stillChip, 44), 0), 1.0f);
    // The dynamic buffer is made again on the next pack.
    Log().Clear();
    NiVBChip* again = vb->PackVertices(moving, nullptr, 0xFFF, nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_uiLockFlags, d3d::LOCK_DISCARD);
    EXPECT_EQ(Calls("CreateVertexBuffer").size(), 1u);
    m_spRenderer->PurgeGeometryData(still);
    m_spRenderer->PurgeGeometryData(moving);
}
} // namespace
} // namespace dx9test
