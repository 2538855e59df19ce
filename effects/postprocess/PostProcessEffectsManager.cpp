// The post-process chain and its device-reset callback.
#include "effects/postprocess/PostProcessEffectsManager.h"

#include "effects/framework/EffectKind.h"
#include "effects/postprocess/BloomPostProcessEffect.h"
#include "effects/postprocess/ColorPostProcessEffect.h"
#include "effects/postprocess/HDRBloomPostProcessEffect.h"
#include "effects/postprocess/MotionBlurPostProcessEffect.h"
#include "engine/core/NiRenderer.h"
#include "engine/dx9/NiDX9Renderer.h"

PostProcessEffectsManager::PostProcessEffectsManager()
{
    if (auto* const renderer = NiDynamicCast(NiDX9Renderer, NiRenderer::GetRenderer()))
    {
        m_resetIndex = static_cast<int32_t>(renderer->AddResetNotificationFunc(&OnRendererReset, this));
        m_resetRenderer = renderer;
    }
}

PostProcessEffectsManager::~PostProcessEffectsManager()
{
    // Only the renderer it was registered with knows the index.
    if (m_resetIndex != -1 && m_resetRenderer != nullptr && m_resetRenderer == NiRenderer::GetRenderer())
    {
        m_resetRenderer->RemoveResetNotificationFunc(static_cast<uint32_t>(m_resetIndex));
    }
    m_resetIndex = -1;
    RemoveAllEffects();
}

bool PostProcessEffectsManager::OnRendererReset(bool beforeReset, void* manager)
{
    if (!beforeReset && manager != nullptr)
    {
        static_cast<PostProcessEffectsManager*>(manager)->OnDeviceReset();
    }
    return true;
}

void PostProcessEffectsManager::AddEffect(PostProcessEffect* effect)
{
    if (effect != nullptr)
    {
        m_effects.Add(effect);
    }
}

PostProcessEffect* PostProcessEffectsManager::CreateEffect(int32_t kind, int32_t& status)
{
    status = -1;
    PostProcessEffectPtr effect;
    switch (kind)
    {
    case kBloomEffect:
        effect = new BloomPostProcessEffect;
        break;
    case kHDRBloomEffect:
        effect = new HDRBloomPostProcessEffect;
        break;
    case kColorEffect:
        effect = new ColorPostProcessEffect;
        break;
    case kMotionBlurEffect:
        effect = new MotionBlurPostProcessEffect;
        break;
    default:
        status = 1;
        return nullptr;
    }
    if (!effect->Initialize())
    {
        if (kind != kColorEffect)
        {
            status = 2;
        }
        return nullptr;
    }
    AddEffect(effect);
    status = 0;
    return effect;
}

PostProcessEffect* PostProcessEffectsManager::GetEffect(uint32_t index) const
{
    return index < m_effects.GetSize() ? static_cast<PostProcessEffect*>(m_effects.GetAt(index)) : nullptr;
}

void PostProcessEffectsManager::Update(uint32_t elapsedMs)
{
    uint32_t i = 0;
    while (i < m_effects.GetSize())
    {
        PostProcessEffect* const effect = m_effects.GetAt(i);
        if (effect->IsActive())
        {
            effect->Update(elapsedMs);
        }
        // The effect moved into the hole is examined next.
        if (!effect->IsActive() && effect->GetRefCount() == 1)
        {
            RemoveAt(i);
            continue;
        }
        ++i;
    }
}

PostProcessEffect* PostProcessEffectsManager::NextActive(int64_t index) const
{
    for (int64_t i = index + 1; i < m_effects.GetSize(); ++i)
    {
        PostProcessEffect* const effect = m_effects.GetAt(static_cast<uint32_t>(i));
        if (effect->IsActive())
        {
            return effect;
        }
    }
    return nullptr;
}

NiRenderTargetGroup* PostProcessEffectsManager::GetSceneTarget() const
{
    PostProcessEffect* const first = NextActive(-1);
    return first != nullptr ? first->GetRenderTarget() : nullptr;
}

void PostProcessEffectsManager::BeginFrame()
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    if (NextActive(-1) != nullptr)
    {
        renderer->BeginUsingRenderTargetGroup(GetSceneTarget(), NiRenderer::CLEAR_ALL);
        return;
    }
    const uint32_t state = renderer->GetFrameState();
    const bool open = state == NiRenderer::FRAMESTATE_INSIDE_FRAME ||
                      state == NiRenderer::FRAMESTATE_INSIDE_OFFSCREEN_FRAME ||
                      state == NiRenderer::FRAMESTATE_INTERNAL_FRAME;
    if (open && (!renderer->IsRenderTargetGroupActive() || state == NiRenderer::FRAMESTATE_INTERNAL_FRAME))
    {
        renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL);
    }
}

void PostProcessEffectsManager::RenderEffects(NiCamera* camera)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < m_effects.GetSize(); ++i)
    {
        PostProcessEffect* const effect = m_effects.GetAt(i);
        if (!effect->IsActive())
        {
            continue;
        }
        if (renderer->IsRenderTargetGroupActive())
        {
            renderer->EndUsingRenderTargetGroup();
        }
        PostProcessEffect* const next = NextActive(i);
        NiRenderTargetGroup* const destination =
            next != nullptr ? next->GetRenderTarget() : renderer->GetDefaultRenderTargetGroup();
        NiTexture* const texture = next != nullptr ? next->GetRenderTexture() : nullptr;
        effect->Render(camera, destination, texture);
    }
}

void PostProcessEffectsManager::OnDeviceReset()
{
    for (uint32_t i = 0; i < m_effects.GetSize(); ++i)
    {
        m_effects.GetAt(i)->OnDeviceReset();
    }
}

void PostProcessEffectsManager::RemoveEffect(PostProcessEffect* effect)
{
    const uint32_t index = m_effects.Find(effect);
    if (index != NiTObjectSet<PostProcessEffectPtr>::kNotFound)
    {
        RemoveAt(index);
    }
}

void PostProcessEffectsManager::RemoveAt(uint32_t index)
{
    // Held until its resources are released and its place is filled.
    const PostProcessEffectPtr effect = m_effects.GetAt(index);
    effect->ReleaseResources();
    m_effects.RemoveAt(index);
}

void PostProcessEffectsManager::RemoveAllEffects()
{
    for (uint32_t i = 0; i < m_effects.GetSize(); ++i)
    {
        m_effects.GetAt(i)->ReleaseResources();
    }
    m_effects.RemoveAll();
}
