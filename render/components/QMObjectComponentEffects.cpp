// The effects playing on a world object: kept alive, hidden together and moved with the object's effect
// anchor.
#include "render/components/QMObjectComponentEffects.h"

#include "render/components/QMObjectComponentSprite.h"
#include "render/world/SpriteArtInfo.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"

QMObjectComponentEffects::~QMObjectComponentEffects()
{
    m_effects.clear();
    m_owner.reset();
}

bool QMObjectComponentEffects::Attach(const std::shared_ptr<IQMObject>& owner,
                                      const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    return true;
}

bool QMObjectComponentEffects::Detach()
{
    // Taken out first: a stop may reach back into the component.
    std::vector<std::shared_ptr<IQMEffect>> effects;
    effects.swap(m_effects);
    for (const std::shared_ptr<IQMEffect>& effect : effects)
    {
        effect->Stop();
    }
    return true;
}

NiPoint3 QMObjectComponentEffects::GetEffectAnchor(const IQMObject& object)
{
    NiPoint3 anchor;
    const SpriteArtCamera camera = GetSpriteArtCamera();
    if (object.IsFlying(false))
    {
        // The point of the cell at the raised height, without the half-cell shift sprites get.
        const QMCellPosition cell = object.GetPosition();
        const float h = -static_cast<float>(cell.z + kFlyingAnchorRise) * kSpriteHeightScale;
        const NiPoint3& a = camera.heightProjection;
        anchor =
            NiPoint3(static_cast<float>(cell.x) + a.x * h, a.y * h, -static_cast<float>(cell.y) + a.z * h);
    }
    else
    {
        anchor = object.GetWorldPosition();
    }
    const float depth =
        QMObjectComponentSprite::DepthOffsetFactor(object.GetDrawOrderKey(), object.GetStackIndex());
    return anchor + camera.direction * depth;
}

bool QMObjectComponentEffects::AddEffect(const std::shared_ptr<IQMEffect>& effect)
{
    if (effect == nullptr)
    {
        return false;
    }
    m_effects.push_back(effect);
    effect->SetHidden(m_hidden);
    if (const std::shared_ptr<IQMObject> owner = m_owner.lock())
    {
        effect->SetPosition(GetEffectAnchor(*owner));
        effect->SetCellPosition(owner->GetPosition());
    }
    return true;
}

void QMObjectComponentEffects::OnObjectChanged(int32_t change)
{
    if (change != kChangeWorldPosition && change != kChangePosition)
    {
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    NiPoint3 anchor(0.0f, 0.0f, 0.0f);
    QMCellPosition cell;
    if (owner != nullptr)
    {
        if (change == kChangeWorldPosition)
        {
            anchor = GetEffectAnchor(*owner);
        }
        else
        {
            cell = owner->GetPosition();
        }
    }
    // A copy is walked: moving an effect may make its owner add or finish others.
    const std::vector<std::shared_ptr<IQMEffect>> effects = m_effects;
    for (const std::shared_ptr<IQMEffect>& effect : effects)
    {
        if (effect->IsFinished())
        {
            std::erase(m_effects, effect);
        }
        else if (change == kChangeWorldPosition)
        {
            effect->SetPosition(anchor);
        }
        else
        {
            effect->SetCellPosition(cell);
        }
    }
}

void QMObjectComponentEffects::SetEffectsHidden(bool hidden)
{
    m_hidden = hidden;
    for (const std::shared_ptr<IQMEffect>& effect : m_effects)
    {
        effect->SetHidden(hidden);
    }
}

bool QMObjectComponentEffects::AreAllEffectsFinished() const
{
    for (const std::shared_ptr<IQMEffect>& effect : m_effects)
    {
        if (!effect->IsFinished())
        {
            return false;
        }
    }
    return true;
}
