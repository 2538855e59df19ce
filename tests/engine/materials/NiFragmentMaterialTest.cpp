// The fragment material's find-or-build flow, failure table, fallback protocol, program lookups,
// constant registration, uniform naming and cache handling, over a recording renderer.
#include "engine/materials/NiFragmentMaterial.h"

#include "engine/core/NiGlobalConstantEntry.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderConstantNames.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialNode.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiStandardMaterial.h"
#include "tests/support/GPUProgramCacheBytes.h"
#include "tests/support/RecordingFragmentShader.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/TestGPUProgramCache.h"
#include "tests/support/TestShaderFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using materialtest::FragmentShaderRenderer;
using materialtest::RecordingFragmentShader;
using materialtest::RecordingShaderConstantMap;

NiFragmentDescriptor Descriptor(const char* identifier, uint32_t w1, uint32_t w2 = 0, uint32_t w3 = 0,
                                uint32_t w4 = 0)
{
    NiFragmentDescriptor descriptor;
    descriptor.m_kIdentifier = identifier;
    descriptor.m_auiWords[0] = w1;
    descriptor.m_auiWords[1] = w2;
    descriptor.m_auiWords[2] = w3;
    descriptor.m_auiWords[3] = w4;
    return descriptor;
}

std::string NameOf(const NiFragmentDescriptor& descriptor)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    descriptor.GetProgramName(name);
    return name;
}

// A material whose descriptor, passes and declaration a test sets.
class TestFragmentMaterial : public NiFragmentMaterial
{
public:
    explicit TestFragmentMaterial(NiFragmentNodeLibrary* library, uint16_t vertex = 1, uint16_t geometry = 0,
                                  uint16_t pixel = 2, bool createCaches = false)
        : NiFragmentMaterial(NiFixedString("TestFragmentMaterial"), library, vertex, geometry, pixel,
                             createCaches)
    {
    }

    using NiFragmentMaterial::DeclarePositionEntries;

    bool GetVertexInputSemantics(NiGeometry*, uint32_t, NiShaderDeclaration::SemanticDesc*) override
    {
        return false;
    }
    bool GenerateDescriptor(NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                            NiFragmentDescriptor& descriptor) override
    {
        if (!m_describe)
        {
            return false;
        }
        descriptor = m_next;
        return true;
    }
    uint32_t GenerateRenderPasses(const NiFragmentDescriptor&, NiFragmentPassDescriptor* passes,
                                  uint32_t maxPasses, uint32_t& passCount) override
    {
        ++m_generateCalls;
        passCount = 0;
        if (m_generateResult != 0)
        {
            return m_generateResult;
        }
        for (uint32_t i = 0; i < m_plan.size() && i < maxPasses; ++i)
        {
            passes[i] = m_plan[i];
            ++passCount;
        }
        return 0;
    }
    uint32_t ValidatePrograms(NiGPUProgram* vertex, NiGPUProgram*, NiGPUProgram* pixel) override
    {
        return (vertex == nullptr ? 4u : 0u) | (pixel == nullptr ? 1u : 0u);
    }
    NiShader* CreateShader(const NiFragmentDescriptor& descriptor) override
    {
        return NiRenderer::GetRenderer()->CreateFragmentShader(
            const_cast<NiFragmentDescriptor*>(&descriptor));
    }
    bool SetupShaderDeclaration(NiShader* shader, const NiFragmentDescriptor&,
                                const NiFragmentPassDescriptor*, uint32_t) override
    {
        return shader->CreateShaderDeclaration(1, 1) != nullptr;
    }

    bool m_describe = true;
    NiFragmentDescriptor m_next;
    std::vector<NiFragmentPassDescriptor> m_plan;
    uint32_t m_generateResult = 0;
    uint32_t m_generateCalls = 0;
};

// What the scripted fallbacks saw.
struct FallbackLog
{
    uint32_t calls = 0;
    std::vector<uint32_t> errors;
    std::vector<uint32_t> userWords;
};
FallbackLog g_fixLog;
FallbackLog g_refuseLog;
FallbackLog g_alwaysLog;
std::string g_fixedPixelName;

// Points the failing pass at a pixel program the cache holds.
bool FixPixelProgram(const NiFragmentDescriptor&, uint32_t error, uint32_t failedPass,
                     NiFragmentPassDescriptor* passes, uint32_t, uint32_t&, uint32_t& userWord)
{
    ++g_fixLog.calls;
    g_fixLog.errors.push_back(error);
    g_fixLog.userWords.push_back(userWord);
    userWord += 10;
    passes[failedPass].m_kPixelDesc.m_auiWords[0] = 0x20;
    return true;
}

bool GiveUp(const NiFragmentDescriptor&, uint32_t error, uint32_t, NiFragmentPassDescriptor*, uint32_t,
            uint32_t&, uint32_t& userWord)
{
    ++g_refuseLog.calls;
    g_refuseLog.errors.push_back(error);
    g_refuseLog.userWords.push_back(userWord);
    return false;
}

bool AlwaysRetry(const NiFragmentDescriptor&, uint32_t error, uint32_t, NiFragmentPassDescriptor*, uint32_t,
                 uint32_t&, uint32_t&)
{
    ++g_alwaysLog.calls;
    g_alwaysLog.errors.push_back(error);
    return true;
}

class FragmentMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_renderer = std::make_unique<FragmentShaderRenderer>();
        m_spFactory = new TestShaderFactory;
        NiShaderFactory::SetInstance(m_spFactory);
        m_spLibrary = new NiFragmentNodeLibrary;
        m_spMaterial = new TestFragmentMaterial(m_spLibrary);
        m_spVertexCache = new gpucachetest::TestGPUProgramCache("");
        m_spPixelCache = new gpucachetest::TestGPUProgramCache("", 1, false, false, "ps_test");
        m_spMaterial->SetProgramCache(m_spVertexCache, NiFragmentMaterial::PROGRAM_VERTEX);
        m_spMaterial->SetProgramCache(m_spPixelCache, NiFragmentMaterial::PROGRAM_PIXEL);
        g_fixLog = {};
        g_refuseLog = {};
        g_alwaysLog = {};
    }
    void TearDown() override
    {
        m_spMaterial = nullptr;
        m_spLibrary = nullptr;
        m_spVertexCache = nullptr;
        m_spPixelCache = nullptr;
        NiShaderFactory::SetInstance(nullptr);
        m_spFactory = nullptr;
        m_renderer.reset();
        NiShutdown();
    }

    void Restart()
    {
        TearDown();
        SetUp();
    }

    // Stores a program under the descriptor's name whose constants are the words of `source`.
    static void Store(NiGPUProgramCache* cache, const NiFragmentDescriptor& descriptor,
                      const char* source = "main")
    {
        NiMaterialResourceArray uniforms;
        ASSERT_NE(cache->GenerateProgram(NiFixedString(NameOf(descriptor).c_str()), source, uniforms),
                  nullptr);
    }

    // One pass with vertex program words (0x10) and pixel program words (0x11), both stored.
    NiFragmentPassDescriptor PlainPass(bool store = true)
    {
        NiFragmentPassDescriptor pass;
        pass.m_kVertexDesc = Descriptor("TestVertex", 0x10);
        pass.m_kPixelDesc = Descriptor("TestPixel", 0x11);
        if (store)
        {
            Store(m_spVertexCache, pass.m_kVertexDesc);
            Store(m_spPixelCache, pass.m_kPixelDesc);
        }
        return pass;
    }

    static RecordingFragmentShader* Recording(NiShader* shader)
    {
        return static_cast<RecordingFragmentShader*>(shader);
    }

    std::unique_ptr<FragmentShaderRenderer> m_renderer;
    NiPointer<TestShaderFactory> m_spFactory;
    NiFragmentNodeLibraryPtr m_spLibrary;
    NiPointer<TestFragmentMaterial> m_spMaterial;
    NiPointer<gpucachetest::TestGPUProgramCache> m_spVertexCache;
    NiPointer<gpucachetest::TestGPUProgramCache> m_spPixelCache;
};

TEST_F(FragmentMaterialTest, BucketsAndProgramNamesFollowTheFourWordsOnly)
{
    struct Case
    {
        uint32_t words[4];
        uint32_t bucket;
        const char* name;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 34, "00000001-00000002-00000003-00000004"},
        {{0, 0, 0, 0}, 0, "00000000-00000000-00000000-00000000"},
        {{0, 0, 0x02000000, 0}, 31, "00000000-00000000-02000000-00000000"},
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 21, "FFFFFFFF-FFFFFFFF-FFFFFFFF-FFFFFFFF"},
    };
    for (const Case& c : cases)
    {
        for (const char* identifier : {"KindA", "KindB"})
        {
            const NiFragmentDescriptor d =
                Descriptor(identifier, c.words[0], c.words[1], c.words[2], c.words[3]);
            EXPECT_EQ(m_spMaterial->GetShaderBucket(d), c.bucket) << c.name;
            EXPECT_EQ(m_spMaterial->HashDescriptor(d), c.bucket) << c.name;
            EXPECT_EQ(NameOf(d), c.name);
        }
    }
    EXPECT_EQ(Descriptor("KindA", 1, 2, 3, 4).GetHash(), 38218u);
    EXPECT_EQ(Descriptor("KindA", 0, 0, 0x02000000, 0).GetHash(), 1107296256u);
}

TEST_F(FragmentMaterialTest, ProgramVersionsAddTheLibraryVersions)
{
    EXPECT_EQ(m_spMaterial->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX), 65537u);
    EXPECT_EQ(m_spMaterial->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), 131073u);
    EXPECT_EQ(m_spMaterial->GetProgramVersion(NiFragmentMaterial::PROGRAM_GEOMETRY), 1u);
    EXPECT_EQ(m_spMaterial->GetProgramVersion(7), 1u);

    NiStandardMaterialPtr standard = new NiStandardMaterial(new NiFragmentNodeLibrary);
    EXPECT_EQ(standard->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX), 1048577u);
    EXPECT_EQ(standard->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), 1703937u);
    EXPECT_EQ(standard->GetProgramVersion(NiFragmentMaterial::PROGRAM_GEOMETRY), 1u);
}

TEST_F(FragmentMaterialTest, FoundShaderIsReusedAndHeldOnlyByTheTable)
{
    m_spMaterial->m_plan = {PlainPass()};
    const NiFragmentDescriptor d = Descriptor("TestMaterial", 5, 6, 7, 8);
    NiShader* shader = m_spMaterial->GetShaderForDescriptor(d);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetRefCount(), 1u);
    EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(d), shader);
    EXPECT_EQ(m_spMaterial->m_generateCalls, 1u);
    EXPECT_EQ(m_spMaterial->GetCachedShaderCount(), 1u);

    RecordingFragmentShader* recording = Recording(shader);
    EXPECT_EQ(recording->m_initializeCalls, 1u);
    ASSERT_EQ(recording->m_passes.size(), 1u);
    EXPECT_NE(recording->m_passes[0].m_programs[NiFragmentMaterial::PROGRAM_VERTEX], nullptr);
    EXPECT_NE(recording->m_passes[0].m_programs[NiFragmentMaterial::PROGRAM_PIXEL], nullptr);
    EXPECT_EQ(*NiFragmentShaderInstanceDescriptor::GetDescriptorOf(shader->GetShaderInstanceDesc()), d);
}

TEST_F(FragmentMaterialTest, IdentifierOnlyDifferencesNeverMatch)
{
    m_spMaterial->m_plan = {PlainPass()};
    const NiFragmentDescriptor first = Descriptor("KindA", 9, 9, 9, 9);
    const NiFragmentDescriptor second = Descriptor("KindB", 9, 9, 9, 9);
    ASSERT_EQ(m_spMaterial->GetShaderBucket(first), m_spMaterial->GetShaderBucket(second));
    NiShader* a = m_spMaterial->GetShaderForDescriptor(first);
    NiShader* b = m_spMaterial->GetShaderForDescriptor(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(m_spMaterial->m_generateCalls, 2u);
}

TEST_F(FragmentMaterialTest, GeometryLevelOperationsCompareFreshDescriptors)
{
    m_spMaterial->m_plan = {PlainPass()};
    m_spMaterial->m_next = Descriptor("TestMaterial", 1);
    NiShader* shader = m_spMaterial->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(m_spMaterial->IsShaderCurrent(shader, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(m_spMaterial->IsShaderCurrent(nullptr, nullptr, nullptr, nullptr, nullptr, 0));

    m_spMaterial->m_next = Descriptor("TestMaterial", 2);
    EXPECT_FALSE(m_spMaterial->IsShaderCurrent(shader, nullptr, nullptr, nullptr, nullptr, 0));

    // A shader of another kind never matches.
    NiShaderPtr library = new NiShader;
    EXPECT_FALSE(m_spMaterial->IsShaderCurrent(library, nullptr, nullptr, nullptr, nullptr, 0));

    // A description that fails matches nothing, not even a shader of the last kind with zero
    // words.
    m_spMaterial->m_next = Descriptor("TestMaterial", 0);
    NiShader* zero = m_spMaterial->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(m_spMaterial->IsShaderCurrent(zero, nullptr, nullptr, nullptr, nullptr, 0));
    m_spMaterial->m_describe = false;
    EXPECT_FALSE(m_spMaterial->IsShaderCurrent(zero, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(m_spMaterial->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_FALSE(m_spMaterial->PrecacheShaderForGeometry(nullptr, nullptr, nullptr, nullptr, 0));
    m_spMaterial->m_describe = true;
    EXPECT_TRUE(m_spMaterial->PrecacheShaderForGeometry(nullptr, nullptr, nullptr, nullptr, 0));
}

TEST_F(FragmentMaterialTest, FallbackScenarios)
{
    struct Case
    {
        const char* name;
        std::vector<NiFragmentFallbackFunc> fallbacks;
        bool built;
        uint32_t fixCalls;
        uint32_t refuseCalls;
        uint32_t alwaysCalls;
        uint32_t generateCalls;
    };
    const uint32_t bound = NiFragmentMaterial::kDefaultMaxPassCount;
    const Case cases[] = {
        {"none installed: failed for good", {}, false, 0, 0, 0, 1},
        {"success on retry", {&FixPixelProgram}, true, 1, 0, 0, 1},
        {"empty slots are passed over", {nullptr, &FixPixelProgram}, true, 1, 0, 0, 1},
        {"gives up, the next gets fresh passes", {&GiveUp, &FixPixelProgram}, true, 1, 1, 0, 2},
        {"gives up with nothing after it", {&GiveUp}, false, 0, 1, 0, 2},
        {"always true stops at the bound", {&AlwaysRetry}, false, 0, 0, bound + 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        NiFragmentPassDescriptor pass = PlainPass();
        pass.m_kPixelDesc = Descriptor("TestPixel", 0x1F); // not in the cache
        Store(m_spPixelCache, Descriptor("TestPixel", 0x20));
        m_spMaterial->m_plan = {pass};
        for (NiFragmentFallbackFunc fallback : c.fallbacks)
        {
            m_spMaterial->AddFallback(fallback);
        }
        const NiFragmentDescriptor d = Descriptor("TestMaterial", 3);
        NiShader* shader = m_spMaterial->GetShaderForDescriptor(d);
        EXPECT_EQ(shader != nullptr, c.built);
        EXPECT_EQ(g_fixLog.calls, c.fixCalls);
        EXPECT_EQ(g_refuseLog.calls, c.refuseCalls);
        EXPECT_EQ(g_alwaysLog.calls, c.alwaysCalls);
        EXPECT_EQ(m_spMaterial->m_generateCalls, c.generateCalls);
        EXPECT_EQ(m_spMaterial->GetFailedDescriptorCount(), c.built ? 0u : 1u);
        for (uint32_t error : g_fixLog.errors)
        {
            EXPECT_EQ(error, 1u); // the pixel program is missing
        }
        for (uint32_t word : g_fixLog.userWords)
        {
            EXPECT_EQ(word, 0u); // a fallback that takes over starts from 0
        }
        if (shader != nullptr)
        {
            EXPECT_NE(Recording(shader)->m_passes.back().m_programs[NiFragmentMaterial::PROGRAM_PIXEL],
                      nullptr);
        }

        // A failed descriptor is answered from the failure table without another build.
        const uint32_t generated = m_spMaterial->m_generateCalls;
        const uint32_t created = m_renderer->m_createCalls;
        if (!c.built)
        {
            EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(d), nullptr);
            EXPECT_EQ(m_spMaterial->m_generateCalls, generated);
            EXPECT_EQ(m_renderer->m_createCalls, created);
        }
    }
}

TEST_F(FragmentMaterialTest, SetUpErrorsReachTheFallbacks)
{
    struct Case
    {
        const char* name;
        FragmentShaderRenderer::ShaderSetup setup;
        uint32_t error;
    };
    FragmentShaderRenderer::ShaderSetup noGeneric;
    noGeneric.m_generic = false;
    FragmentShaderRenderer::ShaderSetup noPrograms;
    noPrograms.m_acceptPrograms = false;
    FragmentShaderRenderer::ShaderSetup noMaps;
    noMaps.m_makeConstantMaps = false;
    FragmentShaderRenderer::ShaderSetup refusedConstant;
    refusedConstant.m_refusedKeys = {"World"};
    const Case cases[] = {
        {"no generic configuration", noGeneric, 16},
        {"program refused", noPrograms, 16},
        {"no constant map", noMaps, 32},
        {"constant refused", refusedConstant, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        m_renderer->m_shaderSetup = c.setup;
        NiFragmentPassDescriptor pass = PlainPass(false);
        NiMaterialResourceArray uniforms;
        NiMaterialResourcePtr world = new NiMaterialResource;
        world->SetType("float4x4");
        world->SetSemantic("World");
        world->SetVariable("g_World");
        world->SetSource(NiMaterialResource::SOURCE_PREDEFINED);
        uniforms.Add(world);
        ASSERT_NE(m_spVertexCache->GenerateProgram(NiFixedString(NameOf(pass.m_kVertexDesc).c_str()),
                                                   "g_World", uniforms),
                  nullptr);
        Store(m_spPixelCache, pass.m_kPixelDesc);
        m_spMaterial->m_plan = {pass};
        m_spMaterial->AddFallback(&GiveUp);
        EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(Descriptor("TestMaterial", 4)), nullptr);
        ASSERT_EQ(g_refuseLog.errors.size(), 1u);
        EXPECT_EQ(g_refuseLog.errors[0], c.error);
    }
}

TEST_F(FragmentMaterialTest, PassesGetBlendingModelTransformAndSkippedAppends)
{
    NiFragmentPassDescriptor first = PlainPass();
    first.m_bSetsModelTransform = 1;
    NiFragmentPassDescriptor second = first;
    second.m_bSetsModelTransform = 0;
    second.m_bAlphaOverride = 1;
    second.m_bAlphaBlend = 1;
    second.m_bKeepSrcBlend = 1;
    second.m_uiSrcBlend = 0;
    second.m_uiDestBlend = 0;
    NiFragmentPassDescriptor third = first;
    m_spMaterial->m_plan = {first, second, third};
    m_renderer->m_shaderSetup.m_refusedAppends = {2};

    NiShader* shader = m_spMaterial->GetShaderForDescriptor(Descriptor("TestMaterial", 6));
    ASSERT_NE(shader, nullptr);
    RecordingFragmentShader* recording = Recording(shader);
    EXPECT_TRUE(recording->m_setsModelTransform);
    ASSERT_EQ(recording->m_passes.size(), 2u);
    EXPECT_FALSE(recording->m_passes[0].m_alphaOverride);
    EXPECT_TRUE(recording->m_passes[1].m_alphaOverride);
    EXPECT_EQ(recording->m_passes[1].m_blend, "1 1 0 0 0");

    // The shader refuses the blending: the descriptor fails.
    m_renderer->m_shaderSetup.m_refusedAppends.clear();
    m_renderer->m_shaderSetup.m_acceptAlphaOverride = false;
    EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(Descriptor("TestMaterial", 7)), nullptr);
    EXPECT_EQ(m_spMaterial->GetFailedDescriptorCount(), 1u);
}

TEST_F(FragmentMaterialTest, BuildStepsThatFailRecordTheDescriptor)
{
    struct Case
    {
        const char* name;
        uint32_t generateResult;
        bool emptyPlan;
        bool refuseShader;
        bool noDeclaration;
    };
    const Case cases[] = {
        {"passes refused", 3, false, false, false},
        {"no passes", 0, true, false, false},
        {"no shader", 0, false, true, false},
        {"no declaration", 0, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        m_spMaterial->m_plan = c.emptyPlan ? std::vector<NiFragmentPassDescriptor>{}
                                           : std::vector<NiFragmentPassDescriptor>{PlainPass()};
        m_spMaterial->m_generateResult = c.generateResult;
        m_renderer->m_refuseShaders = c.refuseShader;
        m_renderer->m_shaderSetup.m_makeDeclaration = !c.noDeclaration;
        m_spMaterial->AddFallback(&AlwaysRetry);
        EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(Descriptor("TestMaterial", 8)), nullptr);
        EXPECT_EQ(m_spMaterial->GetFailedDescriptorCount(), 1u);
        EXPECT_EQ(g_alwaysLog.calls, 0u);
    }
}

TEST_F(FragmentMaterialTest, UnloadingKeepsFailuresAndClearsTheCaches)
{
    m_spMaterial->m_plan = {PlainPass()};
    const NiFragmentDescriptor good = Descriptor("TestMaterial", 10);
    ASSERT_NE(m_spMaterial->GetShaderForDescriptor(good), nullptr);
    m_spMaterial->m_plan = {PlainPass(false)};
    m_spMaterial->m_plan[0].m_kPixelDesc = Descriptor("TestPixel", 0x99);
    const NiFragmentDescriptor bad = Descriptor("TestMaterial", 11);
    ASSERT_EQ(m_spMaterial->GetShaderForDescriptor(bad), nullptr);
    const uint32_t generated = m_spMaterial->m_generateCalls;

    m_spMaterial->UnloadShaders();
    EXPECT_EQ(m_spMaterial->GetCachedShaderCount(), 0u);
    EXPECT_EQ(m_spVertexCache->GetProgramCount(), 0u);
    EXPECT_EQ(m_spMaterial->GetFailedDescriptorCount(), 1u);
    EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(bad), nullptr);
    EXPECT_EQ(m_spMaterial->m_generateCalls, generated);

    // The good one is built again, but its programs are gone from the caches.
    m_spMaterial->m_plan = {PlainPass(false)};
    EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(good), nullptr);
    EXPECT_EQ(m_spMaterial->m_generateCalls, generated + 1);
}

TEST_F(FragmentMaterialTest, SettingTheSameCacheKeepsShadersAnotherDropsThem)
{
    m_spMaterial->m_plan = {PlainPass()};
    const NiFragmentDescriptor d = Descriptor("TestMaterial", 12);
    NiShader* first = m_spMaterial->GetShaderForDescriptor(d);
    ASSERT_NE(first, nullptr);
    m_spMaterial->SetProgramCache(m_spVertexCache, NiFragmentMaterial::PROGRAM_VERTEX);
    EXPECT_EQ(m_spMaterial->GetCachedShaderCount(), 1u);

    NiPointer<gpucachetest::TestGPUProgramCache> other = new gpucachetest::TestGPUProgramCache("");
    Store(other, m_spMaterial->m_plan[0].m_kVertexDesc);
    m_spMaterial->SetProgramCache(other, NiFragmentMaterial::PROGRAM_VERTEX);
    EXPECT_EQ(m_spMaterial->GetCachedShaderCount(), 0u);
    EXPECT_EQ(m_spMaterial->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX), other);
    EXPECT_EQ(m_spMaterial->GetProgramCache(5), nullptr);
    NiShader* second = m_spMaterial->GetShaderForDescriptor(d);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_spMaterial->m_generateCalls, 2u);
}

TEST_F(FragmentMaterialTest, ConstantsRegisterBySource)
{
    NiPointer<RecordingFragmentShader> shader = new RecordingFragmentShader(Descriptor("TestMaterial", 1));
    uint32_t pass = 0;
    ASSERT_TRUE(shader->AppendRenderPass(pass));
    const std::vector<NiFragmentPassDescriptor::ObjectOffset> offsets = {
        {NiFragmentMaterial::PROGRAM_PIXEL, NiMaterialResource::OT_POINTLIGHT, 3},
        {NiFragmentMaterial::PROGRAM_VERTEX, NiMaterialResource::OT_SPOTLIGHT, 5},
        {NiFragmentMaterial::PROGRAM_PIXEL, NiMaterialResource::OT_SPOTLIGHT, 2},
    };
    struct Case
    {
        const char* name;
        uint32_t source;
        const char* type;
        const char* semantic;
        const char* variable;
        uint32_t count;
        uint32_t objectType;
        uint32_t objectIndex;
        bool accepted;
        const char* entry;   // recorded in the map, or null
        const char* sampler; // recorded on the pass, or null
    };
    const Case cases[] = {
        {"object constant shifted by its type's offset", 1, "float4", "Diffuse", "g_PointDiffuse", 1, 2, 1,
         true, "object Diffuse g_PointDiffuse 4 2", nullptr},
        {"object constant of a type without offset", 1, "float4", "Diffuse", "g_DirDiffuse", 1, 3, 0, true,
         "object Diffuse g_DirDiffuse 0 3", nullptr},
        {"object constant of no type", 1, "float4", "Diffuse", "g_Diffuse", 1, 0, 0, false, nullptr, nullptr},
        {"object constant of an unknown type", 1, "float4", "Diffuse", "g_Diffuse", 1, 12, 0, false, nullptr,
         nullptr},
        {"sampler with the pixel offset of its type", 2, "sampler2D", "SpotShadow", "SpotShadow1", 1, 4, 1,
         true, nullptr, "SpotShadow SpotShadow1 3 from -1"},
        {"sampler of no type takes no offset", 2, "samplerCUBE", "Base", "Base", 1, 0, 0, true, nullptr,
         "Base Base 0 from -1"},
        {"predefined constant", 2, "float4x4", "World", "g_World", 1, 0, 0, true,
         "predefined World 0 g_World", nullptr},
        {"predefined array packs its count", 2, "float4x3", "SkinBoneMatrix3", "g_SkinBoneMatrix3", 30, 0, 0,
         true, "predefined SkinBoneMatrix3 1966080 g_SkinBoneMatrix3", nullptr},
        {"literal", 3, "float", "", "Zero", 1, 0, 0, false, nullptr, nullptr},
        {"attribute", 4, "float4", "Tint", "Tint", 1, 0, 0, true, "attribute Tint 7 0 Tint 16", nullptr},
        {"attribute sampler", 4, "sampler", "Tex", "Tex", 1, 0, 0, false, nullptr, nullptr},
        {"global", 5, "float", "WindStrength", "WindStrength", 1, 0, 0, true,
         "global WindStrength 4 0 WindStrength 4 data", nullptr},
        {"source 0", 0, "float", "", "Value", 1, 0, 0, false, nullptr, nullptr},
        {"source above 5", 6, "float", "", "Value", 1, 0, 0, false, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NiPointer<RecordingShaderConstantMap> map = new RecordingShaderConstantMap(1);
        NiMaterialResourcePtr resource = new NiMaterialResource;
        resource->SetSource(c.source);
        resource->SetType(c.type);
        resource->SetSemantic(c.semantic);
        resource->SetVariable(c.variable);
        resource->SetCount(c.count);
        resource->SetObjectType(c.objectType);
        resource->SetObjectIndex(c.objectIndex);
        const size_t samplersBefore = shader->m_passes[0].m_samplers.size();
        const NiFragmentDescriptor empty;
        EXPECT_EQ(m_spMaterial->AddResourceToConstantMap(shader, map, resource, empty, empty, empty, offsets,
                                                         pass, NiFragmentMaterial::PROGRAM_PIXEL),
                  c.accepted);
        if (c.entry != nullptr)
        {
            ASSERT_EQ(map->m_entries.size(), 1u);
            EXPECT_EQ(map->m_entries[0], c.entry);
        }
        else
        {
            EXPECT_TRUE(map->m_entries.empty());
        }
        if (c.sampler != nullptr)
        {
            ASSERT_EQ(shader->m_passes[0].m_samplers.size(), samplersBefore + 1);
            EXPECT_EQ(shader->m_passes[0].m_samplers.back(), c.sampler);
        }
        else
        {
            EXPECT_EQ(shader->m_passes[0].m_samplers.size(), samplersBefore);
        }
    }
    // The material's registration of the global constant is dropped again.
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry(NiFixedString("WindStrength")), nullptr);
}

TEST_F(FragmentMaterialTest, UniformResourcesAreNamedByKindAndIndex)
{
    NiFragmentMaterial::ProgramContext context;
    context.m_spUniforms = new NiMaterialNode;
    NiMaterialNode* uniforms = context.m_spUniforms;

    NiMaterialResource* base = m_spMaterial->AddTextureSampler(context, NiFixedString("Base"), 0, 0, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetVariable(), "Base");
    EXPECT_STREQ(base->GetType(), "sampler2D");
    EXPECT_EQ(base->GetSource(), NiMaterialResource::SOURCE_PREDEFINED);
    NiMaterialResource* cube =
        m_spMaterial->AddTextureSampler(context, NiFixedString("PointShadow"), 1, 2, 5);
    EXPECT_STREQ(cube->GetVariable(), "PointShadow2");
    EXPECT_STREQ(cube->GetType(), "samplerCUBE");
    EXPECT_EQ(cube->GetObjectType(), 5u);

    uint32_t diffuse = 0;
    ASSERT_TRUE(NiShaderConstantNames::LookupObject("Diffuse", diffuse));
    const struct
    {
        uint32_t index;
        const char* prefix;
        const char* variable;
    } objects[] = {{1, "Point", "g_PointDiffuse"},
                   {0, "Point", "g_PointDiffuse0"},
                   {2, "Point", "g_PointDiffuse2"},
                   {1, nullptr, "g_Diffuse"}};
    for (const auto& o : objects)
    {
        NiMaterialResource* resource =
            m_spMaterial->AddObjectConstant(uniforms, diffuse, 2, o.index, o.prefix, 1);
        ASSERT_NE(resource, nullptr);
        EXPECT_STREQ(resource->GetVariable(), o.variable);
        EXPECT_STREQ(resource->GetType(), "float4");
        EXPECT_EQ(resource->GetSource(), NiMaterialResource::SOURCE_OBJECT);
    }
    EXPECT_EQ(m_spMaterial->AddObjectConstant(uniforms, 40, 2, 0, "Point", 1), nullptr);

    uint32_t world = 0;
    uint32_t rows = 0;
    ASSERT_TRUE(NiShaderConstantNames::LookupPredefined("World", world, rows));
    NiMaterialResource* predefined = m_spMaterial->AddPredefinedConstant(uniforms, world, 4, 1, 0);
    EXPECT_STREQ(predefined->GetVariable(), "g_World");
    EXPECT_STREQ(predefined->GetType(), "float4x4");
    EXPECT_STREQ(predefined->GetSemantic(), "World");

    NiMaterialResource* attribute = m_spMaterial->AddAttributeConstant(uniforms, NiFixedString("Tint"), 7, 1);
    EXPECT_STREQ(attribute->GetType(), "float4");
    EXPECT_EQ(attribute->GetSource(), NiMaterialResource::SOURCE_ATTRIBUTE);
    NiMaterialResource* global = m_spMaterial->AddGlobalConstant(uniforms, NiFixedString("Wind"), 4, 2);
    EXPECT_EQ(global->GetSource(), NiMaterialResource::SOURCE_GLOBAL);
    EXPECT_EQ(global->GetCount(), 2u);

    EXPECT_STREQ(m_spMaterial->GetUVSetName(3), "UVSet3");
}

TEST_F(FragmentMaterialTest, HLSLTypeNumbersReadAndWrite)
{
    const struct
    {
        uint32_t number;
        const char* written;
    } written[] = {{1, "bool"},   {3, "int"},      {4, "float"},    {5, "float2"},  {6, "float3"},
                   {7, "float4"}, {8, "float4x3"}, {9, "float4x4"}, {10, "float4"}, {11, "sampler"}};
    for (const auto& w : written)
    {
        EXPECT_STREQ(m_spMaterial->GetHLSLTypeName(w.number), w.written) << w.number;
    }
    for (uint32_t none : {0u, 2u, 12u})
    {
        EXPECT_FALSE(m_spMaterial->GetHLSLTypeName(none).Exists()) << none;
    }
    const struct
    {
        const char* text;
        uint32_t number;
    } read[] = {{"bool", 1},     {"int", 3},    {"uint", 3},     {"float", 4},    {"float2", 5},
                {"float3", 6},   {"float4", 7}, {"float3x3", 8}, {"float4x4", 9}, {"sampler", 11},
                {"float4x3", 0}, {"Float", 0},  {"", 0}};
    for (const auto& r : read)
    {
        EXPECT_EQ(m_spMaterial->GetHLSLTypeID(r.text), r.number) << r.text;
    }
}

TEST_F(FragmentMaterialTest, FallbackArrayKeepsSlotsAndCount)
{
    EXPECT_EQ(m_spMaterial->AddFallback(&GiveUp), 0u);
    EXPECT_EQ(m_spMaterial->AddFallback(&AlwaysRetry), 1u);
    EXPECT_EQ(m_spMaterial->AddFallback(&FixPixelProgram), 2u);
    EXPECT_EQ(m_spMaterial->GetFallbackCount(), 3u);
    EXPECT_EQ(m_spMaterial->FindFallback(&AlwaysRetry), 1);

    EXPECT_TRUE(m_spMaterial->RemoveFallback(&AlwaysRetry));
    EXPECT_EQ(m_spMaterial->GetFallbackArraySize(), 3u);
    EXPECT_EQ(m_spMaterial->GetFallbackCount(), 2u);
    EXPECT_EQ(m_spMaterial->GetFallbackAt(1), nullptr);
    EXPECT_FALSE(m_spMaterial->RemoveFallback(&AlwaysRetry));
    EXPECT_EQ(m_spMaterial->FindFallback(&AlwaysRetry), -1);
    EXPECT_FALSE(m_spMaterial->RemoveFallbackAt(1));
    EXPECT_FALSE(m_spMaterial->RemoveFallbackAt(9));

    EXPECT_TRUE(m_spMaterial->RemoveFallbackAt(2));
    EXPECT_EQ(m_spMaterial->GetFallbackArraySize(), 2u);
    m_spMaterial->RemoveAllFallbacks();
    EXPECT_EQ(m_spMaterial->GetFallbackArraySize(), 0u);
    EXPECT_EQ(m_spMaterial->GetFallbackCount(), 0u);
}

TEST_F(FragmentMaterialTest, HighestObjectOffsetStopsAtThePassGroup)
{
    NiFragmentPassDescriptor passes[4];
    passes[0].m_bStartsPassGroup = 1;
    passes[0].AddObjectOffset(1, NiMaterialResource::OT_POINTLIGHT, 7);
    passes[1].m_bStartsPassGroup = 1;
    passes[2].AddObjectOffset(1, NiMaterialResource::OT_POINTLIGHT, 2);
    passes[2].AddObjectOffset(0, NiMaterialResource::OT_POINTLIGHT, 4);
    passes[3].AddObjectOffset(1, NiMaterialResource::OT_SPOTLIGHT, 9);
    EXPECT_EQ(NiFragmentMaterial::GetHighestObjectOffset(passes, 4, NiMaterialResource::OT_POINTLIGHT), 4u);
    EXPECT_EQ(NiFragmentMaterial::GetHighestObjectOffset(passes, 4, NiMaterialResource::OT_SPOTLIGHT), 9u);
    EXPECT_EQ(NiFragmentMaterial::GetHighestObjectOffset(passes, 4, NiMaterialResource::OT_DIRECTIONALLIGHT),
              0u);
    EXPECT_EQ(NiFragmentMaterial::GetHighestObjectOffset(passes, 1, NiMaterialResource::OT_POINTLIGHT), 7u);
}

TEST_F(FragmentMaterialTest, PositionEntriesFollowTheTransform)
{
    // Entries read "register kind type stream".
    struct Case
    {
        uint32_t transform;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {0, {"0 0 2 0"}},
        {1, {"0 0 2 0", "1 1 3 0", "2 2 5 0"}},
        {2, {"0 0 2 0", "1 1 3 0"}},
        {3, {"0 0 2 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.transform);
        NiPointer<materialtest::RecordingShaderDeclaration> declaration =
            new materialtest::RecordingShaderDeclaration(15, 1);
        EXPECT_EQ(TestFragmentMaterial::DeclarePositionEntries(declaration, c.transform), c.entries.size());
        EXPECT_EQ(declaration->m_requests, c.entries);
    }
}

TEST_F(FragmentMaterialTest, FailedProgramNamesAreNotLookedUpAgain)
{
    const NiFragmentDescriptor program = Descriptor("TestVertex", 0x33);
    m_spMaterial->MarkProgramFailed(program, NiFragmentMaterial::PROGRAM_VERTEX);
    NiMaterialResourceArray uniforms;
    bool failed = false;
    EXPECT_EQ(m_spVertexCache->FindCachedProgram(NiFixedString(NameOf(program).c_str()), uniforms, failed),
              nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(m_spVertexCache->GetFailedProgramCount(), 1u);

    // No cache of the kind: nothing happens.
    m_spMaterial->MarkProgramFailed(program, NiFragmentMaterial::PROGRAM_GEOMETRY);

    // A locked cache refused only because it is locked: the name stays open for later.
    NiPointer<gpucachetest::TestGPUProgramCache> locked =
        new gpucachetest::TestGPUProgramCache("", 1, false, true);
    m_spMaterial->SetProgramCache(locked, NiFragmentMaterial::PROGRAM_PIXEL);
    m_spMaterial->MarkProgramFailed(program, NiFragmentMaterial::PROGRAM_PIXEL);
    EXPECT_EQ(locked->GetFailedProgramCount(), 0u);
}

TEST_F(FragmentMaterialTest, FragmentsAreCopiedFromTheLibrary)
{
    NiMaterialFragmentNodePtr node = new NiMaterialFragmentNode;
    node->SetName("TransformPosition");
    m_spLibrary->AddNode(node);
    NiMaterialNodePtr copy = m_spMaterial->GetFragmentNode(NiFixedString("TransformPosition"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, node);
    EXPECT_STREQ(copy->GetName(), "TransformPosition");
    EXPECT_EQ(m_spMaterial->GetFragmentNode(NiFixedString("Missing")), nullptr);
    EXPECT_EQ(m_spMaterial->GetLibraryCount(), 1u);
    EXPECT_EQ(m_spMaterial->GetLibraryAt(0), m_spLibrary);
    EXPECT_EQ(m_spMaterial->GetLibraryAt(1), nullptr);
}

TEST_F(FragmentMaterialTest, RegistrationAndCachesFromTheRenderer)
{
    EXPECT_TRUE(NiFragmentMaterial::IsFragmentMaterial(m_spMaterial));
    EXPECT_EQ(NiMaterial::GetMaterial(NiFixedString("TestFragmentMaterial")), m_spMaterial);

    // The switches start as auto-save, write sources and load on, lock off; they are the
    // renderer's process-wide cache settings.
    EXPECT_TRUE(NiFragmentMaterial::GetAutoSaveProgramCaches());
    EXPECT_TRUE(NiFragmentMaterial::GetWriteProgramSources());
    EXPECT_TRUE(NiFragmentMaterial::GetLoadProgramCaches());
    EXPECT_FALSE(NiFragmentMaterial::GetLockProgramCaches());

    m_renderer->m_spVertexCache = new gpucachetest::TestGPUProgramCache("");
    m_renderer->m_spPixelCache = new gpucachetest::TestGPUProgramCache("");
    NiFragmentMaterial::SetLockProgramCaches(true);
    NiFragmentMaterial::SetWriteProgramSources(false);
    NiPointer<TestFragmentMaterial> cached =
        new TestFragmentMaterial(new NiFragmentNodeLibrary, 1, 0, 2, true);
    NiFragmentMaterial::SetLockProgramCaches(false);
    NiFragmentMaterial::SetWriteProgramSources(true);
    ASSERT_EQ(m_renderer->m_cacheRequests.size(), 1u);
    EXPECT_EQ(m_renderer->m_cacheRequests[0], " 1011");
    // The caches are named after the material.
    ASSERT_EQ(m_renderer->m_cacheMaterials.size(), 1u);
    EXPECT_EQ(m_renderer->m_cacheMaterials[0], static_cast<const char*>(cached->GetName()));
    EXPECT_EQ(cached->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX), m_renderer->m_spVertexCache);
    EXPECT_EQ(cached->GetProgramCache(NiFragmentMaterial::PROGRAM_PIXEL), m_renderer->m_spPixelCache);
    EXPECT_EQ(cached->GetProgramCache(NiFragmentMaterial::PROGRAM_GEOMETRY), nullptr);

    // Without the flag nothing is asked.
    NiPointer<TestFragmentMaterial> plain = new TestFragmentMaterial(new NiFragmentNodeLibrary);
    EXPECT_EQ(m_renderer->m_cacheRequests.size(), 1u);
    EXPECT_EQ(plain->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX), nullptr);
}
TEST_F(FragmentMaterialTest, UniformsFromACacheFileWithUnknownSourcesRegisterNothing)
{
    // A damaged cache file lists uniforms of a source above 5 and of an unknown object type.
    ScopedTempFolder folder;
    gpucachetest::Descriptor badSource;
    badSource.m_names[0] = "float4";
    badSource.m_names[1] = "Diffuse";
    badSource.m_names[3] = "g_Bad";
    badSource.m_values[0] = 1;
    badSource.m_values[1] = 9;
    gpucachetest::Descriptor badType = badSource;
    badType.m_names[3] = "g_Unknown";
    badType.m_values[1] = NiMaterialResource::SOURCE_OBJECT;
    badType.m_values[3] = 77;
    const NiFragmentDescriptor vertex = Descriptor("TestVertex", 0x10);
    gpucachetest::CacheBytes bytes;
    bytes.Header("TEST", "testsl", "vs_test")
        .ProgramEntry(1, NameOf(vertex),
                      {'g', '_', 'B', 'a', 'd', ' ', 'g', '_', 'U', 'n', 'k', 'n', 'o', 'w', 'n'},
                      {badSource, badType});
    ASSERT_TRUE(folder.WriteFile("programs_vs_test.cache", bytes.Get()));
    NiPointer<gpucachetest::TestGPUProgramCache> loaded =
        new gpucachetest::TestGPUProgramCache(folder.Path());
    ASSERT_TRUE(loaded->Load());
    ASSERT_EQ(loaded->GetProgramCount(), 1u);
    m_spMaterial->SetProgramCache(loaded, NiFragmentMaterial::PROGRAM_VERTEX);

    NiFragmentPassDescriptor pass = PlainPass(false);
    Store(m_spPixelCache, pass.m_kPixelDesc);
    m_spMaterial->m_plan = {pass};
    m_spMaterial->AddFallback(&GiveUp);
    EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(Descriptor("TestMaterial", 13)), nullptr);
    ASSERT_EQ(g_refuseLog.errors.size(), 1u);
    EXPECT_EQ(g_refuseLog.errors[0], NiFragmentMaterial::kErrorConstantMap);
}
} // namespace
