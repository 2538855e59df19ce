// The terrain of a chunk: corner positions with their diamond offsets, heights and depth bias,
// the border's part in the depth heights, normals and shading, the pick mesh over every cell,
// holes for hidden terrain, the texture coordinates, the layers in order, the shape's material
// and properties, tiling through the world camera, concurrent builds and malformed chunks.
#include "render/terrain/TerrainChunkBuilder.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTriShapeData.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/terrain/TerrainTriShape.h"
#include "render/world/QMWorldViewer.h"
#include "tests/support/TestShaderFactory.h"
#include "tests/support/render/TerrainChunkRecords.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMTerrainDefinitionBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

namespace terrainchunkbuilder
{
using qm::test::ListTerrainType;
using qm::test::MakeTerrainChunk;
using qm::test::SetTerrainHeight;
using qm::test::SetTerrainType;

constexpr float kK = 0.12856454f;
constexpr float kD = 1.4142099618911743f;
constexpr float kH = kD * 0.5f;
constexpr float kOffV[4] = {kD, kH, kH, 0.0f};
constexpr float kOffW[4] = {kH, kD, 0.0f, kH};
constexpr uint32_t kGrass = 3;
constexpr uint32_t kHole = 9;
constexpr uint64_t kNoDraw = 0x200000000ull;

// The world viewer's camera axes, as its camera test pins them.
TerrainCameraFrame WorldFrame()
{
    TerrainCameraFrame frame;
    frame.up = NiPoint3(-0.7069f, -0.05f, 0.7055f);
    frame.right = NiPoint3(0.7064f, 0.0f, 0.7078f);
    frame.direction = NiPoint3(-0.0354f, 0.9988f, 0.0353f);
    return frame;
}

NiPoint3 Expected(const TerrainCameraFrame& f, int r, int c, int k, int h, int d)
{
    const NiPoint3 origin(static_cast<float>(c + 1), 0.0f, -static_cast<float>(r + 1));
    return origin + f.up * (kOffV[k] + kK * static_cast<float>(h)) + f.right * kOffW[k] +
           f.direction * (0.00002f - 0.001f * static_cast<float>(d + 127));
}

::testing::AssertionResult Near(const NiPoint3& a, const NiPoint3& b, float tolerance = 2e-5f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

std::shared_ptr<QMTerrainDefinitionBase> Definition(int32_t type, const char* shader, int32_t tag,
                                                    bool hidden = false)
{
    auto definition = std::make_shared<QMTerrainDefinitionBase>();
    definition->SetValue1(type);
    QMTerrainVariant first;
    first.tileFlags = hidden ? kNoDraw : 0;
    definition->AddVariant(first);
    if (shader != nullptr)
    {
        auto description = std::make_shared<QMShaderDefinition>();
        description->SetShaderName(shader);
        description->SetTechniqueValue(0, tag);
        definition->SetShader(description);
    }
    return definition;
}

class FakeTerrainShaderFactory final : public TestShaderFactory
{
public:
    FakeTerrainShaderFactory() : m_shader(new NiShader)
    {
        m_shader->SetName(NiFixedString("QMTerrainShader"));
    }
    NiShader* RetrieveShader(const char* name, uint32_t implementation, bool) override
    {
        return implementation == 0 && m_shader->GetName() == NiFixedString(name) ? m_shader.operator->()
                                                                                 : nullptr;
    }
    NiShader* Shader() const { return m_shader; }

private:
    NiShaderPtr m_shader;
};

class TerrainChunkBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override
    {
        NiShaderFactory::SetInstance(nullptr);
        NiShutdown();
    }

    TerrainChunkBuilder::DefinitionLookup Lookup()
    {
        return [this](uint32_t key)
        {
            const auto found = definitions.find(key);
            return found != definitions.end() ? found->second : nullptr;
        };
    }

    std::map<uint32_t, std::shared_ptr<QMTerrainDefinitionBase>> definitions;
};

TEST_F(TerrainChunkBuilderTest, AFlatChunkDiffersOnlyByDiamondOffsetsAndBiasAndIsEvenlyGrey)
{
    const TerrainCameraFrame frame = WorldFrame();
    auto chunk = MakeTerrainChunk(96, 64, 5, kGrass);
    TerrainChunkBuilder builder(96, 64, chunk.get(), frame);
    ASSERT_FALSE(builder.IsEmpty());
    EXPECT_TRUE(Near(builder.GetBasePosition(), NiPoint3(95.5f, 0.0f, -64.5f)));
    for (int r = 0; r < 32; r += 7)
    {
        for (int c = 0; c < 32; c += 5)
        {
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(Near(builder.GetCorner(r, c, k), Expected(frame, r, c, k, 5, 5))) << r << c << k;
        }
    }
    NiPointer<NiNode> parent = new NiNode;
    BuildTerrainRenderMesh(builder, parent);
    ASSERT_EQ(builder.GetColours().GetCount(), 4096u);
    for (uint32_t i = 0; i < builder.GetColours().GetCount(); ++i)
    {
        const NiColorA& colour = builder.GetColours()[i];
        ASSERT_NEAR(colour.r, 0.8535f, 1e-5f) << i;
        ASSERT_EQ(colour.r, colour.g);
        ASSERT_EQ(colour.r, colour.b);
        ASSERT_EQ(colour.a, 1.0f);
    }
    // Vertices carry the base position.
    EXPECT_TRUE(
        Near(builder.GetPositions()[4 * 33 + 2], builder.GetCorner(1, 1, 2) + builder.GetBasePosition()));
}

TEST_F(TerrainChunkBuilderTest, HeightsRaiseCornersAlongTheUpAxis)
{
    const TerrainCameraFrame frame = WorldFrame();
    auto chunk = MakeTerrainChunk(0, 0, 0, kGrass);
    SetTerrainHeight(*chunk, 4, 7, 10);
    TerrainChunkBuilder builder(0, 0, chunk.get(), frame);
    // (4, 7) is corner 0 of cell (4, 7), 1 of (4, 6), 2 of (3, 7) and 3 of (3, 6).
    EXPECT_TRUE(Near(builder.GetCorner(4, 7, 0), Expected(frame, 4, 7, 0, 10, 0)));
    EXPECT_TRUE(Near(builder.GetCorner(4, 6, 1), Expected(frame, 4, 6, 1, 10, 0)));
    EXPECT_TRUE(Near(builder.GetCorner(3, 7, 2), Expected(frame, 3, 7, 2, 10, 0)));
    // Cell (3, 6): UL 0 < DR 10, so its depth heights are min(x, UL) = 0.
    EXPECT_TRUE(Near(builder.GetCorner(3, 6, 3), Expected(frame, 3, 6, 3, 10, 0)));
    // Cell (4, 7): UL equals DR, so the depth heights come from DR's side; only corner 0 is raised.
    EXPECT_TRUE(Near(builder.GetCorner(4, 7, 1), Expected(frame, 4, 7, 1, 0, 0)));
}

TEST_F(TerrainChunkBuilderTest, RowAndColumnZeroTakeTheirDepthHeightsFromTheBorder)
{
    const TerrainCameraFrame frame = WorldFrame();
    auto chunk = MakeTerrainChunk(0, 0, 0, kGrass);
    SetTerrainHeight(*chunk, -1, -1, -10);
    SetTerrainHeight(*chunk, -1, 0, -20);
    SetTerrainHeight(*chunk, 0, -1, -30);
    TerrainChunkBuilder builder(0, 0, chunk.get(), frame);
    EXPECT_EQ(builder.GetGridHeight(0, 0), -10);
    EXPECT_EQ(builder.GetGridHeight(0, 1), -20);
    EXPECT_EQ(builder.GetGridHeight(1, 0), -30);
    // UL -10 < DR 0: d = (UL, min(U, UL), min(L, UL), min(S, UL)).
    EXPECT_TRUE(Near(builder.GetCorner(0, 0, 0), Expected(frame, 0, 0, 0, 0, -10)));
    EXPECT_TRUE(Near(builder.GetCorner(0, 0, 1), Expected(frame, 0, 0, 1, 0, -20)));
    EXPECT_TRUE(Near(builder.GetCorner(0, 0, 2), Expected(frame, 0, 0, 2, 0, -30)));
    EXPECT_TRUE(Near(builder.GetCorner(0, 0, 3), Expected(frame, 0, 0, 3, 0, -10)));

    // UL 50 >= DR: d = (min(S, DR), min(D, DR), min(R, DR), DR).
    auto high = MakeTerrainChunk(0, 0, 0, kGrass);
    SetTerrainHeight(*high, -1, -1, 50);
    SetTerrainHeight(*high, 1, 1, 6);
    SetTerrainHeight(*high, 0, 1, 4);
    SetTerrainHeight(*high, 1, 0, 2);
    TerrainChunkBuilder other(0, 0, high.get(), frame);
    EXPECT_TRUE(Near(other.GetCorner(0, 0, 0), Expected(frame, 0, 0, 0, 0, 0)));
    EXPECT_TRUE(Near(other.GetCorner(0, 0, 1), Expected(frame, 0, 0, 1, 4, 2)));
    EXPECT_TRUE(Near(other.GetCorner(0, 0, 2), Expected(frame, 0, 0, 2, 2, 4)));
    EXPECT_TRUE(Near(other.GetCorner(0, 0, 3), Expected(frame, 0, 0, 3, 6, 6)));
}

TEST_F(TerrainChunkBuilderTest, NormalsOfFlatAndSlopedGround)
{
    auto flat = MakeTerrainChunk(0, 0, 12, kGrass);
    for (const auto& [r, c] : {std::pair{0, 0}, {16, 16}, {32, 32}, {0, 32}, {32, 0}})
        EXPECT_TRUE(Near(ComputeTerrainVertexNormal(*flat, r, c), NiPoint3(0.0f, -1.0f, 0.0f), 1e-6f));

    // Height 3 per column: every triangle of the fan has the same normal, unit(-k 3, -1, 0).
    auto slope = MakeTerrainChunk(0, 0, 0, kGrass);
    for (int r = -1; r <= 32; ++r)
    {
        for (int c = -1; c <= 32; ++c)
            SetTerrainHeight(*slope, r, c, static_cast<int8_t>(3 * c));
    }
    NiPoint3 expected(-kK * 3.0f, -1.0f, 0.0f);
    expected.Unitize();
    for (const auto& [r, c] : {std::pair{5, 5}, {0, 0}, {32, 32}, {32, 7}})
        EXPECT_TRUE(Near(ComputeTerrainVertexNormal(*slope, r, c), expected, 1e-5f)) << r << ", " << c;
    EXPECT_EQ(ComputeTerrainVertexNormal(*slope, 33, 0), NiPoint3::ZERO);
}

// On uneven ground every corner and every vertex grey is the one-point-at-a-time value to the
// bit: the corner sum in its order, and the shading of the vertex normal.
TEST_F(TerrainChunkBuilderTest, CornersAndGreysOfUnevenGroundMatchThePointByPointValues)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kGrass);
    for (int r = -1; r <= 32; ++r)
    {
        for (int c = -1; c <= 32; ++c)
            SetTerrainHeight(*chunk, r, c, static_cast<int8_t>(((r * 7 + c * 13) % 41) - 20));
    }
    const TerrainCameraFrame frame = WorldFrame();
    TerrainChunkBuilder builder(64, 96, chunk.get(), frame);
    builder.SetDefinitionLookup(Lookup());
    NiPointer<NiNode> terrain = new NiNode;
    BuildTerrainRenderMesh(builder, terrain);
    ASSERT_EQ(builder.GetColours().GetCount(), 4096u);
    const NiPoint3 light(0.0f, -0.707f, -0.707f);
    const int rows[4] = {0, 0, 1, 1};
    const int columns[4] = {0, 1, 0, 1};
    for (int r = 0; r < 32; ++r)
    {
        for (int c = 0; c < 32; ++c)
        {
            const auto h = [&](int gr, int gc) { return static_cast<int>(builder.GetGridHeight(gr, gc)); };
            const int ul = h(r, c), u = h(r, c + 1), l = h(r + 1, c), self = h(r + 1, c + 1);
            const int right = h(r + 1, c + 2), down = h(r + 2, c + 1), downRight = h(r + 2, c + 2);
            const int heights[4] = {self, right, down, downRight};
            const int depths[4] = {ul < downRight ? ul : std::min(self, downRight),
                                   ul < downRight ? std::min(u, ul) : std::min(down, downRight),
                                   ul < downRight ? std::min(l, ul) : std::min(right, downRight),
                                   ul < downRight ? std::min(self, ul) : downRight};
            for (int k = 0; k < 4; ++k)
            {
                const NiPoint3 expected = Expected(frame, r, c, k, heights[k], depths[k]);
                const NiPoint3& corner = builder.GetCorner(r, c, k);
                ASSERT_EQ(corner.x, expected.x) << r << " " << c << " " << k;
                ASSERT_EQ(corner.y, expected.y) << r << " " << c << " " << k;
                ASSERT_EQ(corner.z, expected.z) << r << " " << c << " " << k;
                const float grey =
                    (ComputeTerrainVertexNormal(*chunk, r + rows[k], c + columns[k]).Dot(light) + 1.0f) *
                    0.5f;
                const NiColorA& colour = builder.GetColours()[static_cast<uint32_t>((r * 32 + c) * 4 + k)];
                ASSERT_EQ(colour.r, grey) << r << " " << c << " " << k;
                ASSERT_EQ(colour.g, grey);
                ASSERT_EQ(colour.a, 1.0f);
            }
        }
    }
}

TEST_F(TerrainChunkBuilderTest, ThePickMeshCoversEveryCellAndNamesTheCellUnderItsCoordinates)
{
    auto chunk = MakeTerrainChunk(320, 640, 0, kGrass);
    for (int c = 0; c < 32; ++c)
        SetTerrainType(*chunk, 3, c, kHole);
    ListTerrainType(*chunk, kHole);
    definitions[kHole] = Definition(kHole, nullptr, 0, true);
    TerrainChunkBuilder builder(320, 640, chunk.get(), WorldFrame());
    builder.SetDefinitionLookup(Lookup());
    NiPointer<NiNode> pick = new NiNode;
    BuildTerrainPickMesh(builder, pick);
    ASSERT_EQ(pick->GetChildCount(), 1u);
    auto* node = NiDynamicCast(QMTerrainCollisionNode, pick->GetAt(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetChunkKey(), chunk->key.load());
    auto* data = NiDynamicCast(NiTriShapeData, node->GetModelData());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetVertexCount(), 4096u);
    EXPECT_EQ(data->GetTriangleCount(), 2048u);
    EXPECT_EQ(data->GetTextureSets(), 1u);
    // The quad whose coordinates hold (31.9, 0.2) is the cell at row 0, column 31.
    const NiPoint2* uv = data->GetTextures();
    int found = -1;
    for (int quad = 0; quad < 1024; ++quad)
    {
        const NiPoint2& a = uv[quad * 4];
        const NiPoint2& d = uv[quad * 4 + 3];
        if (a.x <= 31.9f && 31.9f < d.x && a.y <= 0.2f && 0.2f < d.y)
            found = quad;
    }
    EXPECT_EQ(found, 31);
    int32_t x = 0;
    int32_t y = 0;
    node->GetHitCell(31.9f, 0.2f, x, y);
    EXPECT_EQ(x, 351);
    EXPECT_EQ(y, 640);
    EXPECT_TRUE(
        Near(data->GetVertices()[31 * 4 + 1], builder.GetCorner(0, 31, 1) + builder.GetBasePosition()));
}

TEST_F(TerrainChunkBuilderTest, HiddenTypesLeaveHolesInTheDrawnMeshOnly)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kGrass);
    for (const auto& [r, c] : {std::pair{4, 4}, {4, 5}, {20, 31}})
        SetTerrainType(*chunk, r, c, kHole);
    ListTerrainType(*chunk, kHole);
    definitions[kGrass] = Definition(kGrass, "QMTerrainShader", 1);
    definitions[kHole] = Definition(kHole, nullptr, 0, true);
    TerrainChunkBuilder builder(0, 0, chunk.get(), WorldFrame());
    builder.SetDefinitionLookup(Lookup());
    NiPointer<NiNode> terrain = new NiNode;
    BuildTerrainRenderMesh(builder, terrain);
    EXPECT_EQ(builder.GetPositions().GetCount(), 4u * 1021u);
    EXPECT_EQ(builder.GetIndices().GetCount(), 6u * 1021u);
    ASSERT_EQ(terrain->GetChildCount(), 1u);
    auto* shape = NiDynamicCast(TerrainTriShape, terrain->GetAt(0));
    ASSERT_NE(shape, nullptr);
    auto* data = NiDynamicCast(NiTriShapeData, shape->GetModelData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetVertexCount(), 4u * 1021u);
    EXPECT_EQ(data->GetTriangleCount(), 2u * 1021u);
    EXPECT_EQ(data->GetTextureSets(), 2u);
    EXPECT_EQ(data->GetNormals(), nullptr);
    // Set 1 (chunk-relative) of every quad's first corner: the hidden cells are not among them.
    const NiPoint2* set1 = data->GetTextures() + data->GetVertexCount();
    std::vector<bool> drawn(1024, false);
    for (uint32_t quad = 0; quad < 1021; ++quad)
    {
        const NiPoint2& first = set1[quad * 4];
        drawn[static_cast<size_t>(std::lround(first.y * 32.0f) * 32 + std::lround(first.x * 32.0f))] = true;
    }
    EXPECT_FALSE(drawn[4 * 32 + 4]);
    EXPECT_FALSE(drawn[4 * 32 + 5]);
    EXPECT_FALSE(drawn[20 * 32 + 31]);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), true), 1021);

    NiPointer<NiNode> pick = new NiNode;
    BuildTerrainPickMesh(builder, pick);
    EXPECT_EQ(builder.GetPositions().GetCount(), 4096u);
    EXPECT_EQ(builder.GetIndices().GetCount(), 6144u);

    // All hidden: no drawn shape, the pick mesh still whole.
    auto hole = MakeTerrainChunk(0, 0, 0, kHole);
    TerrainChunkBuilder empty(0, 0, hole.get(), WorldFrame());
    empty.SetDefinitionLookup(Lookup());
    NiPointer<NiNode> none = new NiNode;
    BuildTerrainRenderMesh(empty, none);
    EXPECT_EQ(none->GetChildCount(), 0u);
    NiPointer<NiNode> pickAll = new NiNode;
    BuildTerrainPickMesh(empty, pickAll);
    EXPECT_EQ(pickAll->GetChildCount(), 1u);
}

TEST_F(TerrainChunkBuilderTest, QuadsCoordinatesShapeMaterialAndProperties)
{
    auto* factory = new FakeTerrainShaderFactory;
    NiShaderFactory::SetInstance(factory);
    auto chunk = MakeTerrainChunk(64, 32, 0, kGrass);
    definitions[kGrass] = Definition(kGrass, "QMTerrainShader", 1);
    TerrainChunkBuilder builder(64, 32, chunk.get(), WorldFrame());
    builder.SetDefinitionLookup(Lookup());
    NiPointer<NiNode> terrain = new NiNode;
    BuildTerrainRenderMesh(builder, terrain);
    // Quad of cell (row 2, column 5): indices a, a+2, a+1, a+1, a+2, a+3.
    const uint32_t quad = 2 * 32 + 5;
    const uint16_t a = static_cast<uint16_t>(quad * 4);
    const uint16_t order[6] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(builder.GetIndices()[quad * 6 + i], a + order[i]);
    auto* shape = NiDynamicCast(TerrainTriShape, terrain->GetAt(0));
    ASSERT_NE(shape, nullptr);
    auto* data = NiDynamicCast(NiTriShapeData, shape->GetModelData());
    const NiPoint2* set0 = data->GetTextures();
    const NiPoint2* set1 = set0 + data->GetVertexCount();
    const NiPoint2 world[4] = {{69.0f, -34.0f}, {70.0f, -34.0f}, {69.0f, -35.0f}, {70.0f, -35.0f}};
    const NiPoint2 local[4] = {
        {5 / 32.0f, 2 / 32.0f}, {6 / 32.0f, 2 / 32.0f}, {5 / 32.0f, 3 / 32.0f}, {6 / 32.0f, 3 / 32.0f}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(set0[a + k], world[k]) << k;
        EXPECT_EQ(set1[a + k], local[k]) << k;
    }
    EXPECT_EQ(shape->GetUserWord(), 1u);
    auto* material = dynamic_cast<NiSingleShaderMaterial*>(shape->GetActiveMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), factory->Shader());
    auto* alpha = static_cast<NiAlphaProperty*>(shape->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetFlags(), 0x12ED);
    EXPECT_EQ(alpha->GetTestRef(), 0);
    auto* texturing = NiDynamicCast(QMTerrainTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetApplyMode(), 0u);
    EXPECT_EQ(texturing->GetLayers().size(), 1u);
}

TEST_F(TerrainChunkBuilderTest, LayersSortByOrderKeyAndKeepListOrderForEqualKeys)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kGrass);
    chunk->terrainTypes = {40, 41, 42, 43};
    definitions[40] = Definition(2013, "QMTerrainShader", 1);
    definitions[41] = Definition(5, "QMWaterTerrainLayer", 2);
    definitions[42] = Definition(13, "QMTerrainShader", 3);
    definitions[43] = Definition(7, "QMBumpMapTerrainLayer", 4);
    const auto tags = [&]()
    {
        TerrainChunkBuilder builder(0, 0, chunk.get(), WorldFrame());
        builder.SetDefinitionLookup(Lookup());
        NiPointer<NiNode> terrain = new NiNode;
        BuildTerrainRenderMesh(builder, terrain);
        auto* shape = NiDynamicCast(TerrainTriShape, terrain->GetAt(0));
        std::vector<int32_t> result;
        auto* texturing =
            NiDynamicCast(QMTerrainTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
        for (const auto& layer : texturing->GetLayers())
            result.push_back(layer->GetInt(0));
        return result;
    };
    EXPECT_EQ(tags(), (std::vector<int32_t>{4, 1, 3, 2}));
    chunk->terrainTypes = {43, 42, 41, 40};
    EXPECT_EQ(tags(), (std::vector<int32_t>{4, 3, 1, 2}));
}

TEST_F(TerrainChunkBuilderTest, SharedCornersOfNeighbouringCellsMeetOnScreenThroughTheWorldCamera)
{
    QMWorldViewer viewer;
    ASSERT_TRUE(viewer.CreateCamera());
    NiCamera* camera = viewer.GetCamera();
    ASSERT_NE(camera, nullptr);
    auto chunk = MakeTerrainChunk(992, 992, 0, kGrass);
    // The frame the world viewer published when it made its camera.
    TerrainChunkBuilder builder(992, 992, chunk.get());
    const NiPoint3 base = builder.GetBasePosition();
    camera->SetTranslate(base + NiPoint3(16.0f, 0.0f, -16.0f) - viewer.GetViewDirection() * 10.0f);
    camera->Update(0.0f, true);
    const auto screen = [&](const NiPoint3& p)
    {
        float x = 0.0f;
        float y = 0.0f;
        camera->WorldPtToScreenPt(p + base, x, y);
        return std::pair{x, y};
    };
    // One pixel of a 1024-wide view is about 0.001 of the port; the corners agree far closer.
    constexpr float kTolerance = 1e-4f;
    for (int r = 0; r < 31; r += 3)
    {
        for (int c = 0; c < 31; c += 3)
        {
            const auto a = screen(builder.GetCorner(r, c, 1));
            const auto b = screen(builder.GetCorner(r, c + 1, 0));
            EXPECT_NEAR(a.first, b.first, kTolerance) << r << ", " << c;
            EXPECT_NEAR(a.second, b.second, kTolerance) << r << ", " << c;
            const auto below = screen(builder.GetCorner(r, c, 2));
            const auto next = screen(builder.GetCorner(r + 1, c, 0));
            EXPECT_NEAR(below.first, next.first, kTolerance) << r << ", " << c;
            EXPECT_NEAR(below.second, next.second, kTolerance) << r << ", " << c;
            const auto diagonal = screen(builder.GetCorner(r, c, 3));
            const auto across = screen(builder.GetCorner(r + 1, c + 1, 0));
            EXPECT_NEAR(diagonal.first, across.first, kTolerance) << r << ", " << c;
            EXPECT_NEAR(diagonal.second, across.second, kTolerance) << r << ", " << c;
        }
    }
}

TEST_F(TerrainChunkBuilderTest, ConcurrentBuildsUnderTheMaterialLockMakeEqualMeshes)
{
    auto* factory = new FakeTerrainShaderFactory;
    NiShaderFactory::SetInstance(factory);
    auto chunk = MakeTerrainChunk(0, 0, 0, kGrass);
    for (int r = 0; r < 32; ++r)
        SetTerrainHeight(*chunk, r, (r * 7) % 32, static_cast<int8_t>(r * 3 - 40));
    definitions[kGrass] = Definition(kGrass, "QMTerrainShader", 1);
    const TerrainCameraFrame frame = WorldFrame();
    constexpr int kThreads = 4;
    std::vector<NiPointer<NiNode>> parents(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        parents[t] = new NiNode;
        threads.emplace_back(
            [&, t]()
            {
                for (int i = 0; i < 3; ++i)
                {
                    TerrainChunkBuilder builder(0, 0, chunk.get(), frame);
                    builder.SetDefinitionLookup(Lookup());
                    BuildTerrainPickMesh(builder, parents[t]);
                    BuildTerrainRenderMesh(builder, parents[t]);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    TerrainChunkBuilder reference(0, 0, chunk.get(), frame);
    reference.SetDefinitionLookup(Lookup());
    reference.BuildRenderMesh(nullptr);
    for (const NiPointer<NiNode>& parent : parents)
    {
        ASSERT_EQ(parent->GetChildCount(), 6u);
        for (uint32_t i = 0; i < parent->GetChildCount(); ++i)
        {
            auto* shape = NiDynamicCast(TerrainTriShape, parent->GetAt(i));
            if (shape == nullptr)
                continue;
            auto* material = dynamic_cast<NiSingleShaderMaterial*>(shape->GetActiveMaterial());
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->GetShader(), factory->Shader());
            const NiPoint3* vertices = shape->GetModelData()->GetVertices();
            for (uint32_t v = 0; v < reference.GetPositions().GetCount(); v += 97)
                EXPECT_EQ(vertices[v], reference.GetPositions()[v]);
        }
    }
}

TEST_F(TerrainChunkBuilderTest, MalformedChunksBuildNothingAndExtremeHeightsStayFinite)
{
    NiPointer<NiNode> pick = new NiNode;
    NiPointer<NiNode> terrain = new NiNode;
    TerrainChunkBuilder none(0, 0, nullptr, WorldFrame());
    EXPECT_TRUE(none.IsEmpty());
    BuildTerrainPickMesh(none, pick);
    BuildTerrainRenderMesh(none, terrain);
    auto truncated = MakeTerrainChunk(0, 0, 0, kGrass);
    truncated->cells.resize(31 * 32);
    TerrainChunkBuilder cut(0, 0, truncated.get(), WorldFrame());
    EXPECT_TRUE(cut.IsEmpty());
    BuildTerrainPickMesh(cut, pick);
    BuildTerrainRenderMesh(cut, terrain);
    EXPECT_EQ(pick->GetChildCount(), 0u);
    EXPECT_EQ(terrain->GetChildCount(), 0u);
    EXPECT_EQ(ComputeTerrainVertexNormal(*truncated, 3, 3), NiPoint3::ZERO);

    // Alternating extreme heights and unknown terrain types with no definition.
    auto odd = MakeTerrainChunk(0, 0, 0, 0xFFFFFFFFu);
    for (int r = -1; r <= 32; ++r)
    {
        for (int c = -1; c <= 32; ++c)
            SetTerrainHeight(*odd, r, c, ((r + c) & 1) != 0 ? int8_t{127} : int8_t{-128});
    }
    odd->terrainTypes = {0xFFFFFFFFu, 0u, 12345u};
    TerrainChunkBuilder builder(0, 0, odd.get(), WorldFrame());
    builder.SetDefinitionLookup(Lookup());
    BuildTerrainPickMesh(builder, pick);
    BuildTerrainRenderMesh(builder, terrain);
    EXPECT_EQ(pick->GetChildCount(), 1u);
    ASSERT_EQ(terrain->GetChildCount(), 1u);
    for (uint32_t i = 0; i < builder.GetPositions().GetCount(); ++i)
    {
        const NiPoint3& p = builder.GetPositions()[i];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        const NiColorA& colour = builder.GetColours()[i];
        ASSERT_TRUE(colour.r >= 0.0f && colour.r <= 1.0f) << i;
    }
}
} // namespace terrainchunkbuilder
