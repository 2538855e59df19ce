// Packed geometry on the OpenGL back-end: a triangle list and a strip sharing one static block,
// a skinned partition blended between two matrices and screen vertices from the dynamic group,
// packed through the buffer managers and drawn with one unlit fixed-function state.
#include "engine/core/NiInit.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiTriStripsData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDirect3D.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/engine/dx9/resources/DX9ResourceTestScope.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dx9test
{
namespace
{
constexpr uint32_t kTile = 32;

d3d::Matrix Identity()
{
    d3d::Matrix m;
    for (int i = 0; i < 4; ++i)
    {
        m.m[i][i] = 1.0f;
    }
    return m;
}

// Turned by `angle` about z around the point (0, -0.8), where the skinned bar is anchored.
d3d::Matrix TurnedAboutTheFoot(float angle)
{
    d3d::Matrix m = Identity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    // p' = R (p - foot) + foot, row vectors.
    m.m[3][0] = 0.8f * -s;
    m.m[3][1] = -0.8f * c + 0.8f;
    return m;
}

class BuffersGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 2 * kTile, 2 * kTile),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_device = m_spRenderer->GetD3DDevice();
        m_pkState = m_spRenderer->GetRenderState();
        m_pkVB = m_spRenderer->GetVBManager();
        m_pkIB = m_spRenderer->GetIBManager();
        m_pkGroups = m_spRenderer->GetGeometryGroupManager();
        ASSERT_NE(m_pkVB, nullptr);
        ASSERT_NE(m_pkIB, nullptr);
        ASSERT_NE(m_pkGroups, nullptr);
    }
    void TearDown() override
    {
        for (d3d::IndexBuffer* buffer : m_kIndexBuffers)
        {
            buffer->Release();
        }
        if (m_spSkin != nullptr)
        {
            m_pkGroups->RemoveObjectFromGroup(m_spSkin);
        }
        for (NiGeometryData* data :
             {static_cast<NiGeometryData*>(m_spList), static_cast<NiGeometryData*>(m_spStrip)})
        {
            if (data != nullptr)
            {
                m_pkGroups->RemoveObjectFromGroup(data);
            }
        }
        m_spSkin = nullptr;
        m_spSkinned = nullptr;
        m_spList = nullptr;
        m_spStrip = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
    }

    d3d::IndexBuffer* PackIndices(const std::vector<uint16_t>& indices)
    {
        uint32_t length = 0;
        const auto count = static_cast<uint32_t>(indices.size());
        d3d::IndexBuffer* buffer = m_pkIB->PackBuffer(nullptr, count, indices.data(), count, length, 0);
        EXPECT_NE(buffer, nullptr);
        EXPECT_GE(length, count * 2);
        if (buffer != nullptr)
        {
            m_kIndexBuffers.push_back(buffer);
        }
        return buffer;
    }

    void UseTile(uint32_t column, uint32_t row)
    {
        d3d::Viewport viewport;
        viewport.x = column * kTile;
        viewport.y = row * kTile;
        viewport.width = kTile;
        viewport.height = kTile;
        ASSERT_EQ(m_device->SetViewport(viewport), d3d::kOk);
    }

    // Unlit, no depth test, no culling, the vertex colour as it is.
    void FixedFunctionState()
    {
        m_pkState->SetRenderState(d3d::RS_LIGHTING, 0);
        m_pkState->SetRenderState(d3d::RS_ZENABLE, 0);
        m_pkState->SetRenderState(d3d::RS_CULLMODE, 1);
        m_pkState->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        m_pkState->SetTextureStageState(0, d3d::TSS_COLOROP, 2);   // SELECTARG1
        m_pkState->SetTextureStageState(0, d3d::TSS_COLORARG1, 0); // DIFFUSE
        m_pkState->SetTextureStageState(0, d3d::TSS_ALPHAOP, 2);
        m_pkState->SetTextureStageState(0, d3d::TSS_ALPHAARG1, 0);
        m_device->SetTransform(d3d::TS_VIEW, Identity());
        m_device->SetTransform(d3d::TS_PROJECTION, Identity());
        m_device->SetTransform(d3d::TS_WORLD, Identity());
    }

    // Draws a packed chip with its indices; the chip's offset in its block is the base vertex.
    void DrawIndexed(NiVBChip* chip, uint32_t fvf, uint32_t stride, uint32_t vertices,
                     d3d::IndexBuffer* indices, d3d::PrimitiveType type, uint32_t primitives)
    {
        ASSERT_NE(chip, nullptr);
        ASSERT_NE(indices, nullptr);
        ASSERT_EQ(chip->m_uiOffset % stride, 0u);
        m_pkState->SetFVF(fvf);
        m_device->SetStreamSource(0, chip->m_pkVB, 0, stride);
        m_device->SetIndices(indices);
        EXPECT_EQ(m_device->DrawIndexedPrimitive(type, static_cast<int32_t>(chip->m_uiOffset / stride), 0,
                                                 vertices, 0, primitives),
                  d3d::kOk);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetIndices(nullptr);
    }

    qm::test::Image ReadBack()
    {
        qm::test::Image image;
        d3d::Surface* back = nullptr;
        if (m_device->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        return image;
    }

    NiDX9RendererPtr m_spRenderer;
    d3d::Device* m_device = nullptr;
    NiDX9RenderState* m_pkState = nullptr;
    NiDX9VertexBufferManager* m_pkVB = nullptr;
    NiDX9IndexBufferManager* m_pkIB = nullptr;
    NiDX9GeometryGroupManager* m_pkGroups = nullptr;
    NiGeometryDataPtr m_spList;
    NiGeometryDataPtr m_spStrip;
    NiGeometryDataPtr m_spSkinned;
    NiSkinInstancePtr m_spSkin;
    std::vector<d3d::IndexBuffer*> m_kIndexBuffers;
};

TEST_F(BuffersGlTest, PackedListsStripsSkinAndScreenVerticesMatchTheirReference)
{
    NiGeometryGroup* staticGroup = m_spRenderer->GetStaticGeometryGroup();

    // A list: two triangles making a square with red, green, blue and white corners.
    GeometrySpec list;
    list.positions = {NiPoint3(-0.8f, 0.8f, 0.5f), NiPoint3(0.8f, 0.8f, 0.5f), NiPoint3(-0.8f, -0.8f, 0.5f),
                      NiPoint3(0.8f, -0.8f, 0.5f)};
    list.colors = {NiColorA(1, 0, 0, 1), NiColorA(0, 1, 0, 1), NiColorA(0, 0, 1, 1), NiColorA(1, 1, 1, 1)};
    m_spList = MakeData(list);
    const std::vector<uint16_t> listIndices = {0, 1, 2, 1, 3, 2};
    ASSERT_TRUE(m_pkGroups->AddObjectToGroup(staticGroup, m_spList));

    // A strip: a zigzag band of six vertices from yellow at the left to cyan at the right.
    GeometrySpec strip;
    for (int i = 0; i < 6; ++i)
    {
        const float x = -0.9f + 0.36f * static_cast<float>(i);
        const float y = (i % 2 == 0) ? 0.6f : -0.2f;
        strip.positions.emplace_back(x, y - 0.2f * static_cast<float>(i % 3 == 0), 0.5f);
        const float t = static_cast<float>(i) / 5.0f;
        strip.colors.emplace_back(1.0f - t, 1.0f, t, 1.0f);
    }
    m_spStrip =
        new NiTriStripsData(6, EngineArray(strip.positions), nullptr, EngineArray(strip.colors), nullptr, 0,
                            0, 4, 1, EngineArray<uint16_t>({6}), EngineArray<uint16_t>({0, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(m_pkGroups->AddObjectToGroup(staticGroup, m_spStrip));

    // A skinned bar: two columns of five vertices from (-0.2, -0.8) up to (0.2, 0.8), held by
    // bone 0 at the foot and more and more by bone 1, turned 30 degrees, towards the top: it
    // bends to the left. Orange at the foot, magenta at the top.
    GeometrySpec bar;
    std::vector<uint16_t> map;
    std::vector<float> weights;
    for (int r = 0; r < 5; ++r)
    {
        const float y = -0.8f + 0.4f * static_cast<float>(r);
        const float t = static_cast<float>(r) / 4.0f;
        for (const float x : {-0.2f, 0.2f})
        {
            map.push_back(static_cast<uint16_t>(bar.positions.size()));
            bar.positions.emplace_back(x, y, 0.5f);
            bar.colors.emplace_back(1.0f, 0.5f * (1.0f - t), t, 1.0f);
            weights.push_back(1.0f - t);
            weights.push_back(t);
        }
    }
    m_spSkinned = MakeData(bar);
    m_spSkin = new NiSkinInstance;
    NiSkinPartitionPtr partitions = new NiSkinPartition;
    auto* parts = new NiSkinPartition::Partition[1];
    FillPartition(parts[0], map, 2, weights, std::vector<uint8_t>(2 * map.size(), 0), 2);
    for (size_t i = 1; i < 2 * map.size(); i += 2)
    {
        parts[0].m_pucBonePalette[i] = 1;
    }
    partitions->SetPartitions(1, parts);
    m_spSkin->SetSkinPartition(partitions);
    m_pkGroups->SetHardwareSkinning(true);
    ASSERT_TRUE(m_pkGroups->AddObjectToGroup(staticGroup, m_spSkinned, m_spSkin));
    std::vector<uint16_t> barIndices;
    for (uint16_t r = 0; r < 4; ++r)
    {
        const auto a = static_cast<uint16_t>(2 * r);
        barIndices.insert(barIndices.end(), {a, static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 1),
                                             static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                             static_cast<uint16_t>(a + 3)});
    }

    NiVBChip* listChip = m_pkVB->PackVertices(m_spList, nullptr, 0xFFFF, nullptr, nullptr);
    NiVBChip* stripChip = m_pkVB->PackVertices(m_spStrip, nullptr, 0xFFFF, nullptr, nullptr);
    NiVBChip* barChip = m_pkVB->PackSkinnedVertices(m_spSkinned, &parts[0], 0xFFFF, nullptr, nullptr);
    ASSERT_NE(listChip, nullptr);
    ASSERT_NE(stripChip, nullptr);
    ASSERT_NE(barChip, nullptr);
    // The list and strip are static geometry of one layout, so they share a block.
    const auto* listBuffer = static_cast<NiGeometryBufferData*>(m_spList->GetRendererData());
    const auto* stripBuffer = static_cast<NiGeometryBufferData*>(m_spStrip->GetRendererData());
    const auto* barBuffer = static_cast<NiGeometryBufferData*>(parts[0].m_pvRendererData);
    ASSERT_NE(barBuffer, nullptr);
    EXPECT_EQ(listBuffer->GetFVF(), stripBuffer->GetFVF());
    EXPECT_EQ(listChip->m_pkVB, stripChip->m_pkVB);
    EXPECT_NE(stripChip->m_uiOffset, 0u);

    // Screen vertices: a square at the lower right, light grey at its top, purple at its bottom,
    // in pixels of the whole frame.
    NiGeometryBufferData screen;
    screen.SetGroup(m_spRenderer->GetDynamicGeometryGroup());
    const NiPoint2 screenPositions[4] = {NiPoint2(38, 38), NiPoint2(58, 38), NiPoint2(38, 58),
                                         NiPoint2(58, 58)};
    const NiColorA screenColors[4] = {NiColorA(0.8f, 0.8f, 0.8f, 1), NiColorA(0.8f, 0.8f, 0.8f, 1),
                                      NiColorA(0.5f, 0, 0.6f, 1), NiColorA(0.5f, 0, 0.6f, 1)};
    const NiPoint2 screenUV[4] = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
    NiVBChip* screenChip =
        m_pkVB->PackScreenVertices(&screen, 4, screenPositions, screenColors, screenUV, 0xFFFF, nullptr);
    ASSERT_NE(screenChip, nullptr);

    m_spRenderer->SetBackgroundColor(NiColorA(0.125f, 0.125f, 0.125f, 1.0f));
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                          NiRenderer::CLEAR_ALL));
    FixedFunctionState();

    UseTile(0, 0);
    DrawIndexed(listChip, listBuffer->GetFVF(), listBuffer->GetVertexStride(0), 4, PackIndices(listIndices),
                d3d::PT_TRIANGLELIST, 2);
    UseTile(1, 0);
    DrawIndexed(stripChip, stripBuffer->GetFVF(), stripBuffer->GetVertexStride(0), 6,
                PackIndices({0, 1, 2, 3, 4, 5}), d3d::PT_TRIANGLESTRIP, 4);

    UseTile(0, 1);
    m_pkState->SetBoneCount(2);
    m_device->SetTransform(d3d::TransformWorldMatrix(0), Identity());
    m_device->SetTransform(d3d::TransformWorldMatrix(1), TurnedAboutTheFoot(0.52359878f));
    DrawIndexed(barChip, barBuffer->GetFVF(), barBuffer->GetVertexStride(0), 10, PackIndices(barIndices),
                d3d::PT_TRIANGLELIST, 8);
    m_pkState->SetBoneCount(0);
    m_device->SetTransform(d3d::TransformWorldMatrix(1), Identity());

    // Screen positions ignore the viewport; the whole frame's is set back for them.
    UseTile(0, 0);
    d3d::Viewport full;
    full.width = 2 * kTile;
    full.height = 2 * kTile;
    m_device->SetViewport(full);
    const uint32_t stride = screen.GetVertexStride(0);
    m_pkState->SetFVF(screen.GetFVF());
    m_device->SetStreamSource(0, screenChip->m_pkVB, 0, stride);
    EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, screenChip->m_uiOffset / stride, 2), d3d::kOk);
    m_device->SetStreamSource(0, nullptr, 0, 0);

    ASSERT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
    ASSERT_TRUE(m_spRenderer->EndFrame());
    screen.SetGroup(nullptr);

    const qm::test::Image frame = ReadBack();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/golden"), "packed_geometry", frame));
    m_spRenderer->DisplayFrame();
}
} // namespace
} // namespace dx9test
