// The renderer's drawing on the recording device: the draw calls and counts of shapes, strips,
// skinned shapes, points and lines, batches, the error shader and precaching.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/math/NiBound.h"
#include "engine/dx9/resources/NiD3DVertexDeclarationBase.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiDX9ErrorShader.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiSpecularProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"
#include "tests/engine/dx9/DrawTestScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <sstream>
#include <thread>

namespace dx9test
{
namespace
{
using namespace drawtest;

struct IndexedDraw
{
    uint32_t type = 0;
    int32_t base = 0;
    uint32_t vertices = 0;
    uint32_t start = 0;
    uint32_t primitives = 0;
};

// The arguments of "Name(a, b)" calls.
std::vector<std::string> Arguments(const std::vector<std::string>& calls)
{
    std::vector<std::string> arguments;
    for (const std::string& call : calls)
    {
        arguments.push_back(call.substr(call.find('(') + 1, call.rfind(')') - call.find('(') - 1));
    }
    return arguments;
}

std::vector<IndexedDraw> Parse(const std::vector<std::string>& calls)
{
    std::vector<IndexedDraw> draws;
    for (const std::string& call : calls)
    {
        // "Name(a, b, ...)"
        std::istringstream in(call.substr(call.find('(') + 1));
        IndexedDraw draw;
        uint32_t minIndex = 0;
        char comma = 0;
        in >> draw.type >> comma >> draw.base >> comma >> minIndex >> comma >> draw.vertices >> comma >>
            draw.start >> comma >> draw.primitives;
        draws.push_back(draw);
    }
    return draws;
}

std::vector<NiPoint3> Grid(uint32_t count)
{
    std::vector<NiPoint3> positions;
    for (uint32_t i = 0; i < count; ++i)
    {
        positions.emplace_back(static_cast<float>(i % 8), static_cast<float>(i / 8), 0.0f);
    }
    return positions;
}

class DrawTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(Device().BeginScene(), d3d::kOk);
    }
    void TearDown() override
    {
        m_kKeep.clear();
        DX9RendererTest::TearDown();
    }

    // Draws with the renderer's fixed-function shader.
    template <class G> G* UseDefaultShader(G* geometry)
    {
        geometry->ApplyAndSetActiveMaterial(m_spRenderer->GetDefaultShaderMaterial());
        geometry->Update(0.0f);
        m_kKeep.emplace_back(geometry);
        return geometry;
    }

    std::vector<IndexedDraw> Draws() { return Parse(Calls("DrawIndexedPrimitive")); }

    std::vector<NiAVObjectPtr> m_kKeep;
};

TEST_F(DrawTest, StripsDrawOnePerStripFromTheRunningIndex)
{
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    NiTriStrips* strips = UseDefaultShader(Strips(Grid(9), Colors(9, NiColorA(1, 1, 1, 1)), {5, 4}, indices));
    Log().Clear();
    m_spRenderer->RenderTriStrips(strips);
    const std::vector<IndexedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, static_cast<uint32_t>(d3d::PT_TRIANGLESTRIP));
    EXPECT_EQ(draws[0].start, 0u);
    EXPECT_EQ(draws[0].primitives, 3u);
    EXPECT_EQ(draws[1].start, 5u);
    EXPECT_EQ(draws[1].primitives, 2u);
}

// Strip lengths and counts come from scene files.
TEST_F(DrawTest, StripsTooShortOrPastTheIndicesAreNotDrawn)
{
    struct Case
    {
        std::vector<uint16_t> lengths;
        uint16_t triangles;
        std::vector<std::pair<uint32_t, uint32_t>> draws; // start, primitives
    };
    const std::vector<Case> cases = {
        {{0, 5}, 3, {{0, 3}}},
        {{5, 1, 4}, 5, {{0, 3}, {6, 2}}},
        {{2, 2, 3}, 1, {{4, 1}}},
        // Nine indices by the counts, fourteen by the lengths: the second strip would read past.
        {{5, 9}, 3, {{0, 3}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint16_t> indices(20, 0);
        auto* data = new NiTriStripsData(9, Copy(Grid(9)), nullptr, Copy(Colors(9, NiColorA(1, 1, 1, 1))),
                                         nullptr, 0, 0, c.triangles, static_cast<uint16_t>(c.lengths.size()),
                                         Copy(c.lengths), Copy(indices));
        NiTriStrips* strips = UseDefaultShader(WithState(new NiTriStrips(data)));
        Log().Clear();
        m_spRenderer->RenderTriStrips(strips);
        const std::vector<IndexedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), c.draws.size()) << c.lengths.size() << " strips";
        for (size_t i = 0; i < draws.size(); ++i)
        {
            EXPECT_EQ(draws[i].start, c.draws[i].first);
            EXPECT_EQ(draws[i].primitives, c.draws[i].second);
        }
    }
}

TEST_F(DrawTest, AListDrawsItsActiveRangeOnly)
{
    std::vector<uint16_t> triangles;
    for (uint16_t t = 0; t < 50; ++t)
    {
        triangles.insert(triangles.end(), {0, 1, 2});
    }
    NiTriShape* shape = UseDefaultShader(Shape(Grid(3), Colors(3, NiColorA(1, 1, 1, 1)), triangles));
    shape->SetDrawRange(10, 100);
    Log().Clear();
    m_spRenderer->RenderTriShape(shape);
    std::vector<IndexedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, static_cast<uint32_t>(d3d::PT_TRIANGLELIST));
    EXPECT_EQ(draws[0].start, 30u);
    EXPECT_EQ(draws[0].primitives, 40u);

    shape->SetDrawRange(50, 10);
    Log().Clear();
    m_spRenderer->RenderTriShape(shape);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DrawTest, SkinPartitionsBeyondTheBlendMatricesOrTheBonesAreSkipped)
{
    ASSERT_EQ(m_spRenderer->GetMaxVertexBlendMatrices(), 4u);
    const std::vector<uint16_t> triangles = {0, 1, 2, 1, 3, 2};
    // Five bones: the 5-bone partition is too many for the fixed-function blend.
    SkinnedShape wide = Skinned(Grid(4), triangles, 5, {5, 2});
    UseDefaultShader(static_cast<NiTriShape*>(wide.m_spShape));
    Log().Clear();
    m_spRenderer->RenderTriShape(wide.m_spShape);
    std::vector<IndexedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitives, 2u);
    EXPECT_EQ(Calls("SetTransform").size() >= 2u, true);

    // Two bones, but the first partition names a third one.
    SkinnedShape bad = Skinned(Grid(4), triangles, 2, {3, 2});
    UseDefaultShader(static_cast<NiTriShape*>(bad.m_spShape));
    Log().Clear();
    m_spRenderer->RenderTriShape(bad.m_spShape);
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(DrawTest, BoneMatricesAreComputedOncePerFrame)
{
    SkinnedShape skinned = Skinned(Grid(4), {0, 1, 2, 1, 3, 2}, 2, {2});
    UseDefaultShader(static_cast<NiTriShape*>(skinned.m_spShape));
    const uint32_t before = m_spRenderer->GetBoneMatrixComputations();
    m_spRenderer->RenderTriShape(skinned.m_spShape);
    m_spRenderer->RenderTriShape(skinned.m_spShape);
    EXPECT_EQ(m_spRenderer->GetBoneMatrixComputations(), before + 1);
    m_spRenderer->GetVBManager()->IncrementFrameCounter();
    m_spRenderer->RenderTriShape(skinned.m_spShape);
    EXPECT_EQ(m_spRenderer->GetBoneMatrixComputations(), before + 2);
}

TEST_F(DrawTest, BoneMatricesFollowTheBonesAndTheirLayout)
{
    SkinnedShape skinned = Skinned(Grid(4), {0, 1, 2}, 2, {2});
    skinned.m_kBones[1]->SetTranslate(NiPoint3(3.0f, 4.0f, 5.0f));
    skinned.m_spRoot->Update(0.0f);
    NiSkinInstance* skin = skinned.m_spShape->GetSkinInstance();
    NiTransform world;
    world.m_Translate = NiPoint3(10.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_spRenderer->CalculateBoneMatrices(skin, world, false, 4, false));
    NiD3DSkinConstants constants;
    ASSERT_TRUE(m_spRenderer->GetSkinConstants(skin, constants));
    ASSERT_EQ(constants.m_uiBoneMatrixCount, 2u);
    // Bone 1 as a row-vector matrix: identity rotation, translation world + bone.
    const float* bone1 = constants.m_pfBoneMatrices + 16;
    EXPECT_FLOAT_EQ(bone1[0], 1.0f);
    EXPECT_FLOAT_EQ(bone1[12], 13.0f);
    EXPECT_FLOAT_EQ(bone1[13], 4.0f);
    EXPECT_FLOAT_EQ(bone1[14], 5.0f);
    EXPECT_FLOAT_EQ(bone1[15], 1.0f);

    // Three registers: the translation sits in the fourth column of each row.
    m_spRenderer->GetVBManager()->IncrementFrameCounter();
    ASSERT_TRUE(m_spRenderer->CalculateBoneMatrices(skin, world, false, 3, true));
    ASSERT_TRUE(m_spRenderer->GetSkinConstants(skin, constants));
    EXPECT_EQ(constants.m_uiRegistersPerBone, 3u);
    const float* skinSpace1 = constants.m_pfBoneMatrices + 12;
    EXPECT_FLOAT_EQ(skinSpace1[3], 3.0f);
    EXPECT_FLOAT_EQ(skinSpace1[7], 4.0f);
    EXPECT_FLOAT_EQ(skinSpace1[11], 5.0f);
    ASSERT_NE(constants.m_pfSkinToWorld, nullptr);
    EXPECT_FLOAT_EQ(constants.m_pfSkinToWorld[12], 10.0f);

    // A bone missing from the instance computes nothing.
    skin->SetBone(1, nullptr);
    m_spRenderer->GetVBManager()->IncrementFrameCounter();
    EXPECT_FALSE(m_spRenderer->CalculateBoneMatrices(skin, world, false, 4, false));
}

TEST_F(DrawTest, AnEmptyBatchOnlyResets)
{
    NiPropertyStatePtr state = new NiPropertyState;
    m_spRenderer->BeginBatch(state, nullptr);
    EXPECT_TRUE(m_spRenderer->GetBatchRendering());
    Log().Clear();
    m_spRenderer->EndBatch();
    EXPECT_FALSE(m_spRenderer->GetBatchRendering());
    EXPECT_TRUE(Log().GetNames().empty());
}

TEST_F(DrawTest, ABatchDrawsEveryShapeInOrderThroughOneShader)
{
    NiTriShape* first = UseDefaultShader(Shape(Grid(3), Colors(3, NiColorA(1, 0, 0, 1)), {0, 1, 2}));
    NiTriShape* second =
        UseDefaultShader(Shape(Grid(4), Colors(4, NiColorA(0, 1, 0, 1)), {0, 1, 2, 1, 3, 2}));
    NiPropertyStatePtr state = new NiPropertyState;
    m_spRenderer->BeginBatch(state, nullptr);
    m_spRenderer->BatchRenderShape(first);
    m_spRenderer->BatchRenderShape(second);
    Log().Clear();
    m_spRenderer->EndBatch();
    const std::vector<IndexedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitives, 1u);
    EXPECT_EQ(draws[1].primitives, 2u);
    EXPECT_FALSE(m_spRenderer->GetBatchRendering());

    // The nodes went back to the free list: a second batch draws only its own shapes.
    m_spRenderer->BeginBatch(state, nullptr);
    m_spRenderer->BatchRenderShape(second);
    Log().Clear();
    m_spRenderer->EndBatch();
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(DrawTest, APointOfSizeOneHasCornersAlongRightAndUp)
{
    NiParticles* points = UseDefaultShader(Points(1, NiColorA(1, 1, 1, 1)));
    Log().Clear();
    m_spRenderer->RenderParticles(points);
    const std::vector<IndexedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices, 4u);
    EXPECT_EQ(draws[0].primitives, 2u);

    auto* buffer = static_cast<NiGeometryBufferData*>(points->GetModelData()->GetRendererData());
    ASSERT_NE(buffer, nullptr);
    const NiVBChip* chip = buffer->GetVBChip(0);
    ASSERT_NE(chip, nullptr);
    void* bytes = nullptr;
    ASSERT_EQ(chip->m_pkVB->Lock(chip->m_uiOffset, 4 * 36, &bytes, d3d::LOCK_READONLY), d3d::kOk);
    std::vector<float> values(4 * 9);
    for (uint32_t v = 0; v < 4; ++v)
    {
        std::memcpy(&values[v * 9], static_cast<uint8_t*>(bytes) + v * 36, 36);
    }
    chip->m_pkVB->Unlock();
    const NiPoint3 r = m_spRenderer->GetModelCameraRight();
    const NiPoint3 u = m_spRenderer->GetModelCameraUp();
    const NiPoint3 expected[4] = {-(r + u), r - u, r + u, u - r};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (uint32_t v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(values[v * 9 + 0], expected[v].x, 1e-5f) << v;
        EXPECT_NEAR(values[v * 9 + 1], expected[v].y, 1e-5f) << v;
        EXPECT_NEAR(values[v * 9 + 2], expected[v].z, 1e-5f) << v;
        EXPECT_FLOAT_EQ(values[v * 9 + 7], uv[v][0]);
        EXPECT_FLOAT_EQ(values[v * 9 + 8], uv[v][1]);
    }
    uint32_t color = 0;
    std::memcpy(&color, &values[6], 4);
    EXPECT_EQ(color, 0xFFFFFFFFu);
}

TEST_F(DrawTest, PointsBeyondTheQuadIndexRangeAreDrawnInRuns)
{
    const uint32_t count = NiDX9Renderer::kMaxPointsPerDraw + 1;
    NiParticles* points = UseDefaultShader(Points(static_cast<uint16_t>(count), NiColorA(1, 1, 1, 1)));
    Log().Clear();
    m_spRenderer->RenderParticles(points);
    const std::vector<IndexedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices, 4 * NiDX9Renderer::kMaxPointsPerDraw);
    EXPECT_EQ(draws[0].primitives, 2 * NiDX9Renderer::kMaxPointsPerDraw);
    EXPECT_EQ(draws[1].base, draws[0].base + static_cast<int32_t>(4 * NiDX9Renderer::kMaxPointsPerDraw));
    EXPECT_EQ(draws[1].primitives, 2u);
    EXPECT_EQ(draws[0].start, 0u);
    EXPECT_EQ(draws[1].start, 0u);
}

TEST_F(DrawTest, LinesDrawTheirConnectedPairs)
{
    const std::vector<NiPoint3> positions = Grid(4);
    NiLines* closed = UseDefaultShader(Lines(positions, Colors(4, NiColorA(1, 1, 1, 1)), {1, 1, 1, 1}));
    Log().Clear();
    m_spRenderer->RenderLines(closed);
    std::vector<IndexedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, static_cast<uint32_t>(d3d::PT_LINELIST));
    EXPECT_EQ(draws[0].vertices, 4u);
    EXPECT_EQ(draws[0].primitives, 4u);

    NiLines* open = UseDefaultShader(Lines(positions, Colors(4, NiColorA(1, 1, 1, 1)), {1, 1, 1, 0}));
    Log().Clear();
    m_spRenderer->RenderLines(open);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitives, 3u);
}

TEST_F(DrawTest, NothingDrawsWhileTheDeviceIsLostOrWithoutVertices)
{
    auto* empty = new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    NiTriShape* shape = UseDefaultShader(WithState(new NiTriShape(empty)));
    Log().Clear();
    m_spRenderer->RenderTriShape(shape);
    m_spRenderer->RenderTriShape(nullptr);
    m_spRenderer->RenderParticles(nullptr);
    m_spRenderer->RenderLines(nullptr);
    m_spRenderer->RenderScreenTexture(nullptr);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(Calls("DrawPrimitive").empty());
}

// ---------------------------------------------------------------------------------------------
// The error shader

class ErrorShaderTest : public DrawTest
{
protected:
    // Neither the shape's material nor the default material has a shader.
    NiTriShape* WithoutShader()
    {
        m_spNoShader = new NoShaderMaterial("ErrorShaderTestMaterial");
        m_spRenderer->SetDefaultMaterial(m_spNoShader);
        NiTriShape* shape = Shape(Grid(3), Colors(3, NiColorA(1, 1, 1, 1)), {0, 1, 2});
        shape->ApplyAndSetActiveMaterial(m_spNoShader);
        shape->Update(0.0f);
        m_kKeep.emplace_back(shape);
        return shape;
    }
    void TearDown() override
    {
        if (m_spRenderer != nullptr)
        {
            m_spRenderer->SetDefaultMaterial(nullptr);
        }
        m_kKeep.clear();
        m_spNoShader = nullptr;
        DrawTest::TearDown();
    }
    NiDX9ErrorShader* ErrorShader()
    {
        return dynamic_cast<NiDX9ErrorShader*>(m_spRenderer->GetErrorShader());
    }

    NiMaterialPtr m_spNoShader;
};

TEST_F(ErrorShaderTest, TheRendererMakesOneAtCreation)
{
    NiDX9ErrorShader* shader = ErrorShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->IsInitialized());
    EXPECT_STREQ(static_cast<const char*>(shader->GetName()), "NiDX9ErrorShader");
    EXPECT_TRUE(shader->IsDefaultImplementation());
    EXPECT_EQ(shader->GetPassCount(), 1u);
    ASSERT_NE(shader->GetShaderDecl(), nullptr);
    m_spRenderer->SetErrorShader(nullptr);
    EXPECT_EQ(m_spRenderer->GetErrorShader(), shader);
}

TEST_F(ErrorShaderTest, GeometryWithoutAUsableShaderIsDrawnWithIt)
{
    NiTriShape* shape = WithoutShader();
    Log().Clear();
    m_spRenderer->RenderTriShape(shape);
    EXPECT_EQ(Draws().size(), 1u);
    const std::vector<std::string> factors = Arguments(Calls("SetRenderState"));
    bool sawFactor = false;
    for (const std::string& call : factors)
    {
        sawFactor = sawFactor || call.rfind(std::to_string(d3d::RS_TEXTUREFACTOR) + ", ", 0) == 0;
    }
    EXPECT_TRUE(sawFactor);
}

TEST_F(ErrorShaderTest, ColoursAreBrightAndChange)
{
    NiTriShape* shape = WithoutShader();
    std::set<uint32_t> colours;
    for (int draw = 0; draw < 64; ++draw)
    {
        m_spRenderer->RenderTriShape(shape);
        const uint32_t colour = ErrorShader()->GetCurrentColor();
        EXPECT_EQ(colour >> 24, 0xFFu);
        for (uint32_t shift : {0u, 8u, 16u})
        {
            EXPECT_GE((colour >> shift) & 0xFF, 128u);
        }
        colours.insert(colour);
    }
    EXPECT_GT(colours.size(), 1u);
}

TEST_F(ErrorShaderTest, BlendTestSpecularAndStencilAreOffWhileItDrawsThenRestored)
{
    NiTriShape* shape = WithoutShader();
    // The shape's own properties turn all four on.
    auto* alpha = new NiAlphaProperty;
    alpha->SetFlags(0x1 | 0x200);
    shape->GetPropertyState()->SetProperty(alpha);
    auto* specular = new NiSpecularProperty;
    specular->SetFlags(1);
    shape->GetPropertyState()->SetProperty(specular);
    auto* stencil = new NiStencilProperty;
    stencil->SetFlags(1);
    shape->GetPropertyState()->SetProperty(stencil);
    const uint32_t states[] = {d3d::RS_ALPHABLENDENABLE, d3d::RS_ALPHATESTENABLE, d3d::RS_SPECULARENABLE,
                               d3d::RS_STENCILENABLE};
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
    Log().Clear();
    m_spRenderer->RenderTriShape(shape);
    const std::vector<std::string> values = Arguments(Calls("SetRenderState"));
    for (uint32_t state : states)
    {
        const std::string prefix = std::to_string(state) + ", ";
        bool off = false;
        std::string last;
        for (const std::string& call : values)
        {
            if (call.rfind(prefix, 0) == 0)
            {
                off = off || call == prefix + "0";
                last = call;
            }
        }
        EXPECT_TRUE(off) << state;
        EXPECT_EQ(last, prefix + "1") << state;
        EXPECT_EQ(renderState->GetRenderState(state), 1u) << state;
    }
}

TEST_F(ErrorShaderTest, ShakesWithinATenthOfTheRadiusAndNotAtAll)
{
    NiDX9ErrorShader* shader = ErrorShader();
    NiTransform world;
    world.m_Translate = NiPoint3(5.0f, 6.0f, 7.0f);
    NiBound bound;
    bound.SetCenterAndRadius(world.m_Translate, 0.0f);
    shader->FirstPass();
    shader->SetupTransformations(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, world, bound);
    EXPECT_EQ(shader->GetShakenTransform().m_Translate, world.m_Translate);

    bound.SetCenterAndRadius(world.m_Translate, 10.0f);
    for (int i = 0; i < 32; ++i)
    {
        shader->SetupTransformations(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, world, bound);
        const NiPoint3 offset = shader->GetShakenTransform().m_Translate - world.m_Translate;
        EXPECT_LE(std::fabs(offset.x), 1.0f);
        EXPECT_LE(std::fabs(offset.y), 1.0f);
        EXPECT_LE(std::fabs(offset.z), 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Precaching

TEST_F(DrawTest, PrecachedGeometryOfOneLayoutIsWrittenWithOneLockAtTheFrameStart)
{
    NiTriShape* first = UseDefaultShader(Shape(Grid(3), Colors(3, NiColorA(1, 0, 0, 1)), {0, 1, 2}));
    NiTriShape* second =
        UseDefaultShader(Shape(Grid(4), Colors(4, NiColorA(0, 1, 0, 1)), {0, 1, 2, 1, 3, 2}));
    first->GetModelData()->SetConsistency(NiGeometryData::STATIC);
    second->GetModelData()->SetConsistency(NiGeometryData::STATIC);
    ASSERT_TRUE(m_spRenderer->PrecacheGeometry(first, 0, 0));
    ASSERT_TRUE(m_spRenderer->PrecacheGeometry(second, 0, 0));
    EXPECT_EQ(m_spRenderer->GetPrecacheRequestCount(), 2u);
    ASSERT_EQ(Device().EndScene(), d3d::kOk);
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    EXPECT_EQ(m_spRenderer->GetPrecacheRequestCount(), 0u);
    EXPECT_EQ(m_spRenderer->GetLastPrecacheLockCount(), 1u);

    auto* buffer = static_cast<NiGeometryBufferData*>(second->GetModelData()->GetRendererData());
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->IsComplete());
    EXPECT_NE(buffer->GetIndexBuffer(), nullptr);
    EXPECT_EQ(buffer->GetTriCount(), 2u);

    // Already packed static geometry is drawn as it is.
    Log().Clear();
    m_spRenderer->RenderTriShape(second);
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_TRUE(Calls("Lock").empty());
    EXPECT_TRUE(m_spRenderer->EndFrame());
}

TEST_F(DrawTest, VolatileGeometryIsNotQueuedAndPointsAreRefused)
{
    NiTriShape* shape = UseDefaultShader(Shape(Grid(3), Colors(3, NiColorA(1, 0, 0, 1)), {0, 1, 2}));
    shape->GetModelData()->SetConsistency(NiGeometryData::VOLATILE);
    EXPECT_TRUE(m_spRenderer->PrecacheGeometry(shape, 0, 0));
    EXPECT_EQ(m_spRenderer->GetPrecacheRequestCount(), 0u);
    NiParticles* points = UseDefaultShader(Points(2, NiColorA(1, 1, 1, 1)));
    EXPECT_FALSE(m_spRenderer->PrecacheGeometry(points, 0, 0));
}

TEST_F(DrawTest, PurgingGeometryDropsItsQueuedRequests)
{
    NiTriShape* first = UseDefaultShader(Shape(Grid(3), Colors(3, NiColorA(1, 0, 0, 1)), {0, 1, 2}));
    NiTriShape* second = UseDefaultShader(Shape(Grid(3), Colors(3, NiColorA(1, 0, 0, 1)), {0, 1, 2}));
    ASSERT_TRUE(m_spRenderer->PrecacheGeometry(first, 0, 0));
    ASSERT_TRUE(m_spRenderer->PrecacheGeometry(second, 0, 0));
    m_spRenderer->PurgeGeometryData(first->GetModelData());
    EXPECT_EQ(m_spRenderer->GetPrecacheRequestCount(), 1u);
    EXPECT_EQ(first->GetModelData()->GetRendererData(), nullptr);

    SkinnedShape skinned = Skinned(Grid(4), {0, 1, 2}, 2, {2});
    UseDefaultShader(static_cast<NiTriShape*>(skinned.m_spShape));
    ASSERT_TRUE(m_spRenderer->PrecacheGeometry(skinned.m_spShape, 0, 0));
    EXPECT_EQ(m_spRenderer->GetPrecacheRequestCount(), 2u);
    m_spRenderer->PurgeSkinPartitionRendererData(skinned.m_spShape->GetSkinInstance()->GetSkinPartition());
    EXPECT_EQ(m_spRenderer->GetPrecacheRequestCount(), 1u);
}
// A streaming thread precaches and purges geometry while the main thread draws frames; every
// request is written by a frame start or dropped with its geometry.
TEST_F(DrawTest, PrecachingFromAWorkerWhileFramesDrawStress)
{
    ASSERT_EQ(Device().EndScene(), d3d::kOk);
    NiTriShape* drawn = UseDefaultShader(Shape(Grid(3), Colors(3, NiColorA(1, 0, 0, 1)), {0, 1, 2}));
    constexpr uint32_t kShapes = 60;
    std::vector<NiTriShape*> shapes;
    for (uint32_t i = 0; i < kShapes; ++i)
    {
        NiTriShape* shape =
            UseDefaultShader(Shape(Grid(3 + i % 5), Colors(3 + i % 5, NiColorA(0, 1, 0, 1)), {0, 1, 2}));
        shape->GetModelData()->SetConsistency(NiGeometryData::STATIC);
        // The device's declaration is made here: the worker calls no device operation.
        NiShaderDeclaration::CreateDeclarationForGeometry(shape);
        static_cast<NiD3DVertexDeclarationBase*>(shape->GetShaderDeclaration())->GetVertexStride(0);
        shapes.push_back(shape);
    }
    std::atomic<bool> done{false};
    std::atomic<uint32_t> refused{0};
    std::thread worker(
        [&]
        {
            for (uint32_t i = 0; i < kShapes; ++i)
            {
                if (!m_spRenderer->PrecacheGeometry(shapes[i], 0, 0))
                {
                    ++refused;
                }
                if (i % 3 == 2)
                {
                    m_spRenderer->PurgeGeometryData(shapes[i - 1]->GetModelData());
                }
                std::this_thread::yield();
            }
            done = true;
        });
    uint32_t frames = 0;
    while (!done || frames < 3)
    {
        ASSERT_TRUE(m_spRenderer->BeginFrame());
        ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
        m_spRenderer->RenderTriShape(drawn);
        ASSERT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
        ASSERT_TRUE(m_spRenderer->EndFrame());
        ASSERT_TRUE(m_spRenderer->DisplayFrame());
        ++frames;
    }
    worker.join();
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->EndFrame());
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(m_spRenderer->GetPrecacheRequestCount(), 0u);
    for (uint32_t i = 0; i < kShapes; ++i)
    {
        auto* buffer = static_cast<NiGeometryBufferData*>(shapes[i]->GetModelData()->GetRendererData());
        if (i % 3 == 1)
        {
            EXPECT_EQ(buffer, nullptr) << i;
            continue;
        }
        ASSERT_NE(buffer, nullptr) << i;
        EXPECT_TRUE(buffer->IsComplete()) << i;
    }
}
} // namespace
} // namespace dx9test
