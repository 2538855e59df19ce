// The post-process chain: the world is drawn into the target of the first active effect, each
// active effect draws into the next one's target, and the last one into the back buffer, where
// the interface is then drawn. The chain owns its effects. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class NiCamera;
class PostProcessEffect;

class PostProcessEffectsManager
{
public:
    PostProcessEffectsManager();
    ~PostProcessEffectsManager();
    PostProcessEffectsManager(const PostProcessEffectsManager&) = delete;
    PostProcessEffectsManager& operator=(const PostProcessEffectsManager&) = delete;

    // Appends the effect at the end of the chain; the chain owns it from then on.
    void AddEffect(std::unique_ptr<PostProcessEffect> effect);
    // Releases the targets of every effect and destroys them.
    void RemoveAllEffects();
    uint32_t GetEffectCount() const { return static_cast<uint32_t>(m_effects.size()); }
    // The array's capacity: it doubles when full, starting at 1.
    uint32_t GetCapacity() const { return m_capacity; }
    PostProcessEffect* GetEffect(uint32_t index) const;
    bool HasActiveEffects() const;

    // Begins the group the world is drawn into: the first active effect's target with every
    // buffer cleared, else the back buffer while a frame is open and no group is in use.
    void BeginFrame();
    // Runs every active effect in order; the group the last one draws into stays in use.
    void RenderEffects(NiCamera* camera);
    // The targets of every effect are made again (after the display changed).
    void ResetRenderTargets();

private:
    // The next active effect after index, or null.
    PostProcessEffect* NextActive(size_t index) const;

    std::vector<std::unique_ptr<PostProcessEffect>> m_effects;
    uint32_t m_capacity = 0;
};
