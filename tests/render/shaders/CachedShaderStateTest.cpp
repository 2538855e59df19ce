// Cached shader states, the caching tri shape and the override sorter on the recording device:
// a generic-shader draw recorded into a state, the instance chosen by eye mode and skin, record
// reuse, the registers' copy, the fog constants, the replay's draw and the shape's cache marks.
#include "render/shaders/CachedShaderState.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/scene/NiFogProperty.h"
#include "render/shaderlib/OverriddenShaderSlot.h"
#include "render/shaders/CachingTriShape.h"
#include "render/shaders/IronhelmShaders.h"
#include "render/shaders/ShaderOverrideSorter.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;

template <class Eye, class Transform>
using Instance = CachedGenericShaderStateTemplate<ViewProjUpdater, Eye, Transform>;

class CachedShaderStateTest : public programshadertest::ProgramShaderTest
{
protected:
    void SetUp() override
    {
        ProgramShaderTest::SetUp();
        for (const char* name : kGenericSources)
        {
            m_kFiles.Put(name, ReadSource(name));
        }
        m_spShader = new GenericShader;
        ASSERT_TRUE(m_spShader->Initialize());
        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spCamera->SetRotate(NiMatrix3(NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0)));
        m_spCamera->SetTranslate(NiPoint3(0, 0, 5));
        m_spCamera->Update(0.0f);
    }
    void TearDown() override
    {
        m_kCaching.clear();
        m_spShader = nullptr;
        m_spCamera = nullptr;
        CorvelShaderLibrary::SetBonePaletteProvider(nullptr);
        SetOutputColorSpace(GetSRGBColorSpace());
        RenderStateSnapshot::ShutdownCache();
        ProgramShaderTest::TearDown();
    }

    // A caching quad drawn by the generic shader with a base map and the extra properties.
    CachingTriShape* Caching(std::initializer_list<NiProperty*> extra = {}, uint16_t sets = 1)
    {
        NiPointer<NiTriShape> quad = LitQuad(-1, 1, 1, -1, 0.0f, sets);
        auto* shape = new CachingTriShape(static_cast<NiTriShapeData*>(quad->GetModelData()));
        m_kCaching.emplace_back(shape);
        auto* material = new GenericShaderTexturingProperty;
        material->SetMap(NTP::BASE_INDEX,
                         new NTP::Map(Texture(2, 2), 0, NTP::CLAMP_S_CLAMP_T, NTP::FILTER_NEAREST));
        shape->AttachProperty(material);
        for (NiProperty* property : extra)
        {
            shape->AttachProperty(property);
        }
        shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(m_spShader, true));
        shape->UpdateProperties();
        shape->UpdateEffects();
        shape->Update(0.0f);
        return shape;
    }
    // Runs `draw` inside a frame with the test camera.
    template <class Draw> bool InFrame(Draw&& draw)
    {
        if (!m_spRenderer->BeginFrame() ||
            !m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                       NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        m_spRenderer->SetCameraData(m_spCamera);
        const bool result = draw();
        m_spRenderer->EndUsingRenderTargetGroup();
        return m_spRenderer->EndFrame() && m_spRenderer->DisplayFrame() && result;
    }
    bool Cache(CachingTriShape* shape)
    {
        return InFrame([&] { return shape->RenderAndCache(m_spRenderer); });
    }
    bool Replay(CachingTriShape* shape)
    {
        return InFrame([&] { return shape->RenderCached(m_spRenderer); });
    }
    NiDX9RenderState& Record() { return *m_spRenderer->GetRenderState(); }
    CachedShaderState* Create(uint32_t eyeMode, bool skinned, NiGeometry* geometry, CachedShaderState** slot)
    {
        return CreateCachedGenericShaderState(m_spShader->GetVertexProgram(), eyeMode, skinned, geometry,
                                              m_spShader->GetPixelProgram(), Record(), slot);
    }

    NiPointer<GenericShader> m_spShader;
    NiPointer<NiCamera> m_spCamera;
    std::vector<NiPointer<CachingTriShape>> m_kCaching;
};

TEST_F(CachedShaderStateTest, AGenericDrawIsRecordedAndMarksTheShapeValid)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    EXPECT_EQ(shape->GetCacheState(), CachingTriShape::kCacheValid);
    CachedShaderState* state = shape->GetCachedState();
    ASSERT_NE(state, nullptr);
    EXPECT_GT(state->GetVertexRegisterCount(), 0u);
    EXPECT_GT(state->GetTextureCount(), 0u);
    EXPECT_NE(state->GetSnapshot(), nullptr);
    EXPECT_NE(state->GetVertexShader(), nullptr);
    EXPECT_NE(state->GetPixelShader(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(state->GetVertexRegisters()) % 16, 0u) << "aligned register copy";
    EXPECT_EQ(state->GetStorageSize(),
              16 * (state->GetVertexRegisterCount() + state->GetPixelRegisterCount()) +
                  4 * state->GetTextureCount());
}

struct InstanceCase
{
    uint32_t eyeMode;
    bool skinned;
    const char* expected;
};

TEST_F(CachedShaderStateTest, EyeModeAndSkinChooseTheInstance)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    const InstanceCase cases[] = {
        {0, false, "none rigid"},    {0, true, "none skinned"}, {1, false, "vertex rigid"},
        {1, true, "vertex skinned"}, {2, false, "pixel rigid"}, {2, true, "pixel skinned"},
        {3, false, "both rigid"},    {3, true, "both skinned"},
    };
    for (const InstanceCase& c : cases)
    {
        CachedShaderState* slot = nullptr;
        CachedShaderState* state = Create(c.eyeMode, c.skinned, shape, &slot);
        ASSERT_NE(state, nullptr) << c.expected;
        EXPECT_EQ(slot, state) << c.expected;
        const char* made =
            dynamic_cast<Instance<NULLRegisterUpdater, RigidTransformUpdater>*>(state)     ? "none rigid"
            : dynamic_cast<Instance<NULLRegisterUpdater, SkinnedTransformUpdater>*>(state) ? "none skinned"
            : dynamic_cast<Instance<EyeVertexUpdater, RigidTransformUpdater>*>(state)      ? "vertex rigid"
            : dynamic_cast<Instance<EyeVertexUpdater, SkinnedTransformUpdater>*>(state)    ? "vertex skinned"
            : dynamic_cast<Instance<EyePixelUpdater, RigidTransformUpdater>*>(state)       ? "pixel rigid"
            : dynamic_cast<Instance<EyePixelUpdater, SkinnedTransformUpdater>*>(state)     ? "pixel skinned"
            : dynamic_cast<Instance<EyeVertexAndPixelUpdater, RigidTransformUpdater>*>(state) ? "both rigid"
            : dynamic_cast<Instance<EyeVertexAndPixelUpdater, SkinnedTransformUpdater>*>(state)
                ? "both skinned"
                : "?";
        EXPECT_STREQ(made, c.expected);
        if (c.skinned)
        {
            EXPECT_EQ(state->GetWorldTransformRegisters(), nullptr) << c.expected;
        }
        delete state;
    }
}

// A skin of two partitions cannot be replayed in one draw; one partition makes a skinned state.
TEST_F(CachedShaderStateTest, TheShaderCachesNoSkinOfTwoPartitions)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    for (uint32_t partitions : {2u, 1u})
    {
        NiPointer<NiTriShape> skinned = LitQuad(-1, 1, 1, -1);
        auto* skin = new NiSkinInstance;
        auto* partition = new NiSkinPartition;
        partition->SetPartitions(partitions, new NiSkinPartition::Partition[partitions]);
        skin->SetSkinPartition(partition);
        skinned->SetSkinInstance(skin);
        CachedShaderState* slot = nullptr;
        CachedShaderState* state = m_spShader->CreateCachedState(m_spRenderer, skinned, &slot);
        if (partitions == 2)
        {
            EXPECT_EQ(state, nullptr);
        }
        else
        {
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(state->GetWorldTransformRegisters(), nullptr) << "the skinned instance";
        }
        delete slot;
    }
}

uint32_t g_paletteMaximum = 0;
uint32_t RecordingPalette(NiDX9Renderer*, NiGeometry*, const NiSkinInstance*, const void* partition,
                          const NiTransform&, float* registers, uint32_t maxBones)
{
    g_paletteMaximum = maxBones;
    const uint32_t bones =
        std::min<uint32_t>(static_cast<const NiSkinPartition::Partition*>(partition)->m_usBones, maxBones);
    std::fill(registers, registers + size_t{bones} * 12, 1.0f);
    return bones;
}

// A partition of 60 bones: the skinning hook is given room for 50 and fills the whole palette.
TEST_F(CachedShaderStateTest, MoreThanFiftyBonesWriteTheFirstFifty)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    ShaderProgramBindings* vertex = m_spShader->GetVertexProgram();
    vertex->Find("BONES_PER_VERTEX")->SetInt(1);
    vertex->Apply(&Record());
    NiPointer<NiTriShape> skinned = LitQuad(-1, 1, 1, -1);
    auto* skin = new NiSkinInstance;
    auto* partition = new NiSkinPartition;
    auto* partitions = new NiSkinPartition::Partition[1];
    partitions[0].m_usBones = 60;
    partition->SetPartitions(1, partitions);
    skin->SetSkinPartition(partition);
    skinned->SetSkinInstance(skin);
    CachedShaderState* slot = nullptr;
    CachedShaderState* state = Create(0, true, skinned, &slot);
    ASSERT_NE(state, nullptr);
    auto* bones = dynamic_cast<SkinnedTransformUpdater*>(state);
    ASSERT_NE(bones, nullptr);
    ASSERT_NE(bones->m_pfBones, nullptr) << "the skinned variant binds its palette";
    std::fill(bones->m_pfBones, bones->m_pfBones + 150 * 4, 0.0f);
    CorvelShaderLibrary::SetBonePaletteProvider(&RecordingPalette);
    EXPECT_TRUE(state->Update(m_spRenderer, skinned));
    EXPECT_EQ(g_paletteMaximum, 50u);
    EXPECT_EQ(bones->m_pfBones[150 * 4 - 1], 1.0f) << "the fiftieth bone's last register";
    delete slot;
}

TEST_F(CachedShaderStateTest, TheSameStorageSizeReusesTheRecordAndAnotherReplacesIt)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    CachedShaderState* slot = nullptr;
    CachedShaderState* first = Create(0, false, shape, &slot);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Create(0, false, shape, &slot), first);
    // The vertex program in both places needs another number of registers than the pair.
    const ShaderProgramBindings* vertex = m_spShader->GetVertexProgram();
    ASSERT_NE(first->GetVertexRegisterCount(), first->GetPixelRegisterCount());
    // The replacement frees the first record.
    const uint32_t firstStorage = first->GetStorageSize();
    CachedShaderState* other =
        CreateCachedGenericShaderState(vertex, 0, false, shape, vertex, Record(), &slot);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetStorageSize(), firstStorage);
    EXPECT_EQ(slot, other);
    delete slot;
}

// A record asking for more registers than the store has gets zeros rather than stale memory.
TEST_F(CachedShaderStateTest, RegistersAreCopiedFromTheStoreOrZeroedBeyondIt)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    NiDX9ShaderConstantCache* constants = Record().GetShaderConstantCache();
    ASSERT_NE(constants, nullptr);
    const uint32_t capacity = constants->GetRegisterCount(NiDX9ShaderConstantCache::VERTEX_FLOAT);
    const float marker[4] = {7, 7, 7, 7};
    for (uint32_t r = 0; r < 4; ++r)
    {
        constants->SetVertexShaderConstantF(r, marker, 1);
    }
    for (uint32_t registers : {4u, capacity + 1})
    {
        CachedShaderState* slot = nullptr;
        CachedShaderState* state = GetCachedGenericShaderStateFactory(0)(
            registers, 0, 0, nullptr, shape, m_spShader->GetVertexProgram(), m_spShader->GetPixelProgram(),
            Record(), &slot);
        ASSERT_NE(state, nullptr);
        const float expected = registers <= capacity ? 7.0f : 0.0f;
        for (uint32_t i = 0; i < 16; ++i)
        {
            EXPECT_EQ(state->GetVertexRegisters()[i], expected) << registers << " registers, float " << i;
        }
        delete slot;
    }
}

struct FogCase
{
    float depth;
    float maxFog;
    bool linear;
};

// Fog constants (x, y) give fog = x + y x depth: 0 at the end distance; a zero range writes the
// no-fog constants; the linear colour space leaves the fog colour on the dummy sink.
TEST_F(CachedShaderStateTest, FogConstantsFromTheProjectionAndTheFogDepth)
{
    const FogCase cases[] = {
        {0.5f, 1.0f, false}, {0.25f, 0.5f, false}, {0.0f, 1.0f, false}, {0.5f, 1.0f, true}};
    for (const FogCase& c : cases)
    {
        SetOutputColorSpace(c.linear ? GetLinearColorSpace() : GetSRGBColorSpace());
        auto* fog = new NiFogProperty;
        fog->SetFog(true);
        fog->SetDepth(c.depth);
        fog->SetFogColor(NiColor(0.25f, 0.5f, 0.75f));
        CachingTriShape* shape = Caching({fog});
        ASSERT_TRUE(Cache(shape));
        auto* state = dynamic_cast<FogUpdater*>(shape->GetCachedState());
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->m_spFog, fog) << "the draw's fog is held";
        Record().SetMaxFogValue(c.maxFog);
        ASSERT_TRUE(Replay(shape));
        const float* constants = state->m_pfFogConstants;
        const plat::d3d9::Matrix& projection = m_spRenderer->GetProjectionMatrix();
        const float farPlane = projection.m[3][2] / (1.0f - projection.m[2][2]);
        const float nearPlane = -projection.m[3][2] / projection.m[2][2];
        if (c.depth == 0.0f)
        {
            EXPECT_EQ(constants[0], 1.0f);
            EXPECT_EQ(constants[1], 0.0f);
            continue;
        }
        const float range = (farPlane - nearPlane) * c.depth;
        const float end = farPlane + (1.0f / c.maxFog - 1.0f) * range;
        EXPECT_NEAR(constants[0] + constants[1] * end, 0.0f, 1e-4f) << "no fog left at the end";
        EXPECT_NEAR(constants[0] + constants[1] * (farPlane - range), 1.0f, 1e-4f)
            << "full fog factor at the start";
        if (c.linear)
        {
            EXPECT_EQ(state->m_pfFogColor, GetCachedStateDummySink());
        }
        else if (state->m_pfFogColor != GetCachedStateDummySink())
        {
            EXPECT_EQ(state->m_pfFogColor[1], 0.5f);
        }
    }
}

TEST_F(CachedShaderStateTest, TheReplayDrawsTheActiveRangeOnce)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    shape->SetDrawRange(1, 5);
    EXPECT_EQ(shape->GetActiveFirstTriangle(), 1u);
    EXPECT_EQ(shape->GetActiveTriangleCount(), 1u) << "clipped to the two triangles";
    Log().Clear();
    ASSERT_TRUE(Replay(shape));
    const std::vector<std::string> draws = Calls("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive(4, 0, 0, 4, 3, 1)");

    shape->SetDrawRange(5, 1);
    EXPECT_EQ(shape->GetActiveFirstTriangle(), 0u);
    EXPECT_EQ(shape->GetActiveTriangleCount(), 0u);
    Log().Clear();
    EXPECT_FALSE(Replay(shape));
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
}

TEST_F(CachedShaderStateTest, ReplaysOfOneLayoutKeepTheDeclarationAndAnotherLayoutSetsItsOwn)
{
    CachingTriShape* first = Caching();
    CachingTriShape* second = Caching();
    CachingTriShape* twoSets = Caching({}, 2);
    ASSERT_TRUE(Cache(first));
    ASSERT_TRUE(Cache(second));
    ASSERT_TRUE(Cache(twoSets));
    const CachedShaderState* a = first->GetCachedState();
    const CachedShaderState* b = second->GetCachedState();
    const CachedShaderState* c = twoSets->GetCachedState();
    ASSERT_NE(a->GetDeclaration(), nullptr);
    ASSERT_NE(a->GetDeclaration(), b->GetDeclaration()) << "each shape has its own declaration";

    // In use: the two-set layout (cached last). The first replay sets the one-set declaration, the
    // second finds its elements in place; the two-set shape needs its own again.
    Log().Clear();
    ASSERT_TRUE(
        InFrame([&] { return first->RenderCached(m_spRenderer) && second->RenderCached(m_spRenderer); }));
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 2u);
    EXPECT_EQ(Calls("SetVertexDeclaration").size(), 1u);
    EXPECT_EQ(Record().GetDeclaration(), a->GetDeclaration());

    Log().Clear();
    ASSERT_TRUE(InFrame([&] { return twoSets->RenderCached(m_spRenderer); }));
    EXPECT_EQ(Calls("SetVertexDeclaration").size(), 1u);
    EXPECT_EQ(Record().GetDeclaration(), c->GetDeclaration());
}

TEST_F(CachedShaderStateTest, AValidCacheGetsTheWorldMatrixAtEachWorldUpdate)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    float* world = shape->GetCachedState()->GetWorldTransformRegisters();
    ASSERT_NE(world, nullptr);
    shape->SetTranslate(NiPoint3(3, 4, 5));
    shape->SetScale(2.0f);
    shape->Update(0.0f);
    const float expected[12] = {2, 0, 0, 3, 0, 2, 0, 4, 0, 0, 2, 5};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ(world[i], expected[i]) << i;
    }
    shape->SetCacheState(CachingTriShape::kCacheInvalid);
    shape->SetTranslate(NiPoint3(9, 9, 9));
    shape->Update(0.0f);
    EXPECT_FLOAT_EQ(world[3], 3.0f) << "an invalid cache is not written";
}

struct NotificationCase
{
    bool defaultFlag;
    bool value;
    int32_t expected;
};

TEST_F(CachedShaderStateTest, MaterialNotificationsInvalidateOnlyWhenTrue)
{
    const NotificationCase cases[] = {
        {false, false, CachingTriShape::kCacheValid},
        {false, true, CachingTriShape::kCacheInvalid},
        {true, false, CachingTriShape::kCacheValid},
        {true, true, CachingTriShape::kCacheInvalid},
    };
    CachingTriShape* shape = Caching();
    for (const NotificationCase& c : cases)
    {
        shape->SetCacheState(CachingTriShape::kCacheValid);
        if (c.defaultFlag)
        {
            shape->SetDefaultMaterialNeedsUpdateFlag(c.value);
        }
        else
        {
            shape->SetMaterialNeedsUpdate(c.value);
        }
        EXPECT_EQ(shape->GetCacheState(), c.expected) << c.defaultFlag << " " << c.value;
    }
}

TEST_F(CachedShaderStateTest, ClonesAndCopiesStartWithoutACache)
{
    CachingTriShape* shape = Caching();
    ASSERT_TRUE(Cache(shape));
    NiPointer<NiObject> clone = shape->Clone();
    auto* copy = NiDynamicCast(CachingTriShape, clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCacheState(), CachingTriShape::kCacheInvalid);
    EXPECT_EQ(copy->GetCachedState(), nullptr);
    EXPECT_EQ(copy->GetModelData(), shape->GetModelData());

    NiPointer<NiTriShape> plain = LitQuad(-1, 1, 1, -1);
    NiPointer<CachingTriShape> made = CreateCachingTriShape(plain);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetModelData(), plain->GetModelData());
    EXPECT_EQ(made->GetCacheState(), CachingTriShape::kCacheInvalid);
    plain->SetAppCulled(true);
    EXPECT_EQ(CreateCachingTriShape(plain), nullptr) << "a hidden shape";

    NiPointer<NiNode> root = new NiNode;
    NiPointer<NiNode> inner = new NiNode;
    root->AttachChild(inner);
    inner->AttachChild(shape);
    ResetCachedShaderStates(root);
    EXPECT_EQ(shape->GetCacheState(), CachingTriShape::kCacheInvalid);
    inner->DetachChild(shape);
}

// Draws through the override, then gives back the active material alone.
TEST_F(CachedShaderStateTest, TheOverrideSorterKeepsOnlyThePreviouslyActiveMaterial)
{
    NiTriShape* shape = Keep(LitQuad(-1, 1, 1, -1), {new GenericShaderTexturingProperty});
    NiPointer<GenericShader> other = new IronhelmCharacterShader;
    ASSERT_TRUE(other->Initialize());
    NiMaterialPtr first = NiSingleShaderMaterial::Create(other, true);
    NiMaterialPtr second = NiSingleShaderMaterial::Create(m_spShader, true);
    shape->ApplyAndSetActiveMaterial(first);
    shape->ApplyAndSetActiveMaterial(second);
    ASSERT_EQ(shape->GetMaterialCount(), 2u);

    NiPointer<ShaderOverrideSorter> sorter = new ShaderOverrideSorter;
    sorter->SetOverrideShader(other);
    NiVisibleArray visible(4, 4);
    visible.Add(*shape);
    ASSERT_TRUE(InFrame(
        [&]
        {
            Log().Clear();
            sorter->RegisterObjectArray(visible);
            return true;
        }));
    EXPECT_FALSE(Calls("DrawIndexedPrimitive").empty()) << "the geometry was drawn";
    EXPECT_EQ(shape->GetMaterialCount(), 1u);
    EXPECT_EQ(shape->GetActiveMaterial(), second);
    EXPECT_EQ(OverriddenShaderSlot::Get(), nullptr) << "cleared after the draw";
}
} // namespace
} // namespace genericshadertest
