// Mobile and player status: race by body, and the war-mode and flying setters with the stance
// they give the mobile's animation.
#include "world/objects/QMObjectComponentMobileStatus.h"

#include "engine/core/NiMemory.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"

namespace
{

// Animation stances.
constexpr int32_t kStanceWar = 0;
constexpr int32_t kStancePeace = 1;
constexpr int32_t kStanceWarFlying = 4;
constexpr int32_t kStancePeaceFlying = 5;

struct RaceBodies
{
    int32_t race;
    uint32_t bodies[4];
};

constexpr RaceBodies kRaceBodies[] = {
    {1, {400, 401, 402, 403}},
    {2, {605, 606, 607, 608}},
    {3, {666, 667, 694, 695}},
};

void PublishMiniModel(uint64_t id, int32_t type)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->UpdateMiniModel(id, type);
    }
}

} // namespace

void QMMobileStatusBlock::SetMobName(std::u16string_view name)
{
    const size_t length = name.size() < kNameLength - 1 ? name.size() : kNameLength - 1;
    for (size_t i = 0; i < kNameLength; ++i)
    {
        MobName[i] = i < length ? name[i] : u'\0';
    }
}

QMObjectComponentMobileStatus::~QMObjectComponentMobileStatus()
{
    FreeEngineBuffer();
}

bool QMObjectComponentMobileStatus::Attach(const std::shared_ptr<IQMObject>& owner,
                                           const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    QMObjectComponentObjectStatus::Attach(owner, definition);
    UpdateRaceFromBody();
    return true;
}

bool QMObjectComponentMobileStatus::Detach()
{
    FreeEngineBuffer();
    return true;
}

void QMObjectComponentMobileStatus::SetEngineBuffer(void* buffer)
{
    if (buffer != m_engineBuffer)
    {
        FreeEngineBuffer();
        m_engineBuffer = buffer;
    }
}

void QMObjectComponentMobileStatus::FreeEngineBuffer()
{
    if (m_engineBuffer != nullptr)
    {
        NiFree(m_engineBuffer);
        m_engineBuffer = nullptr;
    }
}

int32_t QMObjectComponentMobileStatus::RaceForBody(uint32_t type)
{
    const uint32_t body = type > kMobileTypeBase ? type - kMobileTypeBase : type;
    for (const RaceBodies& entry : kRaceBodies)
    {
        for (const uint32_t candidate : entry.bodies)
        {
            if (candidate == body)
            {
                return entry.race;
            }
        }
    }
    return 0;
}

void QMObjectComponentMobileStatus::UpdateRaceFromBody()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    const int32_t race = RaceForBody(owner->GetType());
    if (race != 0)
    {
        m_status.Race = race;
    }
    PublishMiniModel(owner->GetId(), kMiniModelMobileStatus);
}

std::shared_ptr<IQMMobileAnimation>
QMObjectComponentMobileStatus::FindAnimation(const std::shared_ptr<IQMObject>& owner) const
{
    if (owner == nullptr)
    {
        return nullptr;
    }
    auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(owner->GetComponent(kComponentGraphics));
    if (graphics == nullptr || graphics->GetKind() != kGraphicsMobileAnimation)
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<IQMMobileAnimation>(graphics);
}

bool QMObjectComponentMobileStatus::IsOwnerPlayer(const std::shared_ptr<IQMObject>& owner) const
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    return owner != nullptr && player != nullptr && player->GetId() == owner->GetId();
}

void QMObjectComponentMobileStatus::SetWarMode(int32_t value)
{
    if (value == m_status.warMode)
    {
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (const std::shared_ptr<IQMMobileAnimation> animation = FindAnimation(owner))
    {
        const bool flying = m_status.flying == 1;
        if (value != 0)
        {
            animation->SetStance(flying ? kStanceWarFlying : kStanceWar);
        }
        else
        {
            animation->SetStance(flying ? kStancePeaceFlying : kStancePeace);
        }
    }
    m_status.warMode = value;
    if (!IsOwnerPlayer(owner))
    {
        return;
    }
    if (IShellAccess* shell = ServiceSlot<IShellAccess>::GetInstalled())
    {
        const int32_t previous = shell->GetWarModeState();
        shell->SetWarModeState(value);
        if (previous != value)
        {
            shell->ReapplyCursor();
        }
    }
    PublishMiniModel(owner->GetId(), kMiniModelPlayerStatus);
}

void QMObjectComponentMobileStatus::SetFlying(int32_t value)
{
    if (value == m_status.flying)
    {
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (const std::shared_ptr<IQMMobileAnimation> animation = FindAnimation(owner))
    {
        const bool war = m_status.warMode == 1;
        int32_t stance = war ? kStanceWar : kStancePeace;
        if (value == 1)
        {
            if (IsFlyingAnimationEnabled())
            {
                stance = war ? kStanceWarFlying : kStancePeaceFlying;
            }
            else
            {
                // Without flying animations the mobile stays on the ground.
                value = m_status.flying;
            }
        }
        if (!animation->SetStance(stance))
        {
            m_status.flying = value;
            animation->Refresh();
        }
    }
    m_status.flying = value;
    if (IsOwnerPlayer(owner))
    {
        PublishMiniModel(owner->GetId(), kMiniModelPlayerStatus);
    }
}
