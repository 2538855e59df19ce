// Vertex and index buffer managers over the recording device: fixed-function layouts, byte-exact
// packing, skin weights, screen vertices, the shadow-buffer lock, point and line connectivity.
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "tests/engine/dx9/resources/DX9ResourceTestScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace dx9test
{
namespace
{
class NiDX9BufferManagerTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
        m_pkVB = m_spRenderer->GetVBManager();
        m_pkIB = m_spRenderer->GetIBManager();
        ASSERT_NE(m_pkVB, nullptr);
        ASSERT_NE(m_pkIB, nullptr);
    }

    // A managed buffer of the layout, `size` bytes, each 0xAB, as the chip of a repack; the caller
    // releases it.
    d3d::VertexBuffer* MakePresetChip(NiVBChip& chip, uint32_t size, uint32_t fvf = 0x252)
    {
        d3d::VertexBuffer* vb = nullptr;
        EXPECT_TRUE(d3d::Succeeded(m_spRenderer->GetD3DDevice()->CreateVertexBuffer(
            size, d3d::USAGE_WRITEONLY, fvf, d3d::POOL_MANAGED, &vb)));
        chip.m_pkVB = vb;
        chip.m_uiSize = size;
        void* preset = nullptr;
        if (vb != nullptr && d3d::Succeeded(vb->Lock(0, 0, &preset, 0)))
        {
            std::memset(preset, 0xAB, size);
            vb->Unlock();
        }
        return vb;
    }

    NiDX9VertexBufferManager* m_pkVB = nullptr;
    NiDX9IndexBufferManager* m_pkIB = nullptr;
};

TEST_F(NiDX9BufferManagerTest, ColourPacksToArgbWithTiesToEvenAndHeldToAByte)
{
    EXPECT_EQ(NiDX9VertexBufferManager::PackColor(NiColorA(1.0f, 0.5f, 0.0f, 1.0f)), 0xFFFF8000u);
    EXPECT_EQ(NiDX9VertexBufferManager::PackColor(NiColorA(0.0f, 0.0f, 1.0f, 0.0f)), 0x000000FFu);
    // Out-of-range channels do not spill into their neighbours.
    EXPECT_EQ(NiDX9VertexBufferManager::PackColor(NiColorA(2.0f, -1.0f, 0.0f, 0.5f)), 0x80FF0000u);
}

// One channel the plain way: scaled, held to 0..255 (NaN to 0), rounded to nearest with ties to
// even.
uint32_t ExpectedChannel(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    if (scaled >= 255.0f)
    {
        return 255;
    }
    return static_cast<uint32_t>(std::nearbyint(scaled));
}

uint32_t ExpectedArgb(const NiColorA& c)
{
    return ExpectedChannel(c.a) << 24 | ExpectedChannel(c.r) << 16 | ExpectedChannel(c.g) << 8 |
           ExpectedChannel(c.b);
}

TEST_F(NiDX9BufferManagerTest, ColourChannelEdgeValuesPackAlikeOneByOneAndInBulk)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {
        -0.0f,  -1e-30f, -0.001f, -0.5f / 255.0f,  -1.0f,           -1e30f, -inf,  nan, -nan,
        1e-40f, 1.0f,    1.001f,  254.5f / 255.0f, 255.5f / 255.0f, 2.0f,   1e30f, inf};
    // Every half step: the ties between two bytes, and the bytes themselves.
    for (uint32_t k = 0; k <= 510; ++k)
    {
        values.push_back(static_cast<float>(k) * 0.5f / 255.0f);
    }
    // Each value in every channel, the others at neighbours in the table, so a channel that
    // spills or lands in the wrong byte shows.
    std::vector<NiColorA> colors;
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i)
    {
        colors.emplace_back(values[i], values[(i + 5) % n], values[(i + 11) % n], values[(i + 17) % n]);
    }
    for (const NiColorA& c : colors)
    {
        EXPECT_EQ(NiDX9VertexBufferManager::PackColor(c), ExpectedArgb(c))
            << c.r << " " << c.g << " " << c.b << " " << c.a;
    }

    // The same colours through the bulk packer of a whole layout and through the general one.
    GeometrySpec spec;
    for (size_t i = 0; i < n; ++i)
    {
        const auto f = static_cast<float>(i);
        spec.positions.emplace_back(f, f, f);
        spec.normals.emplace_back(0.0f, 0.0f, 1.0f);
        spec.textures.emplace_back(f, -f);
    }
    spec.colors = colors;
    spec.sets = 1;
    NiGeometryDataPtr data = MakeData(spec);
    const auto format = m_pkVB->GetVertexFormat(data, nullptr);
    for (const uint16_t mask : {uint16_t{0xFFF}, uint16_t{NiGeometryData::COLOR_MASK}})
    {
        SCOPED_TRACE(mask);
        std::vector<uint8_t> out(n * format.m_uiStride, 0);
        m_pkVB->PackVertices(data, nullptr, mask, nullptr, out.data());
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(At<uint32_t>(out, i * format.m_uiStride + format.m_uiColorOffset),
                      ExpectedArgb(colors[i]))
                << i;
        }
    }
}

TEST_F(NiDX9BufferManagerTest, VertexFormatLayoutsAndOffsets)
{
    struct Case
    {
        bool normals;
        bool colors;
        uint16_t sets;
        uint16_t bones; // 0xFFFF: no partition
        uint32_t fvf, stride, weight, normal, color, texture;
    };
    const Case cases[] = {
        {false, false, 0, 0xFFFF, 0x102, 20, 0, 0, 0, 12}, {true, true, 2, 0xFFFF, 0x252, 44, 0, 12, 24, 28},
        {true, false, 1, 0xFFFF, 0x112, 32, 0, 12, 0, 24}, {true, true, 1, 3, 0x15A, 48, 12, 24, 36, 40},
        {false, false, 1, 0, 0x102, 20, 0, 0, 0, 12},
    };
    for (const Case& c : cases)
    {
        GeometrySpec spec = FixtureTriangle();
        if (!c.normals)
        {
            spec.normals.clear();
        }
        if (!c.colors)
        {
            spec.colors.clear();
        }
        spec.sets = c.sets;
        spec.textures.resize(3 * c.sets);
        NiGeometryDataPtr data = MakeData(spec);
        NiSkinPartition::Partition partition;
        partition.m_usBonesPerVertex = c.bones == 0xFFFF ? 0 : c.bones;
        const auto format = m_pkVB->GetVertexFormat(data, c.bones == 0xFFFF ? nullptr : &partition);
        SCOPED_TRACE(c.fvf);
        EXPECT_EQ(format.m_uiFVF, c.fvf);
        EXPECT_EQ(format.m_uiStride, c.stride);
        EXPECT_EQ(format.m_uiWeightOffset, c.weight);
        if (c.normals)
        {
            EXPECT_EQ(format.m_uiNormalOffset, c.normal);
        }
        if (c.colors)
        {
            EXPECT_EQ(format.m_uiColorOffset, c.color);
        }
        EXPECT_EQ(format.m_uiTextureOffset, c.texture);
    }
}

TEST_F(NiDX9BufferManagerTest, PackVerticesWritesTheFixtureByteExactIntoAChipOfTheStaticGroup)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    ASSERT_TRUE(m_spRenderer->GetGeometryGroupManager()->AddObjectToGroup(
        m_spRenderer->GetStaticGeometryGroup(), data));
    NiVBChip* chip = m_pkVB->PackVertices(data, nullptr, 0xFFF, nullptr, nullptr);
    ASSERT_NE(chip, nullptr);
    auto* buffer = static_cast<NiGeometryBufferData*>(data->GetRendererData());
    EXPECT_EQ(buffer->GetFVF(), 0x252u);
    EXPECT_EQ(buffer->GetVertexStride(0), 44u);
    EXPECT_EQ(buffer->GetVBChip(0), chip);

    const std::vector<uint8_t> bytes = ReadChip(chip, 3 * 44);
    ASSERT_EQ(bytes.size(), 3u * 44);
    const GeometrySpec spec = FixtureTriangle();
    for (uint32_t i = 0; i < 3; ++i)
    {
        const size_t v = i * 44;
        EXPECT_EQ(At<float>(bytes, v + 0), spec.positions[i].x);
        EXPECT_EQ(At<float>(bytes, v + 8), spec.positions[i].z);
        EXPECT_EQ(At<float>(bytes, v + 12), spec.normals[i].x);
        EXPECT_EQ(At<float>(bytes, v + 20), spec.normals[i].z);
        EXPECT_EQ(At<uint32_t>(bytes, v + 24), 0xFFFF8000u);
        EXPECT_EQ(At<float>(bytes, v + 28), spec.textures[i].x);
        EXPECT_EQ(At<float>(bytes, v + 32), spec.textures[i].y);
        EXPECT_EQ(At<float>(bytes, v + 36), spec.textures[3 + i].x);
        EXPECT_EQ(At<float>(bytes, v + 40), spec.textures[3 + i].y);
    }
    // Static data keeps its chip.
    EXPECT_EQ(m_pkVB->PackVertices(data, nullptr, 0x1, chip, nullptr), chip);
    m_spRenderer->PurgeGeometryData(data);
    EXPECT_EQ(data->GetRendererData(), nullptr);
}

TEST_F(NiDX9BufferManagerTest, RepackingKeepsWhatItDoesNotWrite)
{
    // A chip 16 bytes longer than the geometry, its bytes preset.
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    const uint32_t bytes = 3 * 44;
    NiVBChip chip;
    d3d::VertexBuffer* vb = MakePresetChip(chip, bytes + 16);
    ASSERT_NE(vb, nullptr);

    // Every element written: the bytes past the geometry stay.
    ASSERT_EQ(m_pkVB->PackVertices(data, nullptr, 0xFFF, &chip, nullptr), &chip);
    std::vector<uint8_t> out = ReadChip(&chip, bytes + 16);
    EXPECT_EQ(At<uint32_t>(out, 24), 0xFFFF8000u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + bytes, out.end()), std::vector<uint8_t>(16, 0xAB));

    // Positions only: the new positions, and the colour and the rest as they were.
    data->GetVertices()[0] = NiPoint3(-1, -2, -3);
    data->GetColors()[0] = NiColorA(0, 0, 1, 1);
    ASSERT_EQ(m_pkVB->PackVertices(data, nullptr, NiGeometryData::VERTEX_MASK, &chip, nullptr), &chip);
    out = ReadChip(&chip, bytes + 16);
    EXPECT_EQ(At<float>(out, 0), -1.0f);
    EXPECT_EQ(At<uint32_t>(out, 24), 0xFFFF8000u);
    EXPECT_EQ(At<float>(out, 36), 1.1f);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + bytes, out.end()), std::vector<uint8_t>(16, 0xAB));
    vb->Release();
}

TEST_F(NiDX9BufferManagerTest, ALargeGeometryReachesItsChipWholeAndLeavesTheRestAsItWas)
{
    // Enough vertices, and an odd count, that packing works through the range in several pieces.
    constexpr uint32_t kCount = 1001;
    GeometrySpec spec;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        const auto f = static_cast<float>(i);
        spec.positions.emplace_back(f, f + 0.25f, -f);
        spec.normals.emplace_back(0.0f, f, 1.0f);
        spec.colors.emplace_back(f / kCount, 0.5f, 1.0f - f / kCount, 1.0f);
    }
    for (uint32_t i = 0; i < 2 * kCount; ++i)
    {
        spec.textures.emplace_back(static_cast<float>(i), 0.5f);
    }
    spec.sets = 2;
    NiGeometryDataPtr data = MakeData(spec);
    const uint32_t bytes = kCount * 44;
    std::vector<uint8_t> expected(bytes);
    m_pkVB->PackVertices(data, nullptr, 0xFFF, nullptr, expected.data());

    NiVBChip chip;
    d3d::VertexBuffer* vb = MakePresetChip(chip, bytes + 16);
    ASSERT_NE(vb, nullptr);

    ASSERT_EQ(m_pkVB->PackVertices(data, nullptr, 0xFFF, &chip, nullptr), &chip);
    const std::vector<uint8_t> out = ReadChip(&chip, bytes + 16);
    ASSERT_EQ(out.size(), size_t{bytes} + 16);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + bytes, out.end()), std::vector<uint8_t>(16, 0xAB));
    vb->Release();
}

// Every common layout over `count` vertices, each element of each vertex byte for byte, colours
// out of range and NaN among them, nothing written past the last vertex.
void ExpectCommonLayoutsPackByteExact(NiDX9VertexBufferManager* manager, uint32_t count)
{
    const float nan = std::nanf("");
    for (const bool normals : {false, true})
    {
        for (const bool colors : {false, true})
        {
            for (const uint16_t sets : {uint16_t{1}, uint16_t{2}})
            {
                SCOPED_TRACE(testing::Message()
                             << "normals " << normals << " colours " << colors << " sets " << sets);
                GeometrySpec spec;
                for (uint32_t i = 0; i < count; ++i)
                {
                    const auto f = static_cast<float>(i);
                    spec.positions.emplace_back(f, f + 0.25f, f + 0.5f);
                    if (normals)
                    {
                        spec.normals.emplace_back(-f, -f - 0.25f, -f - 0.5f);
                    }
                    if (colors)
                    {
                        spec.colors.emplace_back(f / 10.0f, i % 3 == 0 ? 1.5f : 0.5f,
                                                 i % 4 == 1 ? -0.25f : 0.125f,
                                                 i == 6 ? nan : 1.0f - f / 20.0f);
                    }
                }
                for (uint32_t set = 0; set < sets; ++set)
                {
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        spec.textures.emplace_back(static_cast<float>(set * 100 + i),
                                                   static_cast<float>(set * 100 + i) + 0.5f);
                    }
                }
                spec.sets = sets;
                NiGeometryDataPtr data = MakeData(spec);
                const auto format = manager->GetVertexFormat(data, nullptr);
                const uint32_t stride = format.m_uiStride;
                ASSERT_EQ(stride, 12u + (normals ? 12u : 0u) + (colors ? 4u : 0u) + 8u * sets);
                std::vector<uint8_t> out(count * stride + 16, 0xCD);
                manager->PackVertices(data, nullptr, 0xFFF, nullptr, out.data());
                for (uint32_t i = 0; i < count; ++i)
                {
                    const size_t v = size_t{i} * stride;
                    EXPECT_EQ(std::memcmp(&out[v], &spec.positions[i], 12), 0) << i;
                    if (normals)
                    {
                        EXPECT_EQ(std::memcmp(&out[v + format.m_uiNormalOffset], &spec.normals[i], 12), 0)
                            << i;
                    }
                    if (colors)
                    {
                        EXPECT_EQ(At<uint32_t>(out, v + format.m_uiColorOffset),
                                  NiDX9VertexBufferManager::PackColor(spec.colors[i]))
                            << i;
                    }
                    for (uint32_t set = 0; set < sets; ++set)
                    {
                        EXPECT_EQ(std::memcmp(&out[v + format.m_uiTextureOffset + 8 * set],
                                              &spec.textures[set * count + i], 8),
                                  0)
                            << i << " set " << set;
                    }
                }
                EXPECT_EQ(std::vector<uint8_t>(out.end() - 16, out.end()), std::vector<uint8_t>(16, 0xCD));
            }
        }
    }
}

// Eleven vertices: two steps of four and three left over.
TEST_F(NiDX9BufferManagerTest, CommonLayoutsPackEveryVertexByteExact)
{
    ExpectCommonLayoutsPackByteExact(m_pkVB, 11);
}

// Fifty-three vertices: three steps of sixteen where the processor has 512-bit vectors, and five
// left over for the four-vertex steps and the last vertex alone.
TEST_F(NiDX9BufferManagerTest, CommonLayoutsPackEveryVertexByteExactInSixteenVertexSteps)
{
    ExpectCommonLayoutsPackByteExact(m_pkVB, 53);
}

// `count` vertices whose elements all differ from one vertex to the next.
GeometrySpec VariedGeometry(uint32_t count, bool normals, bool colors, uint16_t sets)
{
    GeometrySpec spec;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto f = static_cast<float>(i);
        spec.positions.emplace_back(f, f + 0.25f, -f);
        if (normals)
        {
            spec.normals.emplace_back(-f, 1.0f, f + 0.75f);
        }
        if (colors)
        {
            spec.colors.emplace_back(static_cast<float>(i % 256) / 255.0f, 0.5f,
                                     static_cast<float>(i % 7) / 6.0f, 1.0f);
        }
    }
    for (uint32_t set = 0; set < sets; ++set)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            spec.textures.emplace_back(static_cast<float>(set * 100000 + i), 0.5f - static_cast<float>(set));
        }
    }
    spec.sets = sets;
    return spec;
}

// `before` with the masked elements of every vertex written one by one: what packing must leave.
std::vector<uint8_t> PackOneByOne(const GeometrySpec& spec,
                                  const NiDX9VertexBufferManager::VertexFormat& format, uint16_t mask,
                                  std::vector<uint8_t> before)
{
    const size_t count = spec.positions.size();
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* vertex = before.data() + i * format.m_uiStride;
        if ((mask & NiGeometryData::VERTEX_MASK) != 0)
        {
            std::memcpy(vertex + format.m_uiPositionOffset, &spec.positions[i], 12);
        }
        if (!spec.normals.empty() && (mask & NiGeometryData::NORMAL_MASK) != 0)
        {
            std::memcpy(vertex + format.m_uiNormalOffset, &spec.normals[i], 12);
        }
        if (!spec.colors.empty() && (mask & NiGeometryData::COLOR_MASK) != 0)
        {
            const uint32_t packed = NiDX9VertexBufferManager::PackColor(spec.colors[i]);
            std::memcpy(vertex + format.m_uiColorOffset, &packed, 4);
        }
        for (uint32_t set = 0; (mask & NiGeometryData::TEXTURE_MASK) != 0 && set < format.m_uiTextureSets;
             ++set)
        {
            std::memcpy(vertex + format.m_uiTextureOffset + 8 * set, &spec.textures[set * count + i], 8);
        }
    }
    return before;
}

// Stands in for a device buffer whose Lock or Unlock fails on request.
class FailingVertexBuffer : public d3d::VertexBuffer
{
public:
    explicit FailingVertexBuffer(d3d::VertexBuffer* inner) : m_pkInner(inner) { m_pkInner->AddRef(); }
    d3d::Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        return m_bFailLock ? d3d::kErrorInvalidCall : m_pkInner->Lock(offset, size, data, flags);
    }
    d3d::Result Unlock() override
    {
        const d3d::Result result = m_pkInner->Unlock();
        return m_bFailUnlock ? d3d::kErrorInvalidCall : result;
    }
    d3d::Result GetDesc(d3d::BufferDesc& desc) const override { return m_pkInner->GetDesc(desc); }

    bool m_bFailLock = false;
    bool m_bFailUnlock = false;

private:
    ~FailingVertexBuffer() override { m_pkInner->Release(); }
    d3d::VertexBuffer* m_pkInner;
};

using NiDX9PackingPieceTest = NiDX9BufferManagerTest;

// Packing through the lock goes piece by piece; whatever the count, the chip ends as a pack of one
// vertex after the other leaves it, 16 bytes past the vertices included, for the whole-vertex
// layouts and for masks that leave elements as they were (the general loop).
TEST_F(NiDX9PackingPieceTest, PackingThroughTheLockMatchesAOneByOnePackAroundThePieceEnds)
{
    constexpr uint16_t kMasks[] = {
        0xFFF, NiGeometryData::VERTEX_MASK | NiGeometryData::COLOR_MASK | NiGeometryData::TEXTURE_MASK,
        NiGeometryData::NORMAL_MASK | NiGeometryData::COLOR_MASK};
    for (const bool normals : {false, true})
    {
        for (const bool colors : {false, true})
        {
            for (const uint16_t sets : {uint16_t{1}, uint16_t{2}})
            {
                const uint32_t stride = 12 + (normals ? 12 : 0) + (colors ? 4 : 0) + 8 * sets;
                const uint32_t piece = NiDX9VertexBufferManager::GetPackingPiece(stride);
                ASSERT_GE(piece, 16u);
                for (const uint32_t count : {1u, piece - 1, piece, piece + 1, 3 * piece + 5})
                {
                    const GeometrySpec spec = VariedGeometry(count, normals, colors, sets);
                    NiGeometryDataPtr data = MakeData(spec);
                    const auto format = m_pkVB->GetVertexFormat(data, nullptr);
                    ASSERT_EQ(format.m_uiStride, stride);
                    const uint32_t bytes = count * stride + 16;
                    for (const uint16_t mask : kMasks)
                    {
                        SCOPED_TRACE(testing::Message()
                                     << "normals " << normals << " colours " << colors << " sets " << sets
                                     << " count " << count << " mask " << mask);
                        NiVBChip chip;
                        d3d::VertexBuffer* vb = MakePresetChip(chip, bytes, format.m_uiFVF);
                        ASSERT_NE(vb, nullptr);
                        ASSERT_EQ(m_pkVB->PackVertices(data, nullptr, mask, &chip, nullptr), &chip);
                        const std::vector<uint8_t> expected =
                            PackOneByOne(spec, format, mask, std::vector<uint8_t>(bytes, 0xAB));
                        const std::vector<uint8_t> out = ReadChip(&chip, bytes);
                        ASSERT_EQ(out.size(), expected.size());
                        const auto mismatch = std::mismatch(out.begin(), out.end(), expected.begin());
                        EXPECT_TRUE(mismatch.first == out.end())
                            << "first differing byte " << (mismatch.first - out.begin()) << " (vertex "
                            << (mismatch.first - out.begin()) / stride << ")";
                        vb->Release();
                    }
                }
            }
        }
    }
}

TEST_F(NiDX9PackingPieceTest, AGeometryWithoutVerticesLeavesTheChipUntouched)
{
    NiGeometryDataPtr data = MakeData(VariedGeometry(0, true, true, 2));
    NiVBChip chip;
    d3d::VertexBuffer* vb = MakePresetChip(chip, 64);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(m_pkVB->PackVertices(data, nullptr, 0xFFF, &chip, nullptr), &chip);
    EXPECT_EQ(ReadChip(&chip, 64), std::vector<uint8_t>(64, 0xAB));
    vb->Release();
}

// Packing while another range is locked on this thread is refused before anything is written; the
// held range reaches its buffer whole at its own unlock.
TEST_F(NiDX9PackingPieceTest, PackingInsideAHeldLockIsRefusedAndBothBuffersKeepTheirBytes)
{
    const GeometrySpec spec = VariedGeometry(1000, true, true, 2);
    NiGeometryDataPtr data = MakeData(spec);
    NiVBChip held;
    d3d::VertexBuffer* heldVB = MakePresetChip(held, 256);
    NiVBChip chip;
    d3d::VertexBuffer* vb = MakePresetChip(chip, 1000 * 44);
    ASSERT_NE(heldVB, nullptr);
    ASSERT_NE(vb, nullptr);

    auto* first = static_cast<uint8_t*>(m_pkVB->LockBuffer(heldVB, 0, 256, d3d::LOCK_DISCARD));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, 256);
    EXPECT_EQ(m_pkVB->PackVertices(data, nullptr, 0xFFF, &chip, nullptr), nullptr);
    ASSERT_TRUE(m_pkVB->UnlockBuffer(heldVB));
    EXPECT_EQ(ReadChip(&held, 256), std::vector<uint8_t>(256, 0x5A));
    EXPECT_EQ(ReadChip(&chip, 1000 * 44), std::vector<uint8_t>(1000 * 44, 0xAB));

    // Once the lock is gone the same pack goes through.
    ASSERT_EQ(m_pkVB->PackVertices(data, nullptr, 0xFFF, &chip, nullptr), &chip);
    const auto format = m_pkVB->GetVertexFormat(data, nullptr);
    EXPECT_EQ(ReadChip(&chip, 1000 * 44),
              PackOneByOne(spec, format, 0xFFF, std::vector<uint8_t>(1000 * 44, 0xAB)));
    heldVB->Release();
    vb->Release();
}

// A failed Lock packs nothing; a failed Unlock reports failure. Neither leaves the manager with part
// of a range counted as copied: the next pack and a plain lock of the whole range come out whole.
TEST_F(NiDX9PackingPieceTest, FailedLocksAndUnlocksLeaveTheNextPacksWhole)
{
    const GeometrySpec spec = VariedGeometry(1500, true, true, 2);
    NiGeometryDataPtr data = MakeData(spec);
    const auto format = m_pkVB->GetVertexFormat(data, nullptr);
    const uint32_t bytes = 1500 * 44;
    NiVBChip chip;
    d3d::VertexBuffer* vb = MakePresetChip(chip, bytes);
    ASSERT_NE(vb, nullptr);
    auto* failing = new FailingVertexBuffer(vb);
    NiVBChip failingChip = chip;
    failingChip.m_pkVB = failing;

    failing->m_bFailLock = true;
    EXPECT_EQ(m_pkVB->PackVertices(data, nullptr, 0xFFF, &failingChip, nullptr), nullptr);
    EXPECT_EQ(ReadChip(&chip, bytes), std::vector<uint8_t>(bytes, 0xAB));

    failing->m_bFailLock = false;
    failing->m_bFailUnlock = true;
    EXPECT_EQ(m_pkVB->PackVertices(data, nullptr, 0xFFF, &failingChip, nullptr), nullptr);

    // Another geometry into the same bytes, then a plain lock writing the whole range.
    GeometrySpec otherSpec = VariedGeometry(1500, true, true, 2);
    for (NiPoint3& position : otherSpec.positions)
    {
        position = NiPoint3(-position.z, 5.0f, position.x * 2.0f);
    }
    NiGeometryDataPtr otherData = MakeData(otherSpec);
    ASSERT_EQ(m_pkVB->PackVertices(otherData, nullptr, NiGeometryData::VERTEX_MASK, &chip, nullptr), &chip);
    EXPECT_EQ(ReadChip(&chip, bytes),
              PackOneByOne(otherSpec, format, NiGeometryData::VERTEX_MASK,
                           PackOneByOne(spec, format, 0xFFF, std::vector<uint8_t>(bytes, 0xAB))));
    auto* whole = static_cast<uint8_t*>(m_pkVB->LockBuffer(vb, 0, bytes, d3d::LOCK_DISCARD));
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0x3C, bytes);
    ASSERT_TRUE(m_pkVB->UnlockBuffer(vb));
    EXPECT_EQ(ReadChip(&chip, bytes), std::vector<uint8_t>(bytes, 0x3C));
    failing->Release();
    vb->Release();
}

TEST_F(NiDX9BufferManagerTest, TextureSetsBeyondTheStageCountAreNotPacked)
{
    NiDX9VertexBufferManagerPtr oneStage = new NiDX9VertexBufferManager(m_spRenderer->GetD3DDevice(), 1);
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    const auto format = oneStage->GetVertexFormat(data, nullptr);
    EXPECT_EQ(format.m_uiFVF, 0x152u);
    EXPECT_EQ(format.m_uiStride, 36u);
    std::vector<uint8_t> out(3 * 36 + 8, 0xCD);
    ASSERT_EQ(oneStage->PackVertices(data, nullptr, 0xFFF, nullptr, out.data()), nullptr);
    EXPECT_EQ(At<float>(out, 36 + 28), 0.3f);
    EXPECT_EQ(out[3 * 36], 0xCD); // nothing after the last vertex
}

TEST_F(NiDX9BufferManagerTest, SkinnedVerticesCarryThreeWeightSlotsForOneToFourBones)
{
    struct Case
    {
        uint16_t bones;
        float slots[3];
    };
    const Case cases[] = {
        {1, {1.0f, 0.0f, 0.0f}},
        {2, {0.25f, 0.0f, 0.0f}},
        {3, {0.25f, 0.25f, 0.5f}},
        {4, {0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bones);
        GeometrySpec spec = FixtureTriangle();
        spec.normals.clear();
        spec.colors.clear();
        NiGeometryDataPtr data = MakeData(spec);
        std::vector<float> weights;
        const std::vector<std::vector<float>> perBones = {
            {}, {1.0f}, {0.25f, 0.75f}, {0.25f, 0.25f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f}};
        for (int v = 0; v < 2; ++v)
        {
            weights.insert(weights.end(), perBones[c.bones].begin(), perBones[c.bones].end());
        }
        NiSkinPartition::Partition partition;
        FillPartition(partition, {2, 0}, c.bones, weights, std::vector<uint8_t>(2 * c.bones, 0));
        std::vector<uint8_t> out(2 * 40, 0xCD);
        ASSERT_EQ(m_pkVB->GetVertexFormat(data, &partition).m_uiStride, 40u);
        m_pkVB->PackSkinnedVertices(data, &partition, 0xFFF, nullptr, out.data());
        EXPECT_EQ(At<float>(out, 0), 7.0f); // vertex map: partition vertex 0 is mesh vertex 2
        EXPECT_EQ(At<float>(out, 40), 1.0f);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(At<float>(out, 12 + 4 * k), c.slots[k]);
        }
        EXPECT_EQ(At<float>(out, 24), 0.5f); // texture set 0 of mesh vertex 2
    }
}

TEST_F(NiDX9BufferManagerTest, WeightsNotSummingToOnePackUnchanged)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    NiSkinPartition::Partition partition;
    FillPartition(partition, {0}, 3, {0.3f, 0.3f, 0.3f}, {0, 1, 2});
    std::vector<uint8_t> out(64, 0);
    m_pkVB->PackSkinnedVertices(data, &partition, 0xFFF, nullptr, out.data());
    EXPECT_EQ(At<float>(out, 12), 0.3f);
    EXPECT_EQ(At<float>(out, 20), 0.3f);
}

TEST_F(NiDX9BufferManagerTest, InconsistentPartitionsAreSkippedBeforeAnythingIsRead)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    struct Case
    {
        std::vector<uint16_t> map;
        std::vector<uint8_t> palette;
    };
    const Case cases[] = {{{0, 3}, {0, 0}}, {{0, 1}, {0, 9}}};
    for (const Case& c : cases)
    {
        NiSkinPartition::Partition partition;
        FillPartition(partition, c.map, 1, {1.0f, 1.0f}, c.palette);
        std::vector<uint8_t> out(128, 0xCD);
        EXPECT_EQ(m_pkVB->PackSkinnedVertices(data, &partition, 0xFFF, nullptr, out.data()), nullptr);
        EXPECT_EQ(out, std::vector<uint8_t>(128, 0xCD));
    }
}

TEST_F(NiDX9BufferManagerTest, ScreenVerticesGetZeroDepthAndUnitRhw)
{
    NiGeometryBufferData buffer;
    buffer.SetGroup(m_spRenderer->GetDynamicGeometryGroup());
    const NiPoint2 positions[2] = {NiPoint2(10, 20), NiPoint2(30, 40)};
    const NiColorA colors[2] = {NiColorA(1, 0.5f, 0, 1), NiColorA(0, 0, 1, 1)};
    const NiPoint2 uv[2] = {NiPoint2(0.25f, 0.75f), NiPoint2(1, 0)};
    NiVBChip* chip = m_pkVB->PackScreenVertices(&buffer, 2, positions, colors, uv, 0x7, nullptr);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(buffer.GetFVF(), 0x144u);
    EXPECT_EQ(buffer.GetVertexStride(0), 28u);
    const auto bytes = ReadChip(chip, 56);
    EXPECT_EQ(At<float>(bytes, 28), 30.0f);
    EXPECT_EQ(At<float>(bytes, 32), 40.0f);
    EXPECT_EQ(At<float>(bytes, 36), 0.0f);
    EXPECT_EQ(At<float>(bytes, 40), 1.0f);
    EXPECT_EQ(At<uint32_t>(bytes, 16), 0xFFFF8000u);
    EXPECT_EQ(At<float>(bytes, 20), 0.25f);
    buffer.SetGroup(nullptr);
}

TEST_F(NiDX9BufferManagerTest, NestedLockOnOneThreadIsRefusedAndTheFirstRangeSurvives)
{
    d3d::VertexBuffer* vb = nullptr;
    ASSERT_TRUE(d3d::Succeeded(m_spRenderer->GetD3DDevice()->CreateVertexBuffer(64, d3d::USAGE_WRITEONLY, 0,
                                                                                d3d::POOL_MANAGED, &vb)));
    d3d::VertexBuffer* other = nullptr;
    ASSERT_TRUE(d3d::Succeeded(m_spRenderer->GetD3DDevice()->CreateVertexBuffer(64, d3d::USAGE_WRITEONLY, 0,
                                                                                d3d::POOL_MANAGED, &other)));
    auto* first = static_cast<uint8_t*>(m_pkVB->LockBuffer(vb, 0, 16, 0));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, 16);
    EXPECT_EQ(m_pkVB->LockBuffer(other, 0, 32, 0), nullptr);
    EXPECT_TRUE(m_pkVB->UnlockBuffer(vb));
    NiVBChip chip;
    chip.m_pkVB = vb;
    EXPECT_EQ(ReadChip(&chip, 16), std::vector<uint8_t>(16, 0x5A));
    // The refused buffer was never locked, so it locks normally afterwards.
    EXPECT_NE(m_pkVB->LockBuffer(other, 0, 32, 0), nullptr);
    EXPECT_TRUE(m_pkVB->UnlockBuffer(other));
    vb->Release();
    other->Release();
}

TEST_F(NiDX9BufferManagerTest, LockedBytesStartOnACacheLineAndGrowingKeepsTheCopyWhole)
{
    d3d::VertexBuffer* vb = nullptr;
    ASSERT_TRUE(d3d::Succeeded(m_spRenderer->GetD3DDevice()->CreateVertexBuffer(4096, d3d::USAGE_WRITEONLY, 0,
                                                                                d3d::POOL_MANAGED, &vb)));
    NiVBChip chip;
    chip.m_pkVB = vb;
    // Small first, then larger lengths that make the shadow grow; each is written whole and read back.
    for (const uint32_t length : {12u, 100u, 4000u})
    {
        auto* bytes = static_cast<uint8_t*>(m_pkVB->LockBuffer(vb, 0, length, 0));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 64, 0u) << length;
        for (uint32_t i = 0; i < length; ++i)
        {
            bytes[i] = static_cast<uint8_t>(i * 7 + length);
        }
        ASSERT_TRUE(m_pkVB->UnlockBuffer(vb));
        const std::vector<uint8_t> read = ReadChip(&chip, length);
        for (uint32_t i = 0; i < length; ++i)
        {
            ASSERT_EQ(read[i], static_cast<uint8_t>(i * 7 + length)) << length << " " << i;
        }
    }
    vb->Release();
}

TEST_F(NiDX9BufferManagerTest, VolatileGeometryNeverReusesItsChip)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    auto* manager = m_spRenderer->GetGeometryGroupManager();
    ASSERT_TRUE(manager->AddObjectToGroup(m_spRenderer->GetDynamicGeometryGroup(), data));
    EXPECT_EQ(data->GetConsistency(), NiGeometryData::VOLATILE);
    NiVBChip* chip = m_pkVB->PackVertices(data, nullptr, 0xFFF, nullptr, nullptr);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->m_uiOffset, 0u);
    EXPECT_EQ(chip->m_uiLockFlags, d3d::LOCK_DISCARD);
    chip = m_pkVB->PackVertices(data, nullptr, 0x1, chip, nullptr);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->m_uiOffset, 3u * 44);
    EXPECT_EQ(chip->m_uiLockFlags, d3d::LOCK_NOOVERWRITE);
    // A new chip packs everything, whatever the mask asked.
    EXPECT_EQ(At<uint32_t>(ReadChip(chip, 44), 24), 0xFFFF8000u);
    m_spRenderer->PurgeGeometryData(data);
}

TEST_F(NiDX9BufferManagerTest, EndFrameAdvancesTheFrameCounter)
{
    const uint32_t before = m_pkVB->GetFrameCounter();
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->EndFrame());
    EXPECT_EQ(m_pkVB->GetFrameCounter(), before + 1);
}

// Index buffers

std::vector<uint16_t> ReadIndices(d3d::IndexBuffer* buffer, uint32_t count)
{
    std::vector<uint16_t> out(count);
    void* data = nullptr;
    if (!d3d::Succeeded(buffer->Lock(0, count * 2, &data, d3d::LOCK_READONLY)))
    {
        return {};
    }
    std::memcpy(out.data(), data, count * 2);
    buffer->Unlock();
    return out;
}

TEST_F(NiDX9BufferManagerTest, OnePointGivesOneQuadInTwelveBytes)
{
    d3d::IndexBuffer* buffer = m_pkIB->ResizeTempPointConnectivity(1);
    ASSERT_NE(buffer, nullptr);
    d3d::BufferDesc desc;
    buffer->GetDesc(desc);
    EXPECT_EQ(desc.size, 12u);
    EXPECT_EQ(ReadIndices(buffer, 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Fewer points reuse it.
    EXPECT_EQ(m_pkIB->ResizeTempPointConnectivity(1), buffer);
    d3d::IndexBuffer* grown = m_pkIB->ResizeTempPointConnectivity(2);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(ReadIndices(grown, 12), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST_F(NiDX9BufferManagerTest, LinesPairConnectedVerticesAndTheLastFlagClosesTheStrip)
{
    const bool all[4] = {true, true, true, true};
    uint32_t count = 0;
    d3d::IndexBuffer* buffer = m_pkIB->ResizeTempLineConnectivity(4, all, count);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(ReadIndices(buffer, 8), (std::vector<uint16_t>{0, 1, 1, 2, 2, 3, 3, 0}));
    const bool open[4] = {true, true, true, false};
    m_pkIB->ResizeTempLineConnectivity(4, open, count);
    EXPECT_EQ(count, 6u);
}

TEST_F(NiDX9BufferManagerTest, PackBufferReusesOnlyAMatchingBuffer)
{
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    uint32_t length = 0;
    d3d::IndexBuffer* first = m_pkIB->PackBuffer(nullptr, 6, indices, 6, length, d3d::USAGE_WRITEONLY);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(ReadIndices(first, 6), std::vector<uint16_t>(indices, indices + 6));
    EXPECT_EQ(m_pkIB->PackBuffer(first, 6, indices, 3, length, d3d::USAGE_WRITEONLY), first);
    d3d::IndexBuffer* other = m_pkIB->PackBuffer(first, 6, indices, 6, length, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(m_pkIB->PackBuffer(first, 6, nullptr, 6, length, 0), nullptr);
    first->Release();
    other->Release();
}
} // namespace
} // namespace dx9test
