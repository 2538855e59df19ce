// One UI frame of 200 textured windows on the OpenGL back-end (llvmpipe, 800 x 600): the
// interface's update with its layout pass, a hit test, and the render operation (tree walk, draw
// list, batches through "UiShader"), against a bare loop that submits the same batches, built once
// as static engine geometry, through the same renderer and shader, in the same run. Both frames
// clear the target and end in glFinish. Goal: the UI within 2x of the bare loop.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiSceneLibrary.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaders/CorvelShaderRegistry.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowTree.h"
#include "ui/definitions/WindowDef.h"
#include "ui/render/UiDrawList.h"
#include "ui/render/UiRenderer.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr int kWindows = 200;
constexpr int kColumns = 20;
constexpr uint32_t kTextures = 10;
constexpr uint32_t kTextureSize = 32;

ShaderDirectorySearch& ShaderFiles()
{
    static ShaderDirectorySearch files({qm::test::GoldenFolder("data/shaders")});
    return files;
}

bool CreateStudioLibrary(const char*, NiRenderer* renderer, int, const char* const*,
                         NiShaderLibrary*& library)
{
    auto* dx9 = dynamic_cast<NiDX9Renderer*>(renderer);
    if (dx9 == nullptr)
        return false;
    auto* made = new CorvelShaderLibrary({});
    made->SetShaderFiles(&ShaderFiles());
    made->SetRenderer(dx9);
    library = made;
    return true;
}

// A window showing one texture over its whole rectangle.
class ImageWindow final : public CorvUi::Window
{
public:
    ImageWindow(const CorvUi::WindowDef& def, const CorvUi::WindowCreationInfo& info) : Window(def, info) {}
    void Draw(CorvUi::DrawList& list) override
    {
        list.AddImage(
            source, GetScreenRect(),
            CorvUi::UiRect{0, 0, static_cast<float>(kTextureSize), static_cast<float>(kTextureSize)},
            CorvUi::UiColor());
    }
    CorvUi::DrawTexture source;
};

class ImageFactory final : public CorvUi::IUiWindowFactory
{
public:
    std::unique_ptr<CorvUi::Window> CreateTopLevelWindow(std::string_view name,
                                                         const CorvUi::WindowCreationInfo& info) override
    {
        auto def = std::make_shared<CorvUi::WindowDef>();
        def->name = std::string(name);
        def->size = std::make_shared<CorvUi::SizeDef>();
        def->size->absPoint = std::make_shared<CorvUi::AbsPointDef>();
        def->size->absPoint->x.Set(32);
        def->size->absPoint->y.Set(32);
        m_defs.push_back(def);
        return CorvUi::MakeWindow<ImageWindow>(*def, info);
    }
    std::unique_ptr<CorvUi::Window> CreateWindowFromTemplate(std::string_view, std::string_view,
                                                             const CorvUi::WindowCreationInfo&) override
    {
        return nullptr;
    }
    bool LoadResources(std::string_view, std::string_view, std::string_view) override { return true; }
    bool LoadStringTable(std::string_view, std::string_view, std::string_view, std::string_view,
                         std::string_view) override
    {
        return true;
    }
    void ReloadStringTables() override {}
    void Clear() override {}

private:
    std::vector<std::shared_ptr<CorvUi::WindowDef>> m_defs;
};

template <class T> T* Copy(const T* values, size_t count)
{
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * count));
    std::memcpy(static_cast<void*>(array), values, sizeof(T) * count);
    return array;
}

struct Scene
{
    NiDX9RendererPtr renderer;
    std::vector<NiSourceTexturePtr> textures;
    ImageFactory factory;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
    std::vector<NiPointer<NiTriShape>> bare;
    uint32_t hits = 0;

    bool Build()
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiSceneLibrary::StaticSetup();
        glbench::StartEngineOnGl();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        if (renderer == nullptr ||
            NiDX9Renderer::RecreateWithSize(renderer, 800, 600) != NiDX9Renderer::RECREATESTATUS_OK)
            return false;
        static StudioLibraryFunction studio(&CreateStudioLibrary);
        ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
        ServiceSlot<IStudioShaderLibraryMaker>::Install(&studio);
        CorvelShaderLibrary::SetForceFlag(false);
        RegisterCorvelShaders();
        InitShaderLibraries();

        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        for (uint32_t t = 0; t < kTextures; ++t)
        {
            NiPixelDataPtr data = new NiPixelData(kTextureSize, kTextureSize, NiPixelFormat::BGRA32, 1, 1);
            std::memset(data->GetPixels(), static_cast<int>(40 + 20 * t), data->GetTotalSizeInBytes());
            NiSourceTexturePtr texture = NiSourceTexture::Create(data, prefs);
            texture->SetDestroyAppDataFlag(false);
            textures.push_back(texture);
        }

        ui = std::make_unique<CorvUi::CorvelInterface>(std::filesystem::temp_directory_path() /
                                                       "qm_bench_ui_frame");
        CorvUi::InterfaceServices uiServices;
        uiServices.windowFactory = &factory;
        uiServices.readFile = [](const std::string&, std::string& contents)
        {
            contents = "InterfaceCore = {} function InterfaceCore.Initialize() end "
                       "function InterfaceCore.Update(dt) end";
            return true;
        };
        if (!ui->Initialize(uiServices) || !ui->LoadInterface())
            return false;
        ui->SetScreenSize(800.0f, 600.0f);
        for (int i = 0; i < kWindows; ++i)
        {
            auto* window = static_cast<ImageWindow*>(ui->CreateWindow("Panel" + std::to_string(i), true));
            if (window == nullptr)
                return false;
            // One texture per row, as windows of one skin share a texture.
            const uint32_t t = static_cast<uint32_t>(i / kColumns) % kTextures;
            window->source.texture = textures[t];
            window->source.width = kTextureSize;
            window->source.height = kTextureSize;
            window->SetOffsetFromParent(static_cast<float>(i % kColumns) * 40.0f,
                                        static_cast<float>(i / kColumns) * 40.0f);
        }
        ui->Update(0.016f);
        return BuildBare();
    }

    // The batches of the interface's list, once, as static geometry with the interface's states.
    bool BuildBare()
    {
        CorvUi::DrawList list;
        ui->BuildDrawList(list);
        NiShader* shader =
            NiShaderFactory::GetInstance()->RetrieveShader(CorvUi::Renderer::kShaderName, 0, false);
        if (shader == nullptr)
            return false;
        NiPointer<NiMaterial> material = NiSingleShaderMaterial::Create(shader, true);
        for (const CorvUi::DrawBatch& batch : list.GetBatches())
        {
            std::vector<NiPoint3> positions;
            std::vector<NiColorA> colors;
            std::vector<NiPoint2> uvs;
            for (uint32_t v = 0; v < batch.vertexCount; ++v)
            {
                const CorvUi::DrawVertex& vertex = list.GetVertices()[batch.firstVertex + v];
                positions.emplace_back(vertex.x, vertex.y, 0.0f);
                colors.emplace_back(vertex.color.r, vertex.color.g, vertex.color.b, vertex.color.a);
                uvs.emplace_back(vertex.u, vertex.v);
            }
            const uint16_t* indices = list.GetIndices().data() + batch.firstIndex;
            auto* data = new NiTriShapeData(
                static_cast<uint16_t>(batch.vertexCount), Copy(positions.data(), positions.size()), nullptr,
                Copy(colors.data(), colors.size()), Copy(uvs.data(), uvs.size()), 1, 0,
                static_cast<uint16_t>(batch.indexCount / 3), Copy(indices, batch.indexCount));
            data->SetConsistency(NiGeometryData::STATIC);
            NiPointer<NiTriShape> shape = new NiTriShape(data);
            auto* unlit = new NiVertexColorProperty;
            unlit->SetFlags(0x10);
            shape->AttachProperty(unlit);
            auto* alpha = new NiAlphaProperty;
            alpha->SetAlphaBlending(true);
            alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
            alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
            shape->AttachProperty(alpha);
            auto* depth = new NiZBufferProperty;
            depth->SetZBufferTest(false);
            depth->SetZBufferWrite(false);
            shape->AttachProperty(depth);
            auto* stencil = new NiStencilProperty;
            stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
            shape->AttachProperty(stencil);
            auto* texturing = new NiTexturingProperty;
            texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
            texturing->SetBaseTexture(batch.texture.texture);
            texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
            shape->AttachProperty(texturing);
            shape->ApplyAndSetActiveMaterial(material);
            shape->UpdatePropertiesDownward(nullptr);
            shape->Update(0.0f);
            bare.push_back(shape);
        }
        return !bare.empty();
    }

    template <class Draw> bool Frame(const Draw& draw)
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
            return false;
        draw();
        renderer->EndUsingRenderTargetGroup();
        const bool ended = renderer->EndFrame() && renderer->DisplayFrame();
        glFinish();
        return ended;
    }

    void Release()
    {
        bare.clear();
        ui.reset();
        textures.clear();
        ServiceSlot<IShaderLibraryHost>::Install(nullptr);
        ServiceSlot<IStudioShaderLibraryMaker>::Install(nullptr);
        renderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiShutdown();
    }
};

void UiFrame(benchmark::State& state)
{
    Scene scene;
    if (!scene.Build())
    {
        state.SkipWithError("no OpenGL renderer or UI shader");
        scene.Release();
        return;
    }
    float mouse = 0.0f;
    for (auto _ : state)
    {
        scene.ui->Update(0.016f);
        mouse = mouse > 790.0f ? 0.0f : mouse + 7.0f;
        CorvUi::Window& hit = CorvUi::HitTestWindows(*scene.ui->GetRootWindow(), mouse, mouse * 0.5f, false);
        scene.hits += hit.IsRoot() ? 0u : 1u;
        if (!scene.Frame([&] { scene.ui->RenderInto(*scene.renderer); }))
        {
            state.SkipWithError("frame failed");
            break;
        }
    }
    state.counters["draws"] = scene.ui->GetUiRenderer().GetLastDrawCount();
    scene.Release();
}
BENCHMARK(UiFrame)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);

void BareQuads(benchmark::State& state)
{
    Scene scene;
    if (!scene.Build())
    {
        state.SkipWithError("no OpenGL renderer or UI shader");
        scene.Release();
        return;
    }
    NiDX9Renderer* renderer = scene.renderer;
    for (auto _ : state)
    {
        if (!scene.Frame(
                [&]
                {
                    for (const NiPointer<NiTriShape>& shape : scene.bare)
                        shape->RenderImmediate(renderer);
                }))
        {
            state.SkipWithError("frame failed");
            break;
        }
    }
    state.counters["draws"] = static_cast<double>(scene.bare.size());
    scene.Release();
}
BENCHMARK(BareQuads)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
} // namespace
