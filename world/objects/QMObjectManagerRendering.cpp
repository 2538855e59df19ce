// The rendering components an object gets from its flags, its definition and the player's race,
// how they are shown in the pick and light layers, and the hand-over of components that sprite
// jobs made on their threads to the main thread.
#include "world/objects/QMObjectManager.h"

#include "engine/core/NiNode.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/StatusAccessors.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
constexpr uint64_t kFlagBit33 = 1ull << 33;
constexpr uint64_t kFlagLightSource = 0x800000ull;
constexpr uint64_t kFlagHoverOver = 0x2000000ull;
constexpr uint64_t kFlagAnimation = 0x1000000ull;
constexpr uint64_t kFlagUseNewArt = 0x80000ull;
constexpr uint64_t kFlagFoliage = 0x20000ull;
constexpr int32_t kRenderingGargoyleRace = 3;
constexpr int32_t kSoundEffectKind = 1;
constexpr int32_t kSkippedParticleValueE = 2;

template <typename Component>
bool Attach(const std::shared_ptr<Component>& component, const QMObjectPtr& object,
            const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    return component != nullptr && component->Attach(object, definition);
}

// Hangs built graphics components under the pick layer's root, under that layer's writer lock,
// and updates only their new nodes, growing the root's bound to hold them, so that a frame's
// commit costs what its own items cost. Without the root none is hung (false).
bool AttachBuiltNodes(const std::vector<IQMObjectGraphics*>& built)
{
    IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
    if (rendering == nullptr)
    {
        return false;
    }
    rendering->LockLayerExclusive(kSceneLayerPick);
    NiNode* const root = rendering->GetLayerRoot(kSceneLayerPick);
    if (root != nullptr)
    {
        std::vector<NiAVObject*> added;
        added.reserve(built.size());
        for (IQMObjectGraphics* graphics : built)
        {
            graphics->AttachToNode(root, false);
            NiAVObject* const node = graphics->GetAttachedPickNode();
            if (node != nullptr && node->GetParent() == root)
            {
                added.push_back(node);
            }
        }
        root->UpdateAttachedChildren(added.data(), static_cast<uint32_t>(added.size()), 0.0f);
    }
    rendering->UnlockLayer(kSceneLayerPick);
    return root != nullptr;
}

bool AttachBuiltNode(IQMObjectGraphics& graphics)
{
    return AttachBuiltNodes({&graphics});
}
} // namespace

int32_t QMObjectManager::GetPlayerRace()
{
    int32_t race = 1;
    if (!GetMobileRace(race, GetPlayer()))
    {
        race = 1;
    }
    return race;
}

PreparedRenderingComponents QMObjectManager::PrepareRenderingComponents(
    uint8_t noAnimation, uint32_t animationArgument, const QMObjectPtr& object,
    const std::shared_ptr<const IQMObjectDefinition>& definition, int32_t playerRace)
{
    PreparedRenderingComponents prepared;
    prepared.definition = definition;
    IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
    if (rendering == nullptr || object == nullptr)
    {
        return prepared;
    }
    const uint64_t flags = object->GetFlags();
    const bool hidden = (flags & kFlagBit33) != 0;
    if (hidden && (flags & kFlagLightSource) == 0)
    {
        return prepared;
    }
    bool loadedFrameSet = false;
    if (!hidden)
    {
        if ((flags & kFlagHoverOver) != 0 && playerRace != kRenderingGargoyleRace)
        {
            return prepared;
        }
        const bool definitionAnimates = definition != nullptr && !definition->HasTileFlags(kFlagUseNewArt) &&
                                        definition->HasTileFlags(kFlagAnimation);
        const bool animated = ((flags & kFlagAnimation) != 0 || definitionAnimates) && noAnimation == 0;
        if (animated)
        {
            std::shared_ptr<IQMObjectGraphics> graphics;
            const bool body = object->IsCorpse() || (object->IsMobile() && !object->CountsAsMobile());
            if (object->IsCorpse())
            {
                graphics = rendering->CreateAnimationCorpse(animationArgument);
            }
            else if (body)
            {
                graphics = rendering->CreateAnimationMob();
            }
            else
            {
                graphics = rendering->CreateAnimationTile();
            }
            if (Attach(graphics, object, definition))
            {
                prepared.graphics = graphics;
                prepared.graphicsIsBodyAnimation = body;
                loadedFrameSet = !body && graphics->HasLoadedFrameSet();
            }
            else if (!body)
            {
                // A tile animation that cannot attach is drawn as a still sprite.
                std::shared_ptr<IQMObjectGraphics> sprite = rendering->CreateSprite();
                if (Attach(sprite, object, definition))
                {
                    prepared.graphics = sprite;
                }
            }
        }
        else
        {
            std::shared_ptr<IQMObjectGraphics> graphics =
                (flags & kFlagFoliage) != 0 ? rendering->CreateFoliage() : rendering->CreateSprite();
            if (Attach(graphics, object, definition))
            {
                prepared.graphics = graphics;
            }
        }
    }
    if (definition != nullptr && definition->GetLightShaderName() != nullptr)
    {
        std::shared_ptr<IQMObjectLighting> lighting = rendering->CreateLighting();
        if (Attach(lighting, object, definition))
        {
            prepared.lighting = lighting;
        }
    }
    if (loadedFrameSet || (definition != nullptr && definition->GetEffectCount() > 0) || object->IsMobile())
    {
        std::shared_ptr<IQMObjectEffects> effects = rendering->CreateEffects();
        if (Attach(effects, object, definition))
        {
            prepared.effects = effects;
        }
    }
    return prepared;
}

void QMObjectManager::CommitRenderingComponents(const QMObjectPtr& object,
                                                const PreparedRenderingComponents& prepared)
{
    if (object == nullptr)
    {
        return;
    }
    if (prepared.graphics != nullptr && object->AddComponent(kComponentGraphics, prepared.graphics) &&
        prepared.graphicsIsBodyAnimation && object->HasComponent(kComponentEquipment))
    {
        prepared.graphics->SetHasEquipment(true);
    }
    if (prepared.lighting != nullptr)
    {
        object->AddComponent(kComponentLighting, prepared.lighting);
    }
    if (prepared.effects != nullptr && object->AddComponent(kComponentEffects, prepared.effects))
    {
        AddEffects(object, prepared);
    }
}

void QMObjectManager::AddEffects(const QMObjectPtr& object, const PreparedRenderingComponents& prepared)
{
    const std::shared_ptr<const IQMObjectDefinition>& definition = prepared.definition;
    if (definition == nullptr)
    {
        return;
    }
    const uint32_t count = definition->GetEffectCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        const std::shared_ptr<IQMEffectDefinition> effect = definition->GetEffect(index);
        if (effect == nullptr)
        {
            continue;
        }
        if (effect->GetType() != kSoundEffectKind &&
            GetService<IObjectManagerEffects>().GetEffectValueE(*effect) == kSkippedParticleValueE)
        {
            continue;
        }
        const std::shared_ptr<IQMEffect> instance =
            GetService<IObjectManagerEffects>().CreateEffectInstance(effect, object);
        if (instance != nullptr && prepared.effects->AddEffect(instance))
        {
            GetService<IObjectManagerEffects>().StartEffect(instance);
        }
    }
}

void QMObjectManager::AttachRenderingComponents(uint8_t noAnimation, uint32_t animationArgument,
                                                const QMObjectPtr& object,
                                                const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    CommitRenderingComponents(object, PrepareRenderingComponents(noAnimation, animationArgument, object,
                                                                 definition, GetPlayerRace()));
}

bool QMObjectManager::ShowGraphicsNode(const QMObjectPtr& object)
{
    auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics));
    if (graphics == nullptr)
    {
        return false;
    }
    graphics->Build();
    return graphics->IsBuilt() && AttachBuiltNode(*graphics);
}

void QMObjectManager::CreateLightNode(const QMObjectPtr& object)
{
    if (auto lighting =
            std::dynamic_pointer_cast<IQMObjectLighting>(object->GetComponent(kComponentLighting)))
    {
        lighting->CreateLightNode();
    }
}

void QMObjectManager::AttachGraphicsNode(const QMObjectPtr& object)
{
    if (object == nullptr)
    {
        return;
    }
    ShowGraphicsNode(object);
    CreateLightNode(object);
}

void QMObjectManager::QueueFinishedSprite(const QMObjectPtr& object, PreparedRenderingComponents prepared)
{
    std::lock_guard<std::mutex> lock(m_finishedLock);
    m_finishedSprites.push_back(FinishedSprite{object, std::move(prepared)});
}

size_t QMObjectManager::GetWaitingSpriteCount()
{
    std::lock_guard<std::mutex> lock(m_finishedLock);
    return m_finishedSprites.size();
}

void QMObjectManager::CommitFinishedSprites()
{
    std::vector<FinishedSprite> finished;
    {
        std::lock_guard<std::mutex> lock(m_finishedLock);
        const size_t count = std::min(m_finishedSprites.size(), kSpriteCommitBatch);
        finished.assign(std::make_move_iterator(m_finishedSprites.begin()),
                        std::make_move_iterator(m_finishedSprites.begin() + static_cast<ptrdiff_t>(count)));
        m_finishedSprites.erase(m_finishedSprites.begin(),
                                m_finishedSprites.begin() + static_cast<ptrdiff_t>(count));
    }
    m_lastSpriteCommits = finished.size();
    // Kept for one update of the pick layer after all are committed: a later sprite of the same
    // object may have replaced an earlier one's components meanwhile.
    std::vector<const FinishedSprite*> shown;
    std::vector<const FinishedSprite*> lit;
    for (FinishedSprite& sprite : finished)
    {
        const QMObjectPtr& object = sprite.object;
        const std::shared_ptr<IQMObjectGraphics>& graphics = sprite.prepared.graphics;
        // Deleted, replaced or dropped from the window while the job ran: nothing is added.
        if (object == nullptr || FindObject(object->GetId()) != object)
        {
            if (graphics != nullptr && graphics->IsBuilt())
            {
                graphics->Unbuild();
            }
            continue;
        }
        CommitRenderingComponents(object, sprite.prepared);
        const bool loose = object->GetContainerId() == 0;
        if (graphics != nullptr && object->GetComponent(kComponentGraphics) == graphics &&
            graphics->IsBuilt())
        {
            // Only items lying in the world are shown in the pick layer.
            if (loose && object->GetWearerId() == 0)
            {
                shown.push_back(&sprite);
            }
            else
            {
                graphics->Unbuild();
            }
        }
        if (loose && sprite.prepared.lighting != nullptr)
        {
            lit.push_back(&sprite);
        }
    }
    std::vector<IQMObjectGraphics*> attach;
    attach.reserve(shown.size());
    for (const FinishedSprite* sprite : shown)
    {
        const std::shared_ptr<IQMObjectGraphics>& graphics = sprite->prepared.graphics;
        if (sprite->object->GetComponent(kComponentGraphics) == graphics && graphics->IsBuilt())
        {
            attach.push_back(graphics.get());
        }
    }
    if (!attach.empty() && !AttachBuiltNodes(attach))
    {
        for (IQMObjectGraphics* graphics : attach)
        {
            graphics->Unbuild();
        }
    }
    for (const FinishedSprite* sprite : lit)
    {
        if (sprite->object->GetComponent(kComponentLighting) == sprite->prepared.lighting)
        {
            sprite->prepared.lighting->CreateLightNode();
        }
    }
}
