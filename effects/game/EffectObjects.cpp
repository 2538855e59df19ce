// The effect objects' graphics and effects components, their render-mode alpha and their removal.
#include "effects/game/EffectObjects.h"

#include "effects/game/ActiveEffects.h"
#include "render/components/QMObjectComponentAnimationTile.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/components/QMObjectComponentSprite.h"
#include "world/definitions/IQMEffect.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

namespace
{
// Flag bit 33 of the object definition: the graphic is never drawn itself.
constexpr uint64_t kNoGraphicsFlag = 1ull << 33;
constexpr int32_t kHalfAlphaMode = 4;
constexpr int32_t kQuarterAlphaMode = 6;

std::shared_ptr<IQMObjectGraphics> GraphicsOf(const IQMObject& object)
{
    return ComponentAs(object.GetComponent(kComponentGraphics), &IQMObjectComponent::AsGraphics);
}
} // namespace

bool RenderModeAlpha(int32_t renderMode, float& alpha)
{
    switch (renderMode)
    {
    case 0:
        return false;
    case kHalfAlphaMode:
        alpha = 0.5f;
        return true;
    case kQuarterAlphaMode:
        alpha = 0.25f;
        return true;
    default:
        alpha = 0.7f;
        return true;
    }
}

std::shared_ptr<const IQMObjectDefinition> FindEffectObjectDefinition(uint32_t graphic)
{
    return GetService<IObjectManagerDefinitions>().GetObjectDefinition(graphic);
}

bool HasNoEffectGraphics(const IQMObjectDefinition& definition)
{
    return definition.HasTileFlags(kNoGraphicsFlag);
}

bool HasEffectAnimation(uint32_t graphic)
{
    std::shared_ptr<QMAnimationDefinition> animation;
    return QMObjectComponentAnimationTile::FindAnimationDefinition(graphic, animation);
}

std::shared_ptr<IQMObjectGraphics>
AttachEffectGraphics(const std::shared_ptr<QMObject>& object,
                     const std::shared_ptr<const IQMObjectDefinition>& definition, bool effectLayer,
                     bool& animated)
{
    animated = false;
    if (object == nullptr || definition == nullptr || HasNoEffectGraphics(*definition))
    {
        return nullptr;
    }
    std::shared_ptr<QMObjectComponentGraphics> graphics;
    if (HasEffectAnimation(object->GetType()))
    {
        auto tile = std::make_shared<QMObjectComponentAnimationTile>();
        if (!tile->Attach(object, definition))
        {
            return nullptr;
        }
        if (effectLayer)
        {
            tile->SetEffectFlag(true);
        }
        animated = tile->HasLoadedFrameSet();
        graphics = tile;
    }
    else
    {
        auto sprite = std::make_shared<QMObjectComponentSprite>();
        if (!sprite->Attach(object, definition))
        {
            return nullptr;
        }
        graphics = sprite;
    }
    object->AddComponent(kComponentGraphics, graphics);
    return graphics;
}

bool AttachDefinitionEffects(const std::shared_ptr<QMObject>& object, const IQMObjectDefinition& definition,
                             bool& lastOk)
{
    lastOk = true;
    auto component = std::make_shared<QMObjectComponentEffects>();
    if (object == nullptr || !component->Attach(object, nullptr))
    {
        return false;
    }
    object->AddComponent(kComponentEffects, component);
    const uint32_t count = definition.GetEffectCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        const std::shared_ptr<IQMEffectDefinition> effectDefinition = definition.GetEffect(index);
        std::shared_ptr<IQMEffect> effect;
        bool ok =
            effectDefinition != nullptr && CreateAndRegisterEffect(*effectDefinition, object.get(), effect);
        if (ok && effect != nullptr)
        {
            ok = component->AddEffect(effect);
            if (ok)
            {
                effect->Start();
            }
        }
        lastOk = ok;
    }
    return true;
}

void ShowEffectGraphics(IQMObject& object)
{
    const std::shared_ptr<IQMObjectGraphics> graphics = GraphicsOf(object);
    if (graphics == nullptr)
    {
        return;
    }
    float alpha = 1.0f;
    if (RenderModeAlpha(static_cast<int32_t>(object.GetEffectMode()), alpha))
    {
        graphics->SetAlpha(alpha);
    }
    graphics->Build();
}

void DetachEffectObject(IQMObject& object)
{
    // The components leave their lists (animated components, movements) when the object goes.
    if (const std::shared_ptr<IQMObjectGraphics> graphics = GraphicsOf(object);
        graphics != nullptr && graphics->IsBuilt())
    {
        graphics->Unbuild();
    }
    if (const QMObjectComponentPtr effects = object.GetComponent(kComponentEffects))
    {
        effects->Detach();
    }
}

bool LinkEffectToObject(const std::shared_ptr<IQMEffect>& effect, IQMObject& object)
{
    const std::shared_ptr<IQMObjectEffects> component =
        ComponentAs(object.GetComponent(kComponentEffects), &IQMObjectComponent::AsEffects);
    return component != nullptr && component->AddEffect(effect);
}

bool CreateRegisterAndStartEffect(IQMEffectDefinition& definition)
{
    std::shared_ptr<IQMEffect> effect;
    if (!CreateAndRegisterEffect(definition, nullptr, effect))
    {
        return false;
    }
    if (effect != nullptr)
    {
        effect->Start();
    }
    return true;
}
