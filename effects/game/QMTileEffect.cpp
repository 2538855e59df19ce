// The tile effect: its private object, its frame count and the effects its graphic lists.
#include "effects/game/QMTileEffect.h"

#include "effects/game/EffectObjects.h"
#include "render/components/QMObjectComponentEffects.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

bool QMTileEffect::Initialize(const QMTileEffectDefinition* definition)
{
    if (definition == nullptr)
    {
        return false;
    }
    const auto graphic = static_cast<uint32_t>(definition->graphic);
    const std::shared_ptr<const IQMObjectDefinition> objectDefinition = FindEffectObjectDefinition(graphic);
    if (objectDefinition == nullptr)
    {
        return false;
    }
    m_framesLeft = definition->count;
    m_drawSequence = 0;
    m_object = std::make_shared<QMObject>();
    m_object->SetEffectMode(static_cast<uint32_t>(definition->renderMode));
    m_object->SetHue(static_cast<uint32_t>(definition->hue));
    if (definition->onObject)
    {
        m_object->SetStackIndex(kEffectObjectDrawSequence);
    }
    m_object->SetPosition(QMCellPosition{definition->x, definition->y, definition->z});
    m_object->SetType(graphic);
    m_object->SetDisplayGraphic(graphic);
    m_object->SetEffectFlag(definition->effectMarker ? 1 : 0);

    bool animated = false;
    AttachEffectGraphics(m_object, objectDefinition, true, animated);
    if (m_object->GetEffectFlag() != 0 || (objectDefinition->GetEffectCount() == 0 && !animated))
    {
        ShowEffectGraphics(*m_object);
        return true;
    }
    // The graphic stays beside its effects.
    bool lastOk = true;
    AttachDefinitionEffects(m_object, *objectDefinition, lastOk);
    return lastOk;
}

bool QMTileEffect::IsFinished() const
{
    if (m_object == nullptr)
    {
        return true;
    }
    const auto effects =
        std::dynamic_pointer_cast<QMObjectComponentEffects>(m_object->GetComponent(kComponentEffects));
    if (m_framesLeft > 0)
    {
        return effects != nullptr && effects->AreAllEffectsFinished();
    }
    if (effects != nullptr)
    {
        effects->Detach();
    }
    return true;
}

bool QMTileEffect::Update(float)
{
    --m_framesLeft;
    return true;
}

void QMTileEffect::SetCellPosition(const QMCellPosition& cell)
{
    if (m_object == nullptr)
    {
        return;
    }
    const QMCellPosition current = m_object->GetPosition();
    if (current.x == cell.x && current.y == cell.y && current.z == cell.z)
    {
        return;
    }
    m_object->SetPosition(cell);
    const std::shared_ptr<IQMObjectGraphics> graphics =
        ComponentAs(m_object->GetComponent(kComponentGraphics), &IQMObjectComponent::AsGraphics);
    if (graphics != nullptr && !HasEffectAnimation(m_object->GetType()))
    {
        graphics->Build();
    }
}

void QMTileEffect::SetDrawSequence(int32_t sequence)
{
    m_drawSequence = sequence;
    if (m_object != nullptr)
    {
        m_object->SetStackIndex(sequence);
    }
}
