// The mobile's requests: idle, movement, death and dying, the server's animations and poses, the
// seat and its allowed directions, the overhead anchor, overlays and frame stepping.
#include "core/static/ServiceSlot.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/StatusAccessors.h"

#include <cstdlib>

namespace
{
constexpr int32_t kActDirections = 8;
constexpr uint8_t kActDeathKey = 3;
constexpr uint16_t kActFlyAttack = 9;
constexpr uint16_t kActLandAttack = 10;
constexpr int8_t kActSeatedMode = 6;
constexpr int8_t kActFightingMode = 0;
// Variants 3-8 of animation 0 are weapon swings.
constexpr int32_t kActFirstSwingVariant = 3;
constexpr int32_t kActSwingVariants = 6;
// A seat lies within this many units of the sitter's height.
constexpr int32_t kActSeatReach = 1;
constexpr int32_t kActDirectionTries[] = {0, 1, -1, 2, -2, 3, -3};

int32_t WrapDirection(int32_t direction)
{
    return ((direction % kActDirections) + kActDirections) % kActDirections;
}

float ActionDuration(const QMAnimationFrameSet& set)
{
    return set.GetTiming() != nullptr ? set.GetTiming()->GetTotal() : 0.0f;
}
} // namespace

bool ReadSeatPlace(const IQMObject& object, QMSeatPlace& place)
{
    if (object.IsMobile())
        return false;
    const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(object.GetType());
    if (definition == nullptr || !definition->HasSittingData() || definition->GetSittingValue1() == 0)
        return false;
    place.directionMask = definition->GetSittingValue2();
    place.offsetX = static_cast<int32_t>(definition->GetSittingValue3());
    place.offsetY = static_cast<int32_t>(definition->GetSittingValue4());
    return true;
}

int32_t QMObjectComponentAnimationMob::ChooseAllowedDirection(int32_t direction, uint32_t mask)
{
    for (const int32_t offset : kActDirectionTries)
    {
        const int32_t candidate = WrapDirection(direction + offset);
        if (candidate % 2 == 0 && (mask & (1u << (candidate / 2))) != 0)
            return candidate;
    }
    return WrapDirection(direction + 4);
}

bool QMObjectComponentAnimationMob::ChooseSeatedDirection(int32_t facing, int32_t& shown) const
{
    QMSeatPlace place;
    if (m_seat == nullptr || !ReadSeatPlace(*m_seat, place))
        return false;
    shown = ChooseAllowedDirection(facing, place.directionMask);
    return true;
}

std::shared_ptr<IQMObject> QMObjectComponentAnimationMob::FindSeat(int32_t x, int32_t y, int32_t z)
{
    std::vector<std::shared_ptr<IQMObject>> contents;
    if (!GetService<IWorldViewerWorld>().GetTileContents(x, y, contents))
        return nullptr;
    for (const std::shared_ptr<IQMObject>& object : contents)
    {
        QMSeatPlace place;
        if (object != nullptr && std::abs(object->GetPosition().z - z) <= kActSeatReach &&
            ReadSeatPlace(*object, place))
            return object;
    }
    return nullptr;
}

const FrameSetLookup& QMObjectComponentAnimationMob::GetModeLookup() const
{
    if (m_bodySequence == nullptr)
        return FrameSetLookup::GetEmpty();
    return m_bodySequence->GetLookup(ChooseMode());
}

void QMObjectComponentAnimationMob::DropSeat()
{
    m_seat.reset();
    if (const std::shared_ptr<IQMObject> owner = m_owner.lock())
        owner->SetDisplayDirection(owner->GetDirection());
}

bool QMObjectComponentAnimationMob::ReturnToIdle()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || m_bodySequence == nullptr)
        return false;
    const int8_t mode = ChooseMode();
    const FrameSetLookup& lookup = m_bodySequence->GetLookup(mode);
    const auto idle =
        static_cast<int32_t>(lookup.GetAction(FrameSetLookup::kMovementStand, HasStanceVariant()));
    if (idle == m_action)
        return false;
    if (mode == kActSeatedMode)
    {
        const QMCellPosition cell = owner->GetPosition();
        m_seat = FindSeat(cell.x, cell.y, cell.z);
        RecomputeDrawOffset();
        QMSeatPlace place;
        if (m_seat != nullptr && ReadSeatPlace(*m_seat, place))
        {
            const int32_t facing = ChooseAllowedDirection(m_direction, place.directionMask);
            if (facing != m_direction)
            {
                owner->SetDisplayDirection(facing);
                SetDirection(facing);
            }
        }
    }
    else
    {
        DropSeat();
    }
    SetNextAction(idle);
    if (lookup.IsListedAction(static_cast<uint32_t>(m_action)))
        SetAction(idle);
    return true;
}

void QMObjectComponentAnimationMob::PlayMovement(bool walk)
{
    if (m_bodySequence == nullptr)
        return;
    const uint8_t kind = walk ? FrameSetLookup::kMovementWalk : FrameSetLookup::kMovementRun;
    const auto action = static_cast<int32_t>(GetModeLookup().GetAction(kind, HasStanceVariant()));
    if (m_serverPose)
        return;
    DropSeat();
    SetNextAction(action);
    SetAction(action);
}

void QMObjectComponentAnimationMob::PlayDeath(int32_t index)
{
    const auto action = static_cast<int32_t>(
        GetModeLookup().PickAction(kActDeathKey, FrameSetLookup::kAnyVariant, static_cast<uint8_t>(index)));
    DropSeat();
    SetNextAction(action);
    SetAction(action);
}

void QMObjectComponentAnimationMob::PlayDying(bool variant)
{
    m_holdLastFrame = true;
    PlayDeath(variant ? 1 : 0);
}

void QMObjectComponentAnimationMob::PlayServerAnimation(uint16_t animation, uint16_t variant, uint8_t index)
{
    if (m_bodySequence == nullptr)
        return;
    DropSeat();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
        return;
    if ((animation == kActFlyAttack || animation == kActLandAttack) &&
        (m_bodySequence->HasLookup(FrameSetLookup::kStanceFly) || m_bodySequence->HasLookup(4) ||
         m_bodySequence->HasLookup(5)))
    {
        // The object model takes it as taking off or landing when the mobile has a status.
        if (SetMobileFlying(animation == kActFlyAttack ? 1 : 0, owner))
            return;
    }
    // Lookup keys are small: a larger number names nothing the body has.
    if (animation > static_cast<uint16_t>(INT8_MAX))
        return;
    const int8_t mode = ChooseMode();
    const FrameSetLookup& lookup = m_bodySequence->GetLookup(mode);
    const uint8_t pickVariant =
        variant >= FrameSetLookup::kAnyVariant ? FrameSetLookup::kAnyVariant : static_cast<uint8_t>(variant);
    auto action = static_cast<int32_t>(lookup.PickAction(static_cast<int8_t>(animation), pickVariant, index));
    const int32_t swing = static_cast<int32_t>(variant) - kActFirstSwingVariant;
    if (animation == 0 && mode == kActFightingMode && owner->HasComponent(kComponentEquipment) &&
        swing >= 0 && swing < kActSwingVariants && !m_attackActions.empty() &&
        m_attackActions.count(action) == 0)
        action = *m_attackActions.begin();
    SetAction(action);
}

void QMObjectComponentAnimationMob::PlayMappedAnimation(uint32_t animation)
{
    if (m_bodySequence == nullptr)
        return;
    SetAction(static_cast<int32_t>(m_bodySequence->MapSpellAction(animation)));
}

void QMObjectComponentAnimationMob::PlayAction(uint32_t action)
{
    // The handler has mapped the server's number already.
    if (m_bodySequence != nullptr)
        SetAction(static_cast<int32_t>(action));
}

bool QMObjectComponentAnimationMob::PlayNamedAnimation(int8_t key)
{
    if (m_bodySequence == nullptr)
        return false;
    uint32_t action = 0;
    if (!GetModeLookup().FindAlias(key, action))
        return false;
    return SetAction(static_cast<int32_t>(action));
}

void QMObjectComponentAnimationMob::ShowPose(uint16_t animation, uint16_t frame)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
        return;
    owner->SetDisplayDirection(owner->GetDirection());
    const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
    if (source == nullptr || m_bodySequence == nullptr || !m_bodySequence->HasAction(animation))
        return;
    m_serverPose = true;
    SetAction(static_cast<int32_t>(m_bodySequence->MapSpellAction(animation)));
    m_nextAction = m_action;
    m_poseAction = m_action;
    const std::shared_ptr<QMAnimationFrameSet> set = source->FindFrameSet(
        static_cast<uint32_t>(WrapDirection(owner->GetDirection())), static_cast<uint32_t>(m_action));
    if (set == nullptr || frame >= set->GetFrameCount() || set->GetTiming() == nullptr)
        return;
    m_poseFrame = frame;
    m_time = set->GetTiming()->GetDuration(0, static_cast<uint32_t>(m_speedVariant)) *
             static_cast<float>(frame + 1);
    m_framesDirty = true;
}

NiPoint3 QMObjectComponentAnimationMob::GetOverheadAnchor()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
        return NiPoint3(0.0f, 0.0f, 0.0f);
    const NiPoint3 position = owner->GetWorldPosition();
    NiPoint3 corners[4];
    if (!GetPickCorners(corners))
        return position;
    // The corners, and so the anchor, are relative to the mobile.
    const NiPoint3 top = (corners[0] + corners[1]) * 0.5f;
    if (top.z > m_overheadAnchor.z)
        m_overheadAnchor = top;
    return position + m_overheadAnchor;
}

void QMObjectComponentAnimationMob::AttachOverlay(NiAVObject* node)
{
    if (m_spriteNode == nullptr || node == nullptr)
        return;
    QMSceneGraph::LayerLock lock(kMobileLayer, true);
    m_spriteNode->AttachChild(node, true);
    node->Update(0.0f, true);
    node->UpdateProperties();
    node->UpdateEffects();
}

void QMObjectComponentAnimationMob::DetachOverlay(NiAVObject* node)
{
    if (m_spriteNode == nullptr || node == nullptr)
        return;
    QMSceneGraph::LayerLock lock(kMobileLayer, true);
    m_spriteNode->DetachChild(node);
}

void QMObjectComponentAnimationMob::StepFrame(bool backward)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
    if (owner == nullptr || m_layers.empty() || source == nullptr)
        return;
    const std::shared_ptr<QMAnimationFrameSet> set =
        source->FindFrameSet(static_cast<uint32_t>(m_direction), static_cast<uint32_t>(m_action));
    if (set == nullptr || set->GetTiming() == nullptr)
        return;
    const auto column = static_cast<uint32_t>(m_speedVariant);
    const float delay = set->GetTiming()->GetDuration(0, column);
    const float duration = ActionDuration(*set);
    float time = backward ? m_time - delay : m_time + delay;
    if (time >= duration)
        time = 0.0f;
    else if (time < 0.0f)
        time = duration;
    if (!set->TriggerFrameEffects(time, time, column, owner.get()))
        return;
    m_time = time;
    m_framesDirty = true;
}
