// Small index buffers of the OpenGL device drawn as ranges of shared element buffers: each shape
// still draws its own indices (16- and 32-bit, from a start index), a buffer changed after it was
// drawn draws its new indices, a released buffer's range goes to a later buffer only after the
// scene that drew it, large and dynamic buffers keep buffer objects of their own, and shapes draw
// the same after a lost device's reset.
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlResources.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace d3d = plat::d3d9;
using qm::test::Image;

namespace
{

struct CellVertex
{
    float x, y, z, rhw;
    uint32_t color;
};
constexpr uint32_t kCellFvf = d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE;

// The 64 x 64 back buffer as a 4 x 4 grid of 16-pixel cells; quad k fills cell k in its own colour.
constexpr uint32_t kCells = 16;
// Never drawn on purpose: the indices in front of a shape's own point at it, so a draw that reads
// the wrong bytes shows there (or in another cell).
constexpr uint32_t kCanaryCell = 15;

uint32_t CellColor(uint32_t k)
{
    return 0xFF000000u | ((16 * k + 8) << 16) | ((255 - 16 * k) << 8) | 0x80u;
}

class GlElementBufferTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        ASSERT_TRUE(CreateDevice());
        ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(CellVertex) * 4 * kCells, 0, kCellFvf,
                                               d3d::POOL_MANAGED, &m_vertices),
                  d3d::kOk);
        void* data = nullptr;
        ASSERT_EQ(m_vertices->Lock(0, 0, &data, 0), d3d::kOk);
        auto* v = static_cast<CellVertex*>(data);
        for (uint32_t k = 0; k < kCells; ++k)
        {
            const float left = static_cast<float>(16 * (k % 4)) - 0.5f;
            const float top = static_cast<float>(16 * (k / 4)) - 0.5f;
            v[4 * k + 0] = {left, top, 0.5f, 1, CellColor(k)};
            v[4 * k + 1] = {left + 16, top, 0.5f, 1, CellColor(k)};
            v[4 * k + 2] = {left, top + 16, 0.5f, 1, CellColor(k)};
            v[4 * k + 3] = {left + 16, top + 16, 0.5f, 1, CellColor(k)};
        }
        m_vertices->Unlock();
        SetDrawStates();
    }

    void TearDown() override
    {
        if (m_device != nullptr)
        {
            m_device->SetIndices(nullptr);
            m_device->SetStreamSource(0, nullptr, 0, 0);
        }
        if (m_vertices != nullptr)
        {
            m_vertices->Release();
        }
        qm::test::GlDeviceFixture::TearDown();
    }

    void SetDrawStates()
    {
        m_device->SetRenderState(d3d::RS_CULLMODE, 1);
        m_device->SetRenderState(d3d::RS_ZENABLE, 0);
        m_device->SetTextureStageState(0, 1, 3);
        m_device->SetTextureStageState(0, 3, 0);
        m_device->SetFVF(kCellFvf);
        m_device->SetStreamSource(0, m_vertices, 0, sizeof(CellVertex));
    }

    // The six indices of cell `cell`'s quad after `lead` indices of the canary cell, and `tail`
    // zeros after them.
    static std::vector<uint32_t> ShapeIndices(uint32_t cell, uint32_t lead, uint32_t tail = 0)
    {
        std::vector<uint32_t> list;
        for (uint32_t i = 0; i < lead; ++i)
        {
            list.push_back(4 * kCanaryCell + i % 4);
        }
        for (const uint32_t corner : {0u, 1u, 2u, 1u, 3u, 2u})
        {
            list.push_back(4 * cell + corner);
        }
        list.resize(list.size() + tail, 0);
        return list;
    }

    static void WriteIndices(d3d::IndexBuffer* buffer, d3d::Format format, const std::vector<uint32_t>& list,
                             uint32_t first = 0)
    {
        const uint32_t size = format == d3d::FMT_INDEX32 ? 4 : 2;
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(first * size, static_cast<uint32_t>(list.size()) * size, &data, 0), d3d::kOk);
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (size == 4)
            {
                static_cast<uint32_t*>(data)[i] = list[i];
            }
            else
            {
                static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(list[i]);
            }
        }
        ASSERT_EQ(buffer->Unlock(), d3d::kOk);
    }

    // A buffer holding exactly these indices; null (with a failure) when it cannot be made.
    d3d::IndexBuffer* MakeIndices(d3d::Format format, const std::vector<uint32_t>& list,
                                  d3d::Pool pool = d3d::POOL_MANAGED, uint32_t usage = 0)
    {
        const uint32_t size = format == d3d::FMT_INDEX32 ? 4 : 2;
        d3d::IndexBuffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateIndexBuffer(static_cast<uint32_t>(list.size()) * size, usage, format, pool,
                                              &buffer),
                  d3d::kOk);
        if (buffer != nullptr)
        {
            WriteIndices(buffer, format, list);
        }
        return buffer;
    }

    void DrawShape(d3d::IndexBuffer* buffer, uint32_t startIndex)
    {
        m_device->SetIndices(buffer);
        EXPECT_EQ(m_device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, 0, 0, 4 * kCells, startIndex, 2),
                  d3d::kOk);
    }

    void BeginFrame()
    {
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    }

    Image EndFrame()
    {
        m_device->EndScene();
        return ReadBackBuffer();
    }

    // Every cell in `drawn` shows its colour, every other cell black.
    static void ExpectCells(const Image& frame, const std::set<uint32_t>& drawn, const std::string& what)
    {
        for (uint32_t k = 0; k < kCells; ++k)
        {
            const uint8_t* pixel = frame.At(16 * (k % 4) + 8, 16 * (k / 4) + 8);
            const uint32_t rgb =
                (static_cast<uint32_t>(pixel[0]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2];
            const uint32_t expected = drawn.count(k) != 0 ? CellColor(k) & 0xFFFFFFu : 0u;
            EXPECT_EQ(rgb, expected) << what << ": cell " << k;
        }
    }

    static const d3d::GlBufferData& DataOf(d3d::IndexBuffer* buffer)
    {
        return static_cast<d3d::GlIndexBuffer*>(buffer)->GetData();
    }

    d3d::VertexBuffer* m_vertices = nullptr;
};

TEST_F(GlElementBufferTest, ShapesOfManySmallIndexBuffersDrawTheirOwnIndices)
{
    struct Shape
    {
        uint32_t cell;
        d3d::Format format;
        uint32_t lead;
    };
    // Sizes of 12, 14, 24, 26 and 36 bytes and both formats, so that ranges of odd lengths follow
    // each other.
    const Shape shapes[] = {
        {0, d3d::FMT_INDEX16, 0}, {1, d3d::FMT_INDEX16, 1},  {2, d3d::FMT_INDEX32, 0},
        {3, d3d::FMT_INDEX16, 7}, {5, d3d::FMT_INDEX32, 3},  {6, d3d::FMT_INDEX16, 0},
        {9, d3d::FMT_INDEX32, 1}, {12, d3d::FMT_INDEX16, 6},
    };
    std::vector<d3d::IndexBuffer*> buffers;
    std::set<uint32_t> cells;
    for (const Shape& shape : shapes)
    {
        buffers.push_back(MakeIndices(shape.format, ShapeIndices(shape.cell, shape.lead)));
        ASSERT_NE(buffers.back(), nullptr);
        cells.insert(shape.cell);
    }
    BeginFrame();
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        DrawShape(buffers[i], shapes[i].lead);
    }
    ExpectCells(EndFrame(), cells, "first frame");

    // Drawn again in another order, the shapes need no element-buffer bind between them.
    const uint32_t bindsBefore = m_device->GetStats().elementBufferBinds;
    BeginFrame();
    for (size_t i = buffers.size(); i-- > 0;)
    {
        DrawShape(buffers[i], shapes[i].lead);
    }
    ExpectCells(EndFrame(), cells, "second frame");
    EXPECT_LE(m_device->GetStats().elementBufferBinds - bindsBefore, 1u);
    EXPECT_EQ(m_device->GetElementArenaCount(), 1u);
    std::set<uint32_t> offsets;
    for (d3d::IndexBuffer* buffer : buffers)
    {
        EXPECT_TRUE(DataOf(buffer).IsShared());
        EXPECT_EQ(DataOf(buffer).GetOffset() % 16, 0u);
        offsets.insert(DataOf(buffer).GetOffset());
        buffer->Release();
    }
    EXPECT_EQ(offsets.size(), buffers.size()) << "every buffer has a range of its own";
}

TEST_F(GlElementBufferTest, ABufferChangedAfterItWasDrawnDrawsItsNewIndices)
{
    d3d::IndexBuffer* other = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(4, 0));
    d3d::IndexBuffer* changing = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(1, 2));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(changing, nullptr);
    BeginFrame();
    DrawShape(other, 0);
    DrawShape(changing, 2);
    ExpectCells(EndFrame(), {1, 4}, "before the change");
    ASSERT_TRUE(DataOf(changing).IsShared());

    // Within one scene: the draw before the change keeps the old indices.
    BeginFrame();
    DrawShape(changing, 2);
    // A partial lock: only the quad's six indices, past the two in front.
    WriteIndices(changing, d3d::FMT_INDEX16, ShapeIndices(7, 0), 2);
    DrawShape(changing, 2);
    DrawShape(other, 0);
    ExpectCells(EndFrame(), {1, 4, 7}, "changed between two draws");

    BeginFrame();
    DrawShape(changing, 2);
    DrawShape(other, 0);
    ExpectCells(EndFrame(), {4, 7}, "after the change");

    // And again: the contents read back are what was written last, and drawn.
    WriteIndices(changing, d3d::FMT_INDEX16, ShapeIndices(10, 0), 2);
    void* data = nullptr;
    ASSERT_EQ(changing->Lock(0, 0, &data, d3d::LOCK_READONLY), d3d::kOk);
    const auto* read = static_cast<const uint16_t*>(data);
    const std::vector<uint32_t> expected = ShapeIndices(10, 2);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(read[i], expected[i]) << "index " << i;
    }
    changing->Unlock();
    BeginFrame();
    DrawShape(other, 0);
    DrawShape(changing, 2);
    ExpectCells(EndFrame(), {4, 10}, "after the second change");
    EXPECT_TRUE(DataOf(other).IsShared());
    EXPECT_FALSE(DataOf(changing).IsShared()) << "changed after its first upload";
    other->Release();
    changing->Release();
}

TEST_F(GlElementBufferTest, AReleasedBuffersRangeGoesToALaterBufferOnlyAfterTheSceneThatDrewIt)
{
    d3d::IndexBuffer* first = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(0, 0));
    ASSERT_NE(first, nullptr);
    BeginFrame();
    DrawShape(first, 0);
    const uint32_t released = DataOf(first).GetOffset();
    m_device->SetIndices(nullptr);
    first->Release();
    // Made and drawn in the scene that drew the released one: its range is still read.
    d3d::IndexBuffer* second = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(3, 0));
    ASSERT_NE(second, nullptr);
    DrawShape(second, 0);
    EXPECT_NE(DataOf(second).GetOffset(), released);
    ExpectCells(EndFrame(), {0, 3}, "the released buffer's scene");

    d3d::IndexBuffer* third = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(8, 0));
    ASSERT_NE(third, nullptr);
    BeginFrame();
    DrawShape(second, 0);
    DrawShape(third, 0);
    ExpectCells(EndFrame(), {3, 8}, "a later scene");
    EXPECT_EQ(DataOf(third).GetOffset(), released);
    EXPECT_EQ(m_device->GetElementArenaCount(), 1u);
    second->Release();
    third->Release();
}

TEST_F(GlElementBufferTest, RangesFillMoreThanOneSharedBuffer)
{
    // The largest shared range: 2 048 indices of 16 bits, the quad's six first.
    constexpr uint32_t kLargest = d3d::GlElementArenas::kMaxRangeBytes / 2;
    const uint32_t perArena = d3d::GlElementArenas::kArenaBytes / d3d::GlElementArenas::kMaxRangeBytes;
    std::vector<d3d::IndexBuffer*> buffers;
    for (uint32_t i = 0; i < perArena + 2; ++i)
    {
        buffers.push_back(MakeIndices(d3d::FMT_INDEX16, ShapeIndices(i % 14, 0, kLargest - 6)));
        ASSERT_NE(buffers.back(), nullptr);
    }
    // One too large to share, of 32-bit indices.
    d3d::IndexBuffer* large = MakeIndices(d3d::FMT_INDEX32, ShapeIndices(14, 2, kLargest));
    ASSERT_NE(large, nullptr);
    BeginFrame();
    for (d3d::IndexBuffer* buffer : buffers)
    {
        DrawShape(buffer, 0);
    }
    DrawShape(large, 2);
    std::set<uint32_t> cells;
    for (uint32_t k = 0; k < 15; ++k)
    {
        cells.insert(k);
    }
    ExpectCells(EndFrame(), cells, "all");
    EXPECT_EQ(m_device->GetElementArenaCount(), 2u);
    EXPECT_FALSE(DataOf(large).IsShared());
    EXPECT_TRUE(DataOf(buffers.back()).IsShared());

    // The last shapes alone, from the second shared buffer, then one from the first.
    BeginFrame();
    DrawShape(buffers[perArena + 1], 0);
    DrawShape(buffers[perArena], 0);
    DrawShape(buffers[2], 0);
    ExpectCells(EndFrame(), {(perArena + 1) % 14, perArena % 14, 2}, "second shared buffer");
    for (d3d::IndexBuffer* buffer : buffers)
    {
        buffer->Release();
    }
    large->Release();
}

TEST_F(GlElementBufferTest, DynamicIndexBuffersKeepBufferObjectsOfTheirOwn)
{
    d3d::IndexBuffer* dynamic = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(6, 0), d3d::POOL_DEFAULT,
                                            d3d::USAGE_DYNAMIC | d3d::USAGE_WRITEONLY);
    d3d::IndexBuffer* shared = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(9, 0));
    ASSERT_NE(dynamic, nullptr);
    ASSERT_NE(shared, nullptr);
    BeginFrame();
    DrawShape(dynamic, 0);
    DrawShape(shared, 0);
    ExpectCells(EndFrame(), {6, 9}, "dynamic and shared");
    EXPECT_FALSE(DataOf(dynamic).IsShared());
    EXPECT_EQ(DataOf(dynamic).GetOffset(), 0u);
    EXPECT_TRUE(DataOf(shared).IsShared());
    m_device->SetIndices(nullptr);
    dynamic->Release();
    shared->Release();
}

TEST_F(GlElementBufferTest, ShapesDrawTheSameAfterALostDevicesReset)
{
    d3d::IndexBuffer* managed = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(5, 0));
    d3d::IndexBuffer* wide = MakeIndices(d3d::FMT_INDEX32, ShapeIndices(10, 1));
    d3d::IndexBuffer* defaultPool = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(0, 0), d3d::POOL_DEFAULT);
    ASSERT_NE(managed, nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(defaultPool, nullptr);
    BeginFrame();
    DrawShape(managed, 0);
    DrawShape(wide, 1);
    DrawShape(defaultPool, 0);
    ExpectCells(EndFrame(), {0, 5, 10}, "before the reset");
    EXPECT_TRUE(DataOf(defaultPool).IsShared());

    m_device->SetLostForTest(true);
    ASSERT_EQ(m_device->TestCooperativeLevel(), d3d::kErrorDeviceLost);
    m_device->SetLostForTest(false);
    d3d::PresentParameters parameters = m_parameters;
    EXPECT_EQ(m_device->Reset(parameters), d3d::kErrorInvalidCall) << "a default-pool buffer lives";
    m_device->SetIndices(nullptr);
    defaultPool->Release();
    ASSERT_EQ(m_device->Reset(parameters), d3d::kOk);
    SetDrawStates();
    // Made after the reset, in the pool that needed releasing.
    d3d::IndexBuffer* remade = MakeIndices(d3d::FMT_INDEX16, ShapeIndices(3, 0), d3d::POOL_DEFAULT);
    ASSERT_NE(remade, nullptr);
    BeginFrame();
    DrawShape(managed, 0);
    DrawShape(remade, 0);
    DrawShape(wide, 1);
    ExpectCells(EndFrame(), {3, 5, 10}, "after the reset");
    EXPECT_EQ(m_device->GetElementArenaCount(), 1u);
    m_device->SetIndices(nullptr);
    remade->Release();
    managed->Release();
    wide->Release();
}

} // namespace
