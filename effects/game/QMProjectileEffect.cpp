// The projectile effect: the flying object, its path and flight time, the explosion and the trip
// back.
#include "effects/game/QMProjectileEffect.h"

#include "audio/AudioSoundEffects.h"
#include "core/geometry/GeometryFunctions.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectObjects.h"
#include "effects/game/EffectPlacement.h"
#include "effects/game/EffectRequests.h"
#include "effects/game/GameEffectsServices.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentMovementProjectile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The (dx, dy) step of each direction 0-7; the last entry for no direction.
constexpr float kFacingSteps[9][2] = {{0, -1}, {1, -1}, {1, 0},   {1, 1}, {0, 1},
                                      {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};
constexpr float kRaisedShare = 0.0625f;
constexpr float kRaisedHeight = 0.5f;

// The cell of the object of that id (raised for a flying one), else the given cell; found tells
// whether the object was there.
QMCellPosition ObjectCellOr(uint32_t id, const QMCellPosition& fallback, bool& found)
{
    found = false;
    if (id == 0)
    {
        return fallback;
    }
    const std::shared_ptr<IQMObject> object = GetService<IGameEffectsWorld>().FindObject(id);
    if (object == nullptr)
    {
        return fallback;
    }
    found = true;
    QMCellPosition cell = object->GetPosition();
    if (object->IsFlying(false))
    {
        cell.z += QMProjectileEffect::kFlyingTargetRise;
    }
    return cell;
}

NiPoint3 GroundPoint(const QMCellPosition& cell)
{
    return NiPoint3(static_cast<float>(cell.x), 0.0f, -static_cast<float>(cell.y));
}
} // namespace

void QMProjectileEffect::FlightPath(const QMCellPosition& source, const QMCellPosition& target, bool raised,
                                    NiPoint3 (&points)[3])
{
    const NiPoint3 s = GroundPoint(source);
    const NiPoint3 t = GroundPoint(target);
    points[0] = s;
    points[2] = t;
    const NiPoint3 middle = (s + t) * 0.5f;
    if (raised)
    {
        const float d = (t - s).Length();
        points[1] =
            NiPoint3(middle.x - d * kRaisedShare, middle.y - kRaisedHeight, middle.z + d * kRaisedShare);
    }
    else
    {
        points[1] = middle;
    }
}

float QMProjectileEffect::FlightTime(const QMCellPosition& source, const QMCellPosition& target, float speed)
{
    const float d = (GroundPoint(target) - GroundPoint(source)).Length();
    const float v = 2.0f * speed + 6.0f;
    return std::max(d / v, 1.0f / v);
}

void QMProjectileEffect::FlightFacing(const QMCellPosition& source, const QMCellPosition& target, float& x,
                                      float& y)
{
    const float v[2] = {static_cast<float>(target.x - source.x), static_cast<float>(target.y - source.y)};
    const int direction = DirectionFromVector(v);
    const int index = direction >= 0 && direction < 8 ? direction : 8;
    x = kFacingSteps[index][0];
    y = kFacingSteps[index][1];
}

bool QMProjectileEffect::Initialize(const QMProjectileEffectDefinition& definition)
{
    bool result = true;
    m_targetId = definition.targetId;
    m_sourceId = definition.sourceId;
    m_explode = definition.explode;
    m_returnTrip = definition.returnTrip;
    m_explosionEffect = definition.explosionEffect;
    m_explosionSound = definition.explosionSound;

    bool targetFound = false;
    bool sourceFound = false;
    m_targetPosition = ObjectCellOr(
        m_targetId, QMCellPosition{definition.targetX, definition.targetY, definition.targetZ}, targetFound);
    m_sourcePosition = ObjectCellOr(
        m_sourceId, QMCellPosition{definition.sourceX, definition.sourceY, definition.sourceZ}, sourceFound);
    m_speed = definition.speed;

    const auto graphic = static_cast<uint32_t>(definition.graphic);
    std::shared_ptr<const IQMObjectDefinition> objectDefinition = FindEffectObjectDefinition(graphic);
    if (objectDefinition == nullptr)
    {
        result = false;
        objectDefinition = FindEffectObjectDefinition(kFallbackGraphic);
        if (objectDefinition == nullptr)
        {
            return false;
        }
    }

    m_object = std::make_shared<QMObject>();
    m_object->SetHue(static_cast<uint32_t>(definition.hue));
    m_object->SetPosition(m_sourcePosition);
    m_object->SetType(graphic);
    m_object->SetDisplayGraphic(graphic);
    m_object->SetEffectMode(static_cast<uint32_t>(definition.renderMode));
    m_object->SetEffectFlag(definition.effectMarker ? 1 : 0);
    if (sourceFound || targetFound)
    {
        m_object->SetStackIndex(kEffectObjectDrawSequence);
    }

    bool animated = false;
    const std::shared_ptr<IQMObjectGraphics> graphics =
        AttachEffectGraphics(m_object, objectDefinition, false, animated);
    const bool withEffects =
        m_object->GetEffectFlag() == 0 && (objectDefinition->GetEffectCount() > 0 || animated);

    auto movement = std::make_shared<QMObjectComponentMovementProjectile>();
    if (!movement->Attach(m_object, objectDefinition))
    {
        result = false;
    }
    else
    {
        m_object->AddComponent(kComponentMovement, movement);
        NiPoint3 points[3];
        FlightPath(m_sourcePosition, m_targetPosition, withEffects, points);
        movement->SetFlightPath(std::vector<NiPoint3>(std::begin(points), std::end(points)));
        movement->SetFlightTime(FlightTime(m_sourcePosition, m_targetPosition, m_speed));
        if (graphics != nullptr)
        {
            float x = 0.0f;
            float y = 0.0f;
            FlightFacing(m_sourcePosition, m_targetPosition, x, y);
            movement->SetFacing(x, y);
        }
    }

    if (withEffects)
    {
        bool lastOk = true;
        if (AttachDefinitionEffects(m_object, *objectDefinition, lastOk))
        {
            if (!lastOk)
            {
                result = false;
            }
            // The effects stand in for the graphic.
            if (graphics != nullptr)
            {
                m_object->RemoveComponent(kComponentGraphics);
            }
        }
    }
    else
    {
        ShowEffectGraphics(*m_object);
    }
    return result;
}

bool QMProjectileEffect::IsFinished() const
{
    if (m_object == nullptr)
    {
        return true;
    }
    const auto movement = std::dynamic_pointer_cast<QMObjectComponentMovementProjectile>(
        m_object->GetComponent(kComponentMovement));
    return movement == nullptr || movement->HasArrived();
}

bool QMProjectileEffect::Update(float)
{
    bool result = true;
    if (!IsFinished())
    {
        return result;
    }
    if (m_explode)
    {
        result = Explode();
    }
    if (m_returnTrip)
    {
        FlyBack();
    }
    return result;
}

bool QMProjectileEffect::Explode()
{
    bool result = true;
    const std::shared_ptr<IQMObject> target =
        m_targetId != 0 ? GetService<IGameEffectsWorld>().FindObject(m_targetId) : nullptr;
    const auto link = [&](const std::shared_ptr<IQMEffect>& effect)
    { return target != nullptr && LinkEffectToObject(effect, *target); };
    const uint32_t hue = m_object != nullptr ? m_object->GetHue() : 0;
    const auto renderMode = m_object != nullptr ? static_cast<int32_t>(m_object->GetEffectMode()) : 0;

    if (m_explosionEffect != 0)
    {
        std::shared_ptr<IQMEffect> effect;
        if (!CreateEffectById(m_explosionEffect - 1u, nullptr, effect))
        {
            result = false;
        }
        else if (effect != nullptr)
        {
            effect->SetPosition(EffectCellToWorld(static_cast<float>(m_targetPosition.x),
                                                  static_cast<float>(m_targetPosition.y),
                                                  static_cast<float>(m_targetPosition.z)));
            result = link(effect);
            effect->Start();
        }
    }
    else
    {
        QMTileEffectDefinition explosion;
        explosion.graphic = static_cast<int32_t>(kExplosionGraphic);
        explosion.hue = static_cast<int32_t>(hue);
        explosion.renderMode = renderMode;
        explosion.x = m_targetPosition.x;
        explosion.y = m_targetPosition.y;
        explosion.z = m_targetPosition.z;
        explosion.count = kExplosionFrames;
        explosion.effectMarker = renderMode != 0;
        explosion.onObject = true;
        std::shared_ptr<IQMEffect> effect;
        if (CreateAndRegisterEffect(explosion, nullptr, effect) && effect != nullptr)
        {
            effect->SetDrawSequence(kEffectObjectDrawSequence);
            result = link(effect);
            effect->Start();
        }
    }

    if (m_explosionSound != 0)
    {
        GetService<IAudioSoundEffects>().PlaySoundEffect(m_explosionSound, IAudioSoundEffects::kPositional,
                                                         m_targetPosition.x, m_targetPosition.y,
                                                         m_targetPosition.z);
    }
    return result;
}

void QMProjectileEffect::FlyBack()
{
    if (m_object == nullptr)
    {
        return;
    }
    QMProjectileEffectDefinition back;
    back.sourceX = m_targetPosition.x;
    back.sourceY = m_targetPosition.y;
    back.sourceZ = m_targetPosition.z;
    back.targetX = m_sourcePosition.x;
    back.targetY = m_sourcePosition.y;
    back.targetZ = m_sourcePosition.z;
    back.graphic = static_cast<int32_t>(m_object->GetType());
    back.hue = static_cast<int32_t>(m_object->GetHue());
    back.speed = m_speed;
    back.targetId = m_sourceId;
    back.sourceId = m_targetId;
    back.renderMode = static_cast<int32_t>(m_object->GetEffectMode());
    back.effectMarker = m_object->GetEffectFlag() != 0;
    CreateRegisterAndStartEffect(back);
}
