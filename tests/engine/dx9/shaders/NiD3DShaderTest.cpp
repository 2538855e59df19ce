// The D3D shader base: the pipeline order with and without passes, the pass queries, declaration
// entries, packing once per draw (on every pass for a volatile skin partition) and the
// uninitialised state.
#include "engine/dx9/shaders/NiD3DShader.h"

#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/resources/DX9ResourceTestScope.h"
#include "tests/engine/dx9/shaders/D3DShaderTestScope.h"

namespace
{
using namespace dx9test;

class D3DShaderBaseTest : public D3DShaderTest
{
protected:
    void SetUp() override
    {
        D3DShaderTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        m_spShader = new NiD3DShader;
        ASSERT_TRUE(m_spShader->Initialize());
    }
    void TearDown() override
    {
        m_spShader = nullptr;
        D3DShaderTest::TearDown();
    }

    // Runs the renderer's pipeline for one unskinned draw and answers the passes drawn.
    uint32_t Draw(NiGeometry* geometry, NiGeometryBufferData* buffer)
    {
        const NiTransform world;
        const NiBound bound;
        if (m_spShader->PreProcessPipeline(geometry, nullptr, buffer, nullptr, nullptr, world, bound) != 0)
        {
            return 0;
        }
        m_spShader->UpdatePipeline(geometry, nullptr, buffer, nullptr, nullptr, world, bound);
        uint32_t drawn = 0;
        for (uint32_t left = m_spShader->FirstPass(); left != 0; left = m_spShader->NextPass())
        {
            m_spShader->SetupRenderingPass(geometry, nullptr, buffer, nullptr, nullptr, world, bound);
            m_spShader->SetupTransformations(geometry, nullptr, nullptr, buffer, nullptr, nullptr, world,
                                             bound);
            m_spShader->PrepareGeometryForRendering(geometry, nullptr, buffer, nullptr);
            m_spShader->SetupShaderPrograms(geometry, nullptr, nullptr, buffer, nullptr, nullptr, world,
                                            bound);
            ++drawn;
        }
        m_spShader->PostProcessPipeline(geometry, nullptr, buffer, nullptr, nullptr, world, bound);
        return drawn;
    }

    void AddPass(uint32_t textureFactor)
    {
        NiD3DPass* pass = NiD3DPass::CreateNewPass();
        pass->GetOrCreateRenderStateGroup()->SetRenderState(d3d::RS_TEXTUREFACTOR, textureFactor, true);
        m_spShader->SetPass(m_spShader->GetPassCount(), pass);
        pass->DecRefCount();
    }

    NiD3DShaderPtr m_spShader;
};

TEST_F(D3DShaderBaseTest, AShaderWithoutPassesDrawsNothingButRunsPreAndPost)
{
    NiD3DRenderStateGroup* group = NiD3DRenderStateGroup::GetFreeRenderStateGroup();
    group->SetRenderState(d3d::RS_FOGCOLOR, 0x00ABCDEFu, true);
    m_spShader->SetRenderStateGroup(group);
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    state->SetRenderState(d3d::RS_FOGCOLOR, 5);
    Log().Clear();
    EXPECT_EQ(Draw(nullptr, nullptr), 0u);
    // Applied by the pre-processing, put back by the post-processing.
    EXPECT_EQ(Calls("SetRenderState"),
              (std::vector<std::string>{"SetRenderState(34, 11259375)", "SetRenderState(34, 5)"}));
    EXPECT_TRUE(m_spShader->GetVSPresentAllPasses());
    EXPECT_TRUE(m_spShader->GetPSPresentAllPasses());
    EXPECT_FALSE(m_spShader->GetVSPresentAnyPass());
    EXPECT_FALSE(m_spShader->GetPSPresentAnyPass());
}

TEST_F(D3DShaderBaseTest, NextPassAfterTheLastAnswersZeroAndKeepsTheLastPass)
{
    AddPass(1);
    AddPass(2);
    EXPECT_EQ(m_spShader->FirstPass(), 2u);
    EXPECT_EQ(m_spShader->GetCurrentPass(), m_spShader->GetPass(0));
    EXPECT_EQ(m_spShader->NextPass(), 1u);
    EXPECT_EQ(m_spShader->NextPass(), 0u);
    EXPECT_EQ(m_spShader->GetCurrentPass(), m_spShader->GetPass(1));
    EXPECT_EQ(m_spShader->GetPass(1)->GetRefCount(), 2);
    EXPECT_EQ(Draw(nullptr, nullptr), 2u);
    EXPECT_FALSE(m_spShader->GetVSPresentAllPasses());
    m_spShader->ResetPasses();
    EXPECT_EQ(m_spShader->GetPassCount(), 0u);
    EXPECT_EQ(m_spShader->GetCurrentPass(), nullptr);
}

TEST_F(D3DShaderBaseTest, SixteenDeclarationEntriesGiveFifteenAndTheEndMark)
{
    NiShaderDeclaration::SemanticDesc semantics[NiShaderDeclaration::kMaxSemantics];
    EXPECT_FALSE(m_spShader->GetVertexInputSemantics(semantics));
    EXPECT_EQ(semantics[0].m_uiUsageIndex, NiShaderDeclaration::kUseDefaults);

    NiShaderDeclarationPtr declaration = m_spRenderer->CreateShaderDeclaration(8, 2);
    ASSERT_NE(declaration, nullptr);
    for (uint32_t stream = 0; stream < 2; ++stream)
    {
        for (uint32_t i = 0; i < 8; ++i)
        {
            declaration->SetEntry(stream, i, NiShaderDeclaration::SHADERPARAM_TEXCOORD0, 2,
                                  NiShaderDeclaration::GetSemanticName(NiShaderDeclaration::USAGE_TEXCOORD),
                                  stream * 8 + i, 0);
        }
    }
    m_spShader->SetShaderDecl(declaration);
    ASSERT_TRUE(m_spShader->GetVertexInputSemantics(semantics));
    EXPECT_EQ(semantics[14].m_uiUsageIndex, 14u);
    EXPECT_EQ(semantics[14].m_uiStreamIndex, 1u);
    EXPECT_EQ(semantics[15].m_uiUsageIndex, NiShaderDeclaration::kEndOfList);
}

TEST_F(D3DShaderBaseTest, StaticGeometryIsPackedOnce)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    data->SetConsistency(NiGeometryData::STATIC);
    ASSERT_TRUE(m_spRenderer->GetGeometryGroupManager()->AddObjectToGroup(
        m_spRenderer->GetStaticGeometryGroup(), data));
    NiPointer<NiTriShape> shape =
        new NiTriShape(static_cast<NiTriShapeData*>(static_cast<NiGeometryData*>(data)));
    NiShaderDeclarationPtr declaration = m_spRenderer->CreateShaderDeclaration(4, 1);
    declaration->SetEntry(0, NiShaderDeclaration::SHADERPARAM_POSITION,
                          NiShaderDeclaration::PARAMTYPE_FLOAT3);
    shape->SetShaderDeclaration(declaration);
    auto* buffer = static_cast<NiGeometryBufferData*>(data->GetRendererData());
    ASSERT_NE(buffer, nullptr);
    AddPass(1);
    AddPass(2);
    Log().Clear();
    EXPECT_EQ(Draw(shape, buffer), 2u);
    const size_t locks = Log().Count("VertexBuffer::Lock");
    EXPECT_GE(locks, 1u);
    EXPECT_TRUE(buffer->IsComplete());
    // Both passes bind the packed stream.
    EXPECT_EQ(Log().Count("SetStreamSource"), 2u);
    Log().Clear();
    EXPECT_EQ(Draw(shape, buffer), 2u);
    EXPECT_EQ(Log().Count("VertexBuffer::Lock"), 0u);
    EXPECT_EQ(Log().Count("SetStreamSource"), 2u);
}

// A skin partition drawn in two passes: volatile data is packed again on the second pass, other
// data on the first pass only (the static group leaves data mutable; the dynamic group makes it
// volatile).
TEST_F(D3DShaderBaseTest, VolatileDataIsRepackedOnEveryPassThatDrawsASkinPartition)
{
    AddPass(1);
    AddPass(2);
    for (const uint16_t consistency : {NiGeometryData::VOLATILE, NiGeometryData::MUTABLE})
    {
        NiGeometryDataPtr data = MakeData(FixtureTriangle());
        data->SetConsistency(consistency);
        NiSkinInstancePtr skin = new NiSkinInstance;
        NiSkinPartitionPtr partitions = new NiSkinPartition;
        auto* parts = new NiSkinPartition::Partition[1];
        FillPartition(parts[0], {0, 1, 2}, 1, {1, 1, 1}, {0, 0, 0});
        partitions->SetPartitions(1, parts);
        skin->SetSkinPartition(partitions);
        const bool isVolatile = consistency == NiGeometryData::VOLATILE;
        NiDX9GeometryGroupManager* groups = m_spRenderer->GetGeometryGroupManager();
        groups->SetHardwareSkinning(true);
        ASSERT_TRUE(groups->AddObjectToGroup(isVolatile ? m_spRenderer->GetDynamicGeometryGroup()
                                                        : m_spRenderer->GetStaticGeometryGroup(),
                                             data, skin));
        ASSERT_EQ(data->GetConsistency(), consistency);
        auto* buffer = static_cast<NiGeometryBufferData*>(parts[0].m_pvRendererData);
        ASSERT_NE(buffer, nullptr);
        NiPointer<NiTriShape> shape =
            new NiTriShape(static_cast<NiTriShapeData*>(static_cast<NiGeometryData*>(data)));
        const NiTransform world;
        const NiBound bound;
        ASSERT_EQ(m_spShader->PreProcessPipeline(shape, nullptr, buffer, nullptr, nullptr, world, bound), 0u);
        std::vector<size_t> locks;
        for (uint32_t left = m_spShader->FirstPass(); left != 0; left = m_spShader->NextPass())
        {
            Log().Clear();
            EXPECT_EQ(m_spShader->PrepareGeometryForRendering(shape, &parts[0], buffer, nullptr), buffer);
            locks.push_back(Log().Count("VertexBuffer::Lock"));
        }
        m_spShader->PostProcessPipeline(shape, nullptr, buffer, nullptr, nullptr, world, bound);
        ASSERT_EQ(locks.size(), 2u);
        EXPECT_GE(locks[0], 1u) << "the first pass packs";
        EXPECT_EQ(locks[1] >= 1u, isVolatile) << "volatile: " << isVolatile;
        EXPECT_TRUE(groups->RemoveObjectFromGroup(skin));
    }
}

TEST_F(D3DShaderBaseTest, AnUninitialisedShaderDrawsNothingUntilRecreated)
{
    AddPass(1);
    m_spShader->DestroyRendererData();
    EXPECT_FALSE(m_spShader->IsInitialized());
    EXPECT_EQ(Draw(nullptr, nullptr), 0u);
    m_spShader->RecreateRendererData();
    EXPECT_TRUE(m_spShader->IsInitialized());
    EXPECT_EQ(Draw(nullptr, nullptr), 1u);

    NiD3DShaderPtr unbound = new NiD3DShader;
    EXPECT_FALSE(unbound->IsInitialized());
    EXPECT_EQ(
        unbound->PreProcessPipeline(nullptr, nullptr, nullptr, nullptr, nullptr, NiTransform(), NiBound()),
        static_cast<uint32_t>(-1));
}
} // namespace

namespace
{
using namespace dx9test;

class CountingShader : public NiD3DShader
{
public:
    void OnDeviceLost() override { ++m_lost; }
    void OnDeviceReset() override { ++m_reset; }
    int m_lost = 0;
    int m_reset = 0;
};

class D3DShaderRendererTest : public D3DShaderTest
{
};

TEST_F(D3DShaderRendererTest, CreationMakesTheDefaultShaderAndItsMaterial)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    ASSERT_NE(m_spRenderer->GetDefaultShader(), nullptr);
    EXPECT_TRUE(m_spRenderer->GetDefaultShader()->IsInitialized());
    ASSERT_NE(m_spRenderer->GetDefaultShaderMaterial(), nullptr);
    // A shader-model-3 device keeps the engine's own default material.
    EXPECT_NE(m_spRenderer->GetDefaultMaterial(), m_spRenderer->GetDefaultShaderMaterial());
    EXPECT_EQ(NiD3DShaderInterface::GetRenderer(), m_spRenderer);

    m_spRenderer = nullptr;
    Profile().caps.pixelShaderVersion = 0xFFFF0104u;
    RestartLibrary();
    ASSERT_NE(CreateRenderer(), nullptr);
    EXPECT_EQ(m_spRenderer->GetDefaultMaterial(), m_spRenderer->GetDefaultShaderMaterial());
}

TEST_F(D3DShaderRendererTest, RegisteredShadersHearOfLossAndReset)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<CountingShader> shader = new CountingShader;
    ASSERT_TRUE(shader->Initialize());
    m_spRenderer->RegisterD3DShader(shader);
    m_spRenderer->RegisterD3DShader(shader);
    EXPECT_EQ(m_spRenderer->GetD3DShaders().size(), 1u);
    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
    EXPECT_EQ(shader->m_lost, 1);
    EXPECT_EQ(shader->m_reset, 1);
    // A destroyed shader leaves the list.
    shader = nullptr;
    EXPECT_TRUE(m_spRenderer->GetD3DShaders().empty());
}
} // namespace
