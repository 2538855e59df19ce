// The world object's own behaviour: component map upkeep, change notification, the cell to
// world position rule and the queries derived from type, flags and definition.
#include "world/objects/QMObject.h"

#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

#include <cstdlib>

namespace
{

constexpr uint32_t kMovableWeightLimit = 90;

int32_t Modulo8(int32_t value)
{
    return ((value % 8) + 8) % 8;
}

} // namespace

QMObject::~QMObject()
{
    Destroy();
}

bool QMObject::Destroy()
{
    while (!m_components.empty())
    {
        auto first = m_components.begin();
        const QMObjectComponentPtr component = first->second;
        m_components.erase(first);
        ++m_componentsVersion;
        if (component != nullptr)
        {
            component->Detach();
        }
    }
    return true;
}

bool QMObject::HasComponent(int32_t type) const
{
    return m_components.find(type) != m_components.end();
}

QMObjectComponentPtr QMObject::GetComponent(int32_t type) const
{
    auto found = m_components.find(type);
    return found != m_components.end() ? found->second : nullptr;
}

bool QMObject::AddComponent(int32_t type, QMObjectComponentPtr component)
{
    if (!m_components.emplace(type, std::move(component)).second)
    {
        return false;
    }
    ++m_componentsVersion;
    return true;
}

bool QMObject::RemoveComponent(int32_t type)
{
    auto found = m_components.find(type);
    if (found == m_components.end())
    {
        return true;
    }
    const QMObjectComponentPtr component = found->second;
    if (component != nullptr)
    {
        component->Detach();
    }
    // Detach may have changed the map; erase only the entry that still holds this component.
    found = m_components.find(type);
    if (found != m_components.end() && found->second == component)
    {
        m_components.erase(found);
        ++m_componentsVersion;
    }
    return true;
}

void QMObject::NotifyChanged(int32_t change)
{
    // Walk by key rather than by iterator: a component may add or remove components while it reacts.
    auto next = m_components.begin();
    while (next != m_components.end())
    {
        const int32_t type = next->first;
        const QMObjectComponentPtr component = next->second;
        if (component != nullptr)
        {
            component->OnObjectChanged(change);
        }
        next = m_components.upper_bound(type);
    }
}

void QMObject::SetPosition(const QMCellPosition& position)
{
    IWorldViewerAccess* viewer = ServiceSlot<IWorldViewerAccess>::GetInstalled();
    if (viewer == nullptr || position == m_position)
    {
        return;
    }
    m_position = position;
    NotifyChanged(kChangePosition);
    if (IsServerObject())
    {
        GetService<IObjectManagerUserActions>().OnObjectMoved(m_id, position.x, position.y);
    }

    const NiPoint3 axis = viewer->GetHeightAxis();
    const float h = -(static_cast<float>(position.z) * kCellHeightScale);
    SetWorldPosition(NiPoint3(static_cast<float>(position.x) + axis.x * h, axis.y * h,
                              -static_cast<float>(position.y) + axis.z * h));
}

void QMObject::SetWorldPosition(const NiPoint3& position)
{
    if (position == m_worldPosition)
    {
        return;
    }
    m_worldPosition = position;
    NotifyChanged(kChangeWorldPosition);
}

int32_t QMObject::NearestSupportedDirection(int32_t direction, uint32_t mask)
{
    static constexpr int32_t kTries[] = {0, 1, -1, 2, -2, 3, -3};
    for (const int32_t offset : kTries)
    {
        const int32_t candidate = Modulo8(direction + offset);
        if ((mask & (1u << candidate)) != 0)
        {
            return candidate;
        }
    }
    return Modulo8(direction - 4);
}

void QMObject::SetDirection(int32_t direction)
{
    if (direction == m_direction)
    {
        return;
    }
    m_direction = direction;

    int32_t shown = direction;
    const std::shared_ptr<IQMMobileAnimation> animation = GetMobileAnimation();
    // A seated mobile faces the ways its seat allows; otherwise its body's directions apply.
    const bool seated = animation != nullptr && animation->ChooseSeatedDirection(direction, shown);
    if (animation != nullptr && !seated)
    {
        const std::shared_ptr<const IQMObjectDefinition> body = FindObjectDefinition(m_type);
        const uint32_t mask =
            (body != nullptr && body->HasSittingData()) ? body->GetSittingValue1() & 0xFFu : 0u;
        // A body without a direction mask can be shown in every direction.
        if (mask != 0)
        {
            shown = NearestSupportedDirection(direction, mask);
        }
    }
    SetDisplayDirection(shown);
    NotifyChanged(kChangeDirection);
}

std::shared_ptr<IQMMobileAnimation> QMObject::FindMobileAnimation() const
{
    if (!IsServerObject() || !IsMobile())
    {
        return nullptr;
    }
    auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(GetComponent(kComponentGraphics));
    if (graphics == nullptr || graphics->GetKind() != kGraphicsMobileAnimation)
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<IQMMobileAnimation>(graphics);
}

int32_t QMObject::GetDisplayDirection() const
{
    const std::shared_ptr<IQMMobileAnimation> animation = FindMobileAnimation();
    return animation != nullptr ? animation->GetShownDirection() : m_direction;
}

void QMObject::SetDisplayDirection(int32_t direction)
{
    if (const std::shared_ptr<IQMMobileAnimation> animation = FindMobileAnimation())
    {
        animation->SetShownDirection(direction);
    }
}

std::shared_ptr<IQMMobileAnimation> QMObject::GetMobileAnimation() const
{
    return FindMobileAnimation();
}

void QMObject::SetHue(uint32_t hue)
{
    if (hue == m_hue)
    {
        return;
    }
    m_hue = hue;
    NotifyChanged(kChangeHue);
}

void QMObject::SetAmount(uint16_t amount)
{
    if (amount == m_amount)
    {
        return;
    }
    m_amount = amount;
    NotifyChanged(kChangeAmount);
}

void QMObject::SetContainerId(uint64_t id)
{
    if (id == m_containerId)
    {
        return;
    }
    m_containerId = id;
    NotifyChanged(kChangeContainer);
}

void QMObject::SetStatusFlags(uint32_t flags)
{
    if (flags == m_statusFlags)
    {
        return;
    }
    m_statusFlags = flags;
    NotifyChanged(kChangeStatusFlags);
}

bool QMObject::IsFlying(bool ignoreSetting) const
{
    return (m_statusFlags & kStatusFlagFlying) != 0 && (ignoreSetting || IsFlyingAnimationEnabled());
}

bool QMObject::IsInRange(int32_t range, const std::shared_ptr<IQMObject>& other) const
{
    if (other == nullptr)
    {
        return false;
    }
    QMCellPosition reference = m_position;
    IContainerQueries* containers = ServiceSlot<IContainerQueries>::GetInstalled();
    const uint64_t top = containers != nullptr ? containers->GetTopmostContainer(m_id, true) : m_id;
    if (top != m_id)
    {
        const std::shared_ptr<IQMObject> topObject = FindWorldObject(top);
        if (topObject == nullptr)
        {
            return false;
        }
        reference = topObject->GetPosition();
    }
    const QMCellPosition p = other->GetPosition();
    const int64_t dx = std::llabs(int64_t{p.x} - reference.x);
    const int64_t dy = std::llabs(int64_t{p.y} - reference.y);
    return dx <= range && dy <= range;
}

bool QMObject::IsMovable() const
{
    if (m_corpse)
    {
        return false;
    }
    if (m_containerId != 0)
    {
        return true;
    }
    const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(m_type);
    const uint32_t weight = definition != nullptr ? definition->GetProperty(kPropertyWeight) : 0;
    if (weight > kMovableWeightLimit)
    {
        return (m_statusFlags & kStatusFlagMovable) != 0;
    }
    return true;
}

void QMObject::SetMultiId(uint64_t id)
{
    m_multiId = id;
    // Every tile of a multi passes here: no run-time type search.
    auto graphics = ComponentAs(GetComponent(kComponentGraphics), &IQMObjectComponent::AsGraphics);
    if (graphics != nullptr && graphics->GetKind() == kGraphicsSprite)
    {
        graphics->SetMultiId(id);
    }
}

void QMObject::SetFlagBit38(bool on)
{
    if (on)
    {
        m_flags |= kObjectFlagBit38;
    }
    else
    {
        m_flags &= ~kObjectFlagBit38;
    }
}

bool QMObject::HasSequenceAction6() const
{
    if (!IsServerObject() || !IsMobile())
    {
        return false;
    }
    IEquipmentQueries* const equipment = ServiceSlot<IEquipmentQueries>::GetInstalled();
    if (equipment != nullptr && equipment->IsMounted(*this))
    {
        return false;
    }
    if (GetWorldPlayer().get() == this && IsDeadBodyType(m_type))
    {
        return false;
    }
    IWorldAssets* const assets = ServiceSlot<IWorldAssets>::GetInstalled();
    return assets != nullptr && assets->SequenceHasAction(m_sequenceId, 6);
}

int32_t QMObject::GetDrawOrderKey() const
{
    int32_t key = m_position.z + 128;
    if (IsMobile())
    {
        ++key;
    }
    if (HasFlagBit0())
    {
        --key;
    }
    if (m_height > 0)
    {
        ++key;
    }
    return key;
}
