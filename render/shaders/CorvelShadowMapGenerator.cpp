// Creating and rendering a shadow map.
#include "render/shaders/CorvelShadowMapGenerator.h"

#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/math/NiBound.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShadowMapShader.h"

CorvelShadowMapGenerator::CorvelShadowMapGenerator() = default;

CorvelShadowMapGenerator::~CorvelShadowMapGenerator()
{
    m_spSorter = nullptr;
    m_spCuller = nullptr;
    m_pkVisible.reset();
    m_spClearQuad = nullptr;
    m_spRenderTargetGroup = nullptr;
    SetShadowMap(nullptr);
    m_spTexture = nullptr;
    m_spCamera = nullptr;
}

CorvelShadowMapGenerator* CorvelShadowMapGenerator::Create(uint32_t size)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || size == 0)
    {
        return nullptr;
    }
    // Unreferenced until the caller takes it: deleted here on failure.
    auto* generator = new CorvelShadowMapGenerator;
    generator->SetKind(kKindShadowMap);

    // One texel of border on every side.
    generator->m_spCamera = new NiCamera;
    generator->m_spCamera->SetViewFrustum(NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 2.0f, true));
    const float texel = 1.0f / static_cast<float>(size);
    generator->m_spCamera->SetViewPort(NiRect<float>(texel, 1.0f - texel, 1.0f - texel, texel));

    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::SINGLE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::MIP_DEFAULT;
    generator->m_spTexture = NiRenderedTexture::Create(renderer, size, size, prefs, 0);
    if (generator->m_spTexture == nullptr)
    {
        delete generator;
        return nullptr;
    }
    generator->SetShadowMap(generator->m_spTexture);
    if (!generator->RecreateRenderTargetGroup())
    {
        delete generator;
        return nullptr;
    }

    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    NiShader* shader =
        factory != nullptr ? factory->RetrieveShader(ShadowMapShader::kName, 0, true) : nullptr;

    auto* data = new NiScreenElementsData(false, 1, 4, 2);
    generator->m_spClearQuad = new NiScreenElements(data);
    generator->m_iClearQuadRectangle = data->Insert();
    data->SetRectangle(generator->m_iClearQuadRectangle, 0.0f, 0.0f, 1.0f, 1.0f);
    data->UpdateBound();
    generator->m_spClearQuad->SetTranslate(NiPoint3(0.0f, 0.0f, 10.0f));
    ApplyShaderToSceneTree(generator->m_spClearQuad, shader);
    generator->m_spClearQuad->Update(0.0f);
    generator->m_spClearQuad->UpdateEffects();
    generator->m_spClearQuad->UpdateProperties();

    generator->m_pkVisible = std::make_unique<NiVisibleArray>(kVisibleCapacity, kVisibleGrowth);
    generator->m_spCuller = new NiCullingProcess(generator->m_pkVisible.get());
    generator->m_spSorter = new ShaderOverrideSorter;
    generator->m_spSorter->SetOverrideShader(shader);
    return generator;
}

bool CorvelShadowMapGenerator::RecreateRenderTargetGroup()
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    Ni2DBuffer* buffer = m_spTexture != nullptr ? m_spTexture->GetBuffer() : nullptr;
    if (renderer == nullptr || buffer == nullptr)
    {
        return false;
    }
    NiDepthStencilBuffer* depth = NiDepthStencilBuffer::CreateCompatible(buffer, renderer);
    m_spRenderTargetGroup = NiRenderTargetGroup::Create(renderer, depth, buffer);
    return m_spRenderTargetGroup != nullptr;
}

NiPoint3 CorvelShadowMapGenerator::ChooseUpAxis(const NiPoint3& d)
{
    const float x2 = d.x * d.x;
    const float y2 = d.y * d.y;
    const float z2 = d.z * d.z;
    if (y2 > x2)
    {
        return x2 > z2 ? NiPoint3(0, 0, 1) : NiPoint3(1, 0, 0);
    }
    return y2 > z2 ? NiPoint3(0, 0, 1) : NiPoint3(0, 1, 0);
}

void CorvelShadowMapGenerator::DrawClearQuad(NiRenderer* renderer)
{
    CorvelShaderLibrary::SetShadowMapClearPass(true);
    if (renderer->CanSetCameraData())
    {
        renderer->SetScreenSpaceCameraData();
    }
    m_spClearQuad->RenderImmediate(renderer);
    CorvelShaderLibrary::SetShadowMapClearPass(false);
}

void CorvelShadowMapGenerator::Render(const NiPoint3& focus, NiAVObject* scene, NiAVObject* second,
                                      bool clearOnly)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || m_spRenderTargetGroup == nullptr)
    {
        return;
    }
    constexpr uint32_t kClearDepthAndStencil = NiRenderer::CLEAR_ZBUFFER | NiRenderer::CLEAR_STENCIL;
    if (clearOnly)
    {
        if (renderer->BeginUsingRenderTargetGroup(m_spRenderTargetGroup, kClearDepthAndStencil))
        {
            DrawClearQuad(renderer);
            renderer->EndUsingRenderTargetGroup();
        }
        return;
    }
    const auto* light = NiDynamicCast(NiDirectionalLight, GetLight());
    if (light == nullptr || scene == nullptr)
    {
        return;
    }
    const NiPoint3 d = light->GetWorldDirection();
    if (d.z < 0.0f)
    {
        return;
    }
    NiBound bound = scene->GetWorldBound();
    if (second != nullptr)
    {
        bound.Merge(second->GetWorldBound());
    }
    const float r = bound.GetRadius();
    m_spCamera->SetTranslate(focus - d * (2.0f * r));
    m_spCamera->Update(0.0f);
    m_spCamera->LookAtWorldPoint(focus, ChooseUpAxis(d));
    m_spCamera->SetViewFrustum(NiFrustum(-r, r, r, -r, 2.0f * r * kNearFactor, 2.0f * r * kFarFactor, true));
    m_spCamera->Update(0.0f);

    if (!renderer->BeginUsingRenderTargetGroup(m_spRenderTargetGroup, kClearDepthAndStencil))
    {
        return;
    }
    DrawClearQuad(renderer);
    const NiAccumulatorPtr previous = renderer->GetSorter();
    renderer->SetSorter(m_spSorter);
    for (NiAVObject* object : {scene, second})
    {
        if (object == nullptr)
        {
            continue;
        }
        renderer->SetCameraData(m_spCamera);
        NiCullScene(m_spCamera, object, *m_spCuller, *m_pkVisible);
        NiDrawVisibleArray(m_spCamera, *m_pkVisible);
    }
    renderer->SetSorter(previous);
    renderer->EndUsingRenderTargetGroup();

    if (auto* dx9 = NiDynamicCast(NiDX9Renderer, renderer))
    {
        const plat::d3d9::Matrix& view = dx9->GetViewMatrix();
        const plat::d3d9::Matrix& projection = dx9->GetProjectionMatrix();
        float product[16];
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    sum += view.m[row][k] * projection.m[k][column];
                }
                product[row * 4 + column] = sum;
            }
        }
        SetWorldToLightMatrix(product);
    }
}
