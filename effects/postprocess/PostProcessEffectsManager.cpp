// The post-process chain.
#include "effects/postprocess/PostProcessEffectsManager.h"

#include "effects/postprocess/PostProcessEffect.h"
#include "engine/core/NiRenderer.h"

PostProcessEffectsManager::PostProcessEffectsManager() = default;

PostProcessEffectsManager::~PostProcessEffectsManager()
{
    RemoveAllEffects();
}

void PostProcessEffectsManager::AddEffect(std::unique_ptr<PostProcessEffect> effect)
{
    if (effect == nullptr)
    {
        return;
    }
    if (m_effects.size() == m_capacity)
    {
        m_capacity = m_capacity == 0 ? 1 : m_capacity * 2;
        m_effects.reserve(m_capacity);
    }
    m_effects.push_back(std::move(effect));
}

void PostProcessEffectsManager::RemoveAllEffects()
{
    for (const std::unique_ptr<PostProcessEffect>& effect : m_effects)
    {
        effect->ReleaseRenderTargets();
    }
    m_effects.clear();
}

PostProcessEffect* PostProcessEffectsManager::GetEffect(uint32_t index) const
{
    return index < m_effects.size() ? m_effects[index].get() : nullptr;
}

bool PostProcessEffectsManager::HasActiveEffects() const
{
    return NextActive(static_cast<size_t>(-1)) != nullptr;
}

PostProcessEffect* PostProcessEffectsManager::NextActive(size_t index) const
{
    for (size_t i = index + 1; i < m_effects.size(); ++i)
    {
        if (m_effects[i]->IsActive())
        {
            return m_effects[i].get();
        }
    }
    return nullptr;
}

void PostProcessEffectsManager::BeginFrame()
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    if (PostProcessEffect* const first = NextActive(static_cast<size_t>(-1)))
    {
        renderer->BeginUsingRenderTargetGroup(first->GetRenderTarget(), NiRenderer::CLEAR_ALL);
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
    for (size_t i = 0; i < m_effects.size(); ++i)
    {
        PostProcessEffect* const effect = m_effects[i].get();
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
        NiTexture* const texture = next != nullptr ? next->GetRenderedTexture() : nullptr;
        effect->Render(camera, destination, texture);
    }
}

void PostProcessEffectsManager::ResetRenderTargets()
{
    for (const std::unique_ptr<PostProcessEffect>& effect : m_effects)
    {
        effect->ResetRenderTargets();
    }
}
