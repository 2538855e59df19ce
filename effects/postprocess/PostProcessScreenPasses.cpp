// The screen passes of the post-process effects: pass quads, drawing a pass into its target and
// the final pass into the chain's destination, and the debug quads that show an effect's targets.
#include "effects/postprocess/PostProcessEffect.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"

namespace
{
// Bilinear filtering, clamped in both directions, texture set 0.
constexpr uint32_t kExtraMapFlags = 0x100;
constexpr float kDebugQuadSize = 0.125f;
constexpr uint32_t kDebugQuadsPerRow = 8;

NiTexturingProperty::ShaderMap* MakeExtraMap(NiTexture* texture)
{
    auto* const map = new NiTexturingProperty::ShaderMap(0);
    map->SetTexture(texture);
    map->SetTextureIndex(kExtraMapFlags & 0xFFu);
    map->SetFilterMode((kExtraMapFlags >> 8) & 0xFu);
    map->SetClampMode((kExtraMapFlags >> 12) & 0x3u);
    return map;
}

// The quad's texturing: nothing applied from the vertex colours, and the texture (when there is
// one) as a base map clamped in both directions.
NiTexturingProperty* MakeBaseTexturing(NiTexture* texture)
{
    auto* const texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    if (texture != nullptr)
    {
        texturing->SetBaseTexture(texture);
        texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    }
    return texturing;
}

// Draws the quad clipped to the scissor rectangle; the test is on only for this draw.
void DrawClipped(NiRenderer* renderer, NiScreenElements* quad, const std::array<int32_t, 4>& rectangle)
{
    auto* const dx9 = NiDynamicCast(NiDX9Renderer, renderer);
    plat::d3d9::Device* const device = dx9 != nullptr ? dx9->GetD3DDevice() : nullptr;
    NiDX9RenderState* const states = dx9 != nullptr ? dx9->GetRenderState() : nullptr;
    if (device == nullptr || states == nullptr)
    {
        quad->RenderImmediate(renderer);
        return;
    }
    device->SetScissorRect(plat::d3d9::Rect{rectangle[0], rectangle[1], rectangle[2], rectangle[3]});
    states->SetRenderState(plat::d3d9::RS_SCISSORTESTENABLE, 1);
    quad->RenderImmediate(renderer);
    states->SetRenderState(plat::d3d9::RS_SCISSORTESTENABLE, 0);
}
} // namespace

NiShader* PostProcessEffect::FindPostProcessShader(int32_t implementation)
{
    NiShaderFactory* const factory = NiShaderFactory::GetInstance();
    return factory != nullptr
               ? factory->RetrieveShader(kPostProcessShaderName, static_cast<uint32_t>(implementation), true)
               : nullptr;
}

void PostProcessEffect::SetQuadBaseTexture(NiScreenElements* quad, NiTexture* texture)
{
    auto* const texturing = quad != nullptr
                                ? NiDynamicCast(NiTexturingProperty, quad->GetProperty(NiProperty::TEXTURING))
                                : nullptr;
    if (texturing == nullptr)
    {
        return;
    }
    if (texturing->GetBaseMap() != nullptr)
    {
        texturing->GetBaseMap()->SetTexture(texture);
        return;
    }
    if (texture != nullptr)
    {
        texturing->SetBaseTexture(texture);
        texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    }
}

void PostProcessEffect::CreatePassQuad(const RenderTargetRecord& source, RenderTargetRecord& destination,
                                       NiShader* shader, int32_t technique, NiTexture* extraTexture,
                                       TechniqueList list)
{
    destination.scissor = nullptr;
    NiScreenElementsPtr quad = MakeScreenQuad(0.0f, 0.0f, 1.0f, 1.0f);
    NiTexturingProperty* const texturing = MakeBaseTexturing(source.textures[0]);
    quad->AttachProperty(texturing);
    if (extraTexture != nullptr)
    {
        texturing->SetShaderMap(0, MakeExtraMap(extraTexture));
    }
    destination.quad = quad;
    if (shader != nullptr)
    {
        quad->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
    }
    list[0] = technique;
    quad->AddExtraData("Technique", new NiIntegersExtraData(static_cast<uint32_t>(list.size()), list.data()));
    std::array<float, kTweakCount> tweaks{};
    for (uint32_t i = 0; i < kTweakCount; ++i)
    {
        tweaks[i] = GetTweak(i);
    }
    quad->AddExtraData("Tweaks", new NiFloatsExtraData(kTweakCount, tweaks.data()));
    quad->Update(0.0f);
    quad->UpdateEffects();
    quad->UpdateProperties();
}

void PostProcessEffect::RenderPass(RenderTargetRecord& record)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    // A target that could not be made has nothing to draw into.
    if (renderer == nullptr || record.group == nullptr || record.quad == nullptr)
    {
        return;
    }
    renderer->BeginUsingRenderTargetGroup(record.group, NiRenderer::CLEAR_BACKBUFFER);
    renderer->SetScreenSpaceCameraData();
    if (record.scissor != nullptr)
    {
        DrawClipped(renderer, record.quad, *record.scissor);
    }
    else
    {
        record.quad->RenderImmediate(renderer);
    }
    if (record.group != m_output.group)
    {
        renderer->EndUsingRenderTargetGroup();
    }
}

void PostProcessEffect::DrawFinalPass()
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || m_output.group == nullptr || m_output.quad == nullptr)
    {
        return;
    }
    renderer->BeginUsingRenderTargetGroup(m_output.group, 0);
    renderer->SetScreenSpaceCameraData();
    m_output.quad->RenderImmediate(renderer);
}

void PostProcessEffect::CreateDebugQuad(const RenderTargetRecord& record, float left, float top)
{
    NiScreenElementsPtr quad = MakeScreenQuad(left, top, kDebugQuadSize, kDebugQuadSize);
    quad->AttachProperty(MakeBaseTexturing(record.textures[0]));
    quad->Update(0.0f);
    quad->UpdateEffects();
    quad->UpdateProperties();
    m_debugQuads.Add(quad);
}

void PostProcessEffect::CreateDebugQuadRows(std::initializer_list<const RenderTargetRecord*> records,
                                            float top)
{
    uint32_t index = 0;
    for (const RenderTargetRecord* record : records)
    {
        const float left = static_cast<float>(index % kDebugQuadsPerRow) * kDebugQuadSize;
        const float rowTop = top - static_cast<float>(index / kDebugQuadsPerRow) * kDebugQuadSize;
        CreateDebugQuad(*record, left, rowTop);
        ++index;
    }
}
