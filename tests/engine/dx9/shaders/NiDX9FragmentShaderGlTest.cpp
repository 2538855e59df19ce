// A generated material's shader on the OpenGL device: a test material fills a fragment shader
// with one pass of HLSL programs made by its program caches and a "Base" sampler, and the
// renderer draws a textured quad with it. A second renderer's material finds the same programs in
// the cache file and draws the same frame without compiling.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMaterialResource.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "engine/dx9/shaders/NiDX9FragmentShader.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3dx/D3DXShader.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/TestShaderFactory.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using Entry = NiShaderConstantMapEntry;

constexpr uint32_t kFrame = 64;

const char* const kQuadVertexSource = R"(float4x4 WorldViewProj;
struct Output
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};
Output Main(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    Output o;
    o.position = mul(position, WorldViewProj);
    o.uv = uv;
    return o;
}
)";

const char* const kQuadPixelSource = R"(sampler2D Base : register(s0);
float4 Main(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(Base, uv);
}
)";

uint32_t s_compiles = 0;

int32_t CountingCompile(const char* source, uint32_t length, const char* entryPoint, const char* profile,
                        uint32_t flags, plat::d3dx::Buffer** code, plat::d3dx::Buffer** errors,
                        plat::d3dx::ConstantTable** constants)
{
    ++s_compiles;
    return plat::d3dx::D3DXCompileShader(source, length, nullptr, nullptr, entryPoint, profile, flags, code,
                                         errors, constants);
}

// A material that builds its one shader as a generated material does: the shader from renderer
// slot 76, the programs from its caches (cached ones first), then slots 18-24.
class QuadMaterial : public NiMaterial
{
public:
    QuadMaterial(NiDX9Renderer* renderer, const std::string& directory, bool autoWrite)
        : NiMaterial(NiFixedString("QuadMaterial"))
    {
        NiGPUProgramCache* vertexCache = nullptr;
        NiGPUProgramCache* pixelCache = nullptr;
        if (!renderer->CreateMaterialGPUProgramCaches(GetName(), 7, 7, vertexCache, pixelCache,
                                                      directory.c_str(), autoWrite, false, true, false))
        {
            return;
        }
        m_spVertexCache = vertexCache;
        m_spPixelCache = pixelCache;
        NiFragmentDescriptor descriptor;
        descriptor.m_kIdentifier = GetName();
        descriptor.m_auiWords[0] = 1;
        m_spShader = static_cast<NiDX9FragmentShader*>(renderer->CreateFragmentShader(&descriptor));
        NiGPUProgram* vertex = Program(m_spVertexCache, "QuadV", kQuadVertexSource);
        NiGPUProgram* pixel = Program(m_spPixelCache, "QuadP", kQuadPixelSource);
        if (m_spShader == nullptr || vertex == nullptr || pixel == nullptr)
        {
            m_spShader = nullptr;
            return;
        }
        NiShaderDeclaration* declaration = m_spShader->CreateShaderDeclaration(2, 1);
        declaration->SetEntry(0, NiShaderDeclaration::SHADERPARAM_POSITION,
                              NiShaderDeclaration::PARAMTYPE_FLOAT3);
        declaration->SetEntry(1, NiShaderDeclaration::SHADERPARAM_TEXCOORD0,
                              NiShaderDeclaration::PARAMTYPE_FLOAT2);
        uint32_t pass = 0;
        uint32_t kind = 0;
        uint32_t stage = 0;
        m_bFilled = m_spShader->AppendRenderPass(pass) &&
                    m_spShader->SetAlphaOverride(pass, false, true, 0, true, 0) &&
                    m_spShader->SetGPUProgram(pass, vertex, kind) && kind == 0 &&
                    m_spShader->SetGPUProgram(pass, pixel, kind) && kind == 1;
        auto* map = static_cast<NiD3DShaderConstantMap*>(m_spShader->CreateShaderConstantMap(pass, 0, 0));
        m_bFilled =
            m_bFilled && map != nullptr &&
            map->AddPredefinedEntry("WorldViewProj", 0, Entry::kNoRegister, "WorldViewProj") ==
                NiD3DShaderConstantMap::SCM_OK &&
            m_spShader->AppendTextureSampler(pass, stage, NiFixedString("Base"), NiFixedString(), 0) &&
            m_spShader->InitializeIfNeeded();
    }

    bool IsShaderCurrent(NiShader* shader, NiGeometry*, NiSkinInstance*, NiPropertyState*,
                         NiDynamicEffectState*, uint32_t) override
    {
        return shader == m_spShader;
    }
    NiShader* GetCurrentShader(NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                               uint32_t) override
    {
        return m_bFilled ? static_cast<NiShader*>(m_spShader) : nullptr;
    }
    // The geometry's vertex streams follow the shader's declaration.
    bool GetVertexInputSemantics(NiGeometry*, uint32_t, NiShaderDeclaration::SemanticDesc* semantics) override
    {
        return m_bFilled && m_spShader->GetVertexInputSemantics(semantics);
    }
    void UnloadShaders() override {}

    bool IsFilled() const { return m_bFilled; }
    uint32_t GetGenerated() const { return m_uiGenerated; }

private:
    NiGPUProgram* Program(NiGPUProgramCache* cache, const char* name, const char* source)
    {
        NiMaterialResourceArray uniforms;
        bool failed = false;
        if (NiGPUProgram* cached = cache->FindCachedProgram(NiFixedString(name), uniforms, failed))
        {
            return cached;
        }
        ++m_uiGenerated;
        auto* resource = new NiMaterialResource;
        resource->SetVariable(NiFixedString("WorldViewProj"));
        uniforms.Add(resource);
        return cache->GenerateProgram(NiFixedString(name), source, uniforms);
    }

    NiGPUProgramCachePtr m_spVertexCache;
    NiGPUProgramCachePtr m_spPixelCache;
    NiDX9FragmentShaderPtr m_spShader;
    bool m_bFilled = false;
    uint32_t m_uiGenerated = 0;
};

template <class T> T* Copy(const std::vector<T>& values)
{
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * values.size()));
    std::memcpy(static_cast<void*>(array), values.data(), sizeof(T) * values.size());
    return array;
}

// Texel colours (0xAARRGGBB) of the 2 x 2 texture, top row first.
constexpr uint32_t kTexels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
constexpr uint32_t kClear = 0xFF202020u;

// The frame the scene must give: the quad covers the middle half of the frame, each texel a
// quarter of it.
qm::test::Image ExpectedFrame()
{
    qm::test::Image image;
    image.width = kFrame;
    image.height = kFrame;
    image.rgba.resize(size_t{kFrame} * kFrame * 4);
    for (uint32_t y = 0; y < kFrame; ++y)
    {
        for (uint32_t x = 0; x < kFrame; ++x)
        {
            uint32_t argb = kClear;
            if (x >= 16 && x < 48 && y >= 16 && y < 48)
            {
                argb = kTexels[(y < 32 ? 0 : 2) + (x < 32 ? 0 : 1)];
            }
            uint8_t* pixel = &image.rgba[(size_t{y} * kFrame + x) * 4];
            pixel[0] = static_cast<uint8_t>(argb >> 16);
            pixel[1] = static_cast<uint8_t>(argb >> 8);
            pixel[2] = static_cast<uint8_t>(argb);
            pixel[3] = 0xFF;
        }
    }
    return image;
}

class FragmentShaderGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spFactory = new TestShaderFactory;
        NiShaderFactory::SetInstance(m_spFactory);
        s_compiles = 0;
        NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(&CountingCompile, nullptr);
        m_folder = std::filesystem::temp_directory_path() / ("qm_fragment_gl_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        EndLife();
        NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(nullptr, nullptr);
        NiShaderFactory::Shutdown();
        m_spFactory = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
        NiDX9Renderer::SetDirect3DEntryPoint(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    // One renderer's life: the renderer, the material and the scene that uses it.
    void StartLife(bool autoWrite)
    {
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kFrame, kFrame),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f));
        m_spMaterial = new QuadMaterial(m_spRenderer, m_folder.string(), autoWrite);
        ASSERT_TRUE(m_spMaterial->IsFilled());
        BuildScene();
    }
    void EndLife()
    {
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                {
                    messages += message + "\n";
                }
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        m_spRoot = nullptr;
        m_spCamera = nullptr;
        m_spMaterial = nullptr;
        m_spRenderer = nullptr;
    }

    // The quad lies in the plane x = 5, seen along +x with up +y and right +z, over [-1, 1].
    void BuildScene()
    {
        m_spRoot = new NiNode;
        const std::vector<NiPoint3> positions = {{5, 1, -1}, {5, 1, 1}, {5, -1, -1}, {5, -1, 1}};
        const std::vector<NiPoint2> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3};
        auto* data =
            new NiTriShapeData(4, Copy(positions), nullptr, nullptr, Copy(uvs), 1, 0, 2, Copy(triangles));
        auto* quad = new NiTriShape(data);
        NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::BGRA32, 1, 1);
        for (uint32_t i = 0; i < 4; ++i)
        {
            const uint8_t bgra[4] = {static_cast<uint8_t>(kTexels[i]), static_cast<uint8_t>(kTexels[i] >> 8),
                                     static_cast<uint8_t>(kTexels[i] >> 16), 0xFF};
            std::memcpy(pixels->GetPixels() + 4 * i, bgra, 4);
        }
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        auto* texturing = new NiTexturingProperty;
        texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                          new NiTexturingProperty::Map(NiSourceTexture::Create(pixels, prefs), 0,
                                                       NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                       NiTexturingProperty::FILTER_NEAREST));
        quad->AttachProperty(texturing);
        quad->ApplyAndSetActiveMaterial(m_spMaterial);
        m_spRoot->AttachChild(quad);
        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spRoot->AttachChild(m_spCamera);
        m_spRoot->UpdatePropertiesDownward(nullptr);
        m_spRoot->UpdateEffectsDownward(nullptr);
        m_spRoot->Update(0.0f);
    }

    qm::test::Image Draw()
    {
        qm::test::Image frame;
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
        NiVisibleArray visible(4, 4);
        NiCullingProcess culler(&visible);
        EXPECT_EQ(NiDrawScene(m_spCamera, m_spRoot, culler), 1u);
        m_spRenderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_spRenderer->EndFrame());
        d3d::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, frame));
            back->Release();
        }
        EXPECT_TRUE(m_spRenderer->DisplayFrame());
        return frame;
    }

    NiShaderFactoryPtr m_spFactory;
    NiDX9RendererPtr m_spRenderer;
    NiPointer<QuadMaterial> m_spMaterial;
    NiPointer<NiNode> m_spRoot;
    NiPointer<NiCamera> m_spCamera;
    std::filesystem::path m_folder;
};

TEST_F(FragmentShaderGlTest, AFilledShaderDrawsItsTexturedQuadAndTheNextLifeLoadsItsPrograms)
{
    StartLife(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_spMaterial->GetGenerated(), 2u);
    EXPECT_EQ(s_compiles, 2u);
    const qm::test::Image first = Draw();
    ASSERT_EQ(first.width, kFrame);
    EXPECT_TRUE(qm::test::ImagesMatch(ExpectedFrame(), first));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/shaders/golden"),
                                        "fragment_quad", first));
    // A device reset takes the shader's device objects and gives them back.
    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
    EXPECT_TRUE(qm::test::ImagesMatch(first, Draw(), {0, 0.0}));
    EndLife();
    EXPECT_TRUE(std::filesystem::exists(m_folder / "QuadMaterial_vs_3_0_DX9.cache"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "QuadMaterial_ps_3_0_DX9.cache"));

    StartLife(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_spMaterial->GetGenerated(), 0u);
    EXPECT_EQ(s_compiles, 2u);
    const qm::test::Image second = Draw();
    EXPECT_TRUE(qm::test::ImagesMatch(first, second, {0, 0.0}));
}
} // namespace
