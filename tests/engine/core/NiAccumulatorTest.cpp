// Accumulators and drawing a visible array: the pass protocol, passes without a renderer, the
// sorters' flags, cloning and their names in the class registry.
#include "engine/core/NiAlphaAccumulator.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiVisibleArray.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
using AccumulatorTest = EngineTest;
using niftest::NifBytes;

// Records the pass protocol without drawing.
class ProtocolAccumulator : public NiAccumulator
{
public:
    void StartAccumulating(const NiCamera* camera) override
    {
        m_calls.push_back("start");
        NiAccumulator::StartAccumulating(camera);
    }
    void FinishAccumulating() override
    {
        m_calls.push_back(HasCamera() ? "finish with camera" : "finish");
        NiAccumulator::FinishAccumulating();
    }
    void RegisterObjectArray(NiVisibleArray& visibleSet) override
    {
        m_calls.push_back("register " + std::to_string(visibleSet.GetCount()));
    }

    std::vector<std::string> m_calls;
};

TEST_F(AccumulatorTest, DrawingAnArrayRunsOnePassOfTheRenderersSorter)
{
    NiCameraPtr camera = new NiCamera;
    NiVisibleArray array(4, 4);
    EXPECT_EQ(NiDrawVisibleArray(camera, array), 0u);

    TestRenderer renderer;
    NiPointer<ProtocolAccumulator> sorter = new ProtocolAccumulator;
    renderer.SetSorter(sorter);
    EXPECT_EQ(NiDrawVisibleArray(nullptr, array), 0u);
    EXPECT_TRUE(sorter->m_calls.empty());
    EXPECT_EQ(NiDrawVisibleArray(camera, array), 0u);
    EXPECT_EQ(sorter->m_calls, (std::vector<std::string>{"start", "register 0", "finish with camera"}));
    EXPECT_FALSE(sorter->HasCamera());

    // The append half registers with the sorter without opening a pass.
    sorter->m_calls.clear();
    NiDrawVisibleArrayAppend(array);
    EXPECT_EQ(sorter->m_calls, (std::vector<std::string>{"register 0"}));
}

TEST_F(AccumulatorTest, ThePassHoldsTheSorterEvenWhenTheRendererDropsIt)
{
    TestRenderer renderer;
    // A sorter that removes itself from the renderer while it is registered.
    class SelfRemoving : public ProtocolAccumulator
    {
    public:
        void RegisterObjectArray(NiVisibleArray& visibleSet) override
        {
            ProtocolAccumulator::RegisterObjectArray(visibleSet);
            NiRenderer::GetRenderer()->SetSorter(nullptr);
        }
    };
    auto* sorter = new SelfRemoving;
    renderer.SetSorter(sorter);
    NiCameraPtr camera = new NiCamera;
    NiVisibleArray array(4, 4);
    NiDrawVisibleArray(camera, array);
    EXPECT_EQ(renderer.GetSorter(), nullptr);
}

TEST_F(AccumulatorTest, AnEmptyPassDrawsNothingAndAllocatesNoSortArrays)
{
    TestRenderer renderer;
    NiAlphaAccumulatorPtr sorter = new NiAlphaAccumulator;
    renderer.SetSorter(sorter);
    NiCameraPtr camera = new NiCamera;
    NiVisibleArray array(4, 4);
    EXPECT_EQ(NiDrawVisibleArray(camera, array), 0u);
    EXPECT_TRUE(renderer.GetDraws().empty());
    EXPECT_EQ(sorter->GetAllocatedSize(), 0);
    EXPECT_FALSE(sorter->HasCamera());
}

TEST_F(AccumulatorTest, FinishingWithoutARendererLeavesThePassOpen)
{
    NiCameraPtr camera = new NiCamera;
    NiAlphaAccumulatorPtr sorter = new NiAlphaAccumulator;
    sorter->StartAccumulating(camera);
    sorter->FinishAccumulating();
    EXPECT_TRUE(sorter->HasCamera());
    EXPECT_EQ(sorter->GetCamera(), camera);

    TestRenderer renderer;
    sorter->FinishAccumulating();
    EXPECT_FALSE(sorter->HasCamera());
}

TEST_F(AccumulatorTest, AlphaSorterFlagsDefaultAndCloneWithTheSorter)
{
    NiAlphaAccumulatorPtr sorter = new NiAlphaAccumulator;
    EXPECT_TRUE(sorter->GetObserveNoSortHint());
    EXPECT_FALSE(sorter->GetSortByClosestPoint());
    sorter->SetObserveNoSortHint(false);
    sorter->SetSortByClosestPoint(true);
    NiCloningProcess cloning;
    NiObjectPtr clone = sorter->CreateClone(cloning);
    auto* alpha = NiDynamicCast(NiAlphaAccumulator, clone);
    ASSERT_NE(alpha, nullptr);
    EXPECT_NE(alpha, sorter);
    EXPECT_FALSE(alpha->GetObserveNoSortHint());
    EXPECT_TRUE(alpha->GetSortByClosestPoint());

    NiBackToFrontAccumulatorPtr backToFront = new NiBackToFrontAccumulator;
    NiObjectPtr copy = backToFront->CreateClone(cloning);
    EXPECT_TRUE(NiIsExactKindOf(NiGetRTTI(NiBackToFrontAccumulator), copy));
}

// Distinct addresses for registered geometry; the sorter below never looks behind them.
struct GeometrySlots
{
    explicit GeometrySlots(size_t count) : storage(count) {}
    NiGeometry& operator[](size_t i) { return *reinterpret_cast<NiGeometry*>(&storage[i]); }
    struct alignas(16) Slot
    {
        uint64_t words[2] = {};
    };
    std::vector<Slot> storage;
};

// A back-to-front sorter whose depths come from a table, so that the sort itself can be checked.
class TableSorter : public NiBackToFrontAccumulator
{
public:
    std::map<const NiGeometry*, float> m_depths;
    std::vector<float> SortedDepths() const
    {
        return std::vector<float>(m_pfDepths, m_pfDepths + m_iNumItems);
    }
    std::vector<NiGeometry*> SortedItems() const
    {
        return std::vector<NiGeometry*>(m_ppkItems, m_ppkItems + m_iNumItems);
    }

protected:
    float GetDepth(NiGeometry& geometry, const NiPoint3&) const override { return m_depths.at(&geometry); }
};

TEST_F(AccumulatorTest, SortOrdersHeldGeometryByAscendingDepth)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> depth(-50, 50);
    for (size_t count : {1u, 2u, 3u, 7u, 64u, 301u})
    {
        GeometrySlots slots(count);
        NiVisibleArray array(4, 16);
        NiPointer<TableSorter> sorter = new TableSorter;
        for (size_t i = 0; i < count; ++i)
        {
            // Many equal depths: the partition must still end.
            sorter->m_depths[&slots[i]] = static_cast<float>(depth(random) / 4);
            array.Add(slots[i]);
        }
        NiCameraPtr camera = new NiCamera;
        sorter->StartAccumulating(camera);
        sorter->RegisterObjectArray(array);
        EXPECT_EQ(sorter->GetItemCount(), count);
        sorter->Sort();
        const std::vector<float> depths = sorter->SortedDepths();
        ASSERT_EQ(depths.size(), count);
        EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end())) << count;
        // Items moved with their depths.
        const std::vector<NiGeometry*> items = sorter->SortedItems();
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(sorter->m_depths.at(items[i]), depths[i]);
        }
        EXPECT_EQ(sorter->GetAllocatedSize(), static_cast<int32_t>(count));
    }
}

TEST_F(AccumulatorTest, ClusterAccumulatorsLoadAsAlphaAccumulators)
{
    for (const char* className : {"NiClusterAccumulator", "NiAlphaAccumulator"})
    {
        NifBytes b;
        b.Header(0x14030009, 1).U16(1).Text(className).U16(0).U32(0);
        b.U32(0).U32(0);
        b.U32(0);
        b.U32(1).U32(0);
        NiStream stream;
        const std::vector<uint8_t>& bytes = b.Get();
        ASSERT_TRUE(
            stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())))
            << className;
        ASSERT_EQ(stream.GetObjectCount(), 1u);
        auto* loaded = NiDynamicCast(NiAlphaAccumulator, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr) << className;
        EXPECT_TRUE(loaded->GetObserveNoSortHint());
    }
}
} // namespace
