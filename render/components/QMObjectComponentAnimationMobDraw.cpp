// The mobile animation's life in the world: attach and detach, the object's changes, the frame
// advance, the frame composition and node placement, the scene nodes with their pick node,
// culling and the hit test.
#include "core/static/ServiceSlot.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/math/NiColor.h"
#include "render/components/MobAnimTriShape.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/AnimatedComponentList.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectFilter.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentMovement.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"
#include "world/objects/StatusAccessors.h"

#include "files/assets/Blob.h"
#include "world/definitions/QMMobFrameSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace
{
constexpr int32_t kMobDirectionCount = 8;
constexpr int32_t kMobActionChangeCode = 6;
constexpr float kMobTexelHalf = 0.010713711f;
constexpr float kMobSortDepthBias = -0.001f;
constexpr float kMobSortOffsetBias = 0.00001f;
constexpr int32_t kMobRiderLift = 15;
constexpr int32_t kMobNoBaseOffset = -32768;
constexpr int32_t kMobNoRiderOffset = -128;
constexpr int32_t kVendorStillActionA = 5;
constexpr int32_t kVendorStillActionB = 6;
// An update wraps at most this many passes one by one (playing their frame events); the rest of
// a long step or a tiny duration is skipped whole.
constexpr int32_t kMobMaxWrapsPerUpdate = 8;
// The lookups of a flying mobile in and out of fighting mode.
constexpr int8_t kModeFlyingFighting = 4;
constexpr int8_t kModeFlyingPeace = 5;
constexpr int8_t kModeSeated = 6;
// The movement component's speed while running.
constexpr int32_t kMovementRunning = 2;
constexpr const char* kMobShaderName = "QMSpriteShaderMob";
constexpr const char* kMobShadowShaderName = "QMSpriteShaderShadow";

// Wearing the no-mount item on the mount layer rides nothing: the mobile keeps its peace mode.
bool RidesNoMountItem(const IQMObject& owner)
{
    auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(owner.GetComponent(kComponentEquipment));
    if (equipment == nullptr)
        return false;
    const std::shared_ptr<IQMObject> item =
        FindWorldObject(equipment->GetLayerItem(QMObjectComponentEquipment::kMountLayer));
    return item != nullptr && item->GetType() == QMObjectComponentAnimationMob::kNoMountType;
}

// Mobile shadows are drawn while this is on: the world's shadow switch.
std::atomic<bool> s_mobShadowsOn{false};
std::mutex s_mobMaterialLock;

float FrameSetDuration(const QMAnimationFrameSet& set)
{
    return set.GetTiming() != nullptr ? set.GetTiming()->GetTotal() : 0.0f;
}

void ApplyMobShader(NiGeometry& geometry, const char* name)
{
    NiShaderFactory* const factory = NiShaderFactory::GetInstance();
    NiShader* const shader = factory != nullptr ? factory->RetrieveShader(name, 0, true) : nullptr;
    if (shader == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_mobMaterialLock);
    geometry.ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
}

void DetachFromMobileLayer(NiNode* node)
{
    if (node == nullptr)
        return;
    // Under the layer's exclusive lock: build jobs attach other mobiles to it meanwhile.
    QMSceneGraph::LayerLock lock(QMObjectComponentAnimationMob::kMobileLayer, true);
    if (NiNode* const parent = node->GetParent())
        parent->DetachChild(node);
}
} // namespace

void SetMobileShadowsOn(bool on)
{
    s_mobShadowsOn = on;
}

bool AreMobileShadowsOn()
{
    return s_mobShadowsOn.load();
}

void DressMobSpriteShape(NiGeometry& sprite, bool translucent)
{
    MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    if (cache == nullptr)
        return;
    sprite.AttachProperty(cache->GetAlphaProperty(translucent));
    sprite.AttachProperty(cache->GetTexturingProperty());
    sprite.AttachProperty(cache->GetVertexColourProperty());
    sprite.AttachProperty(cache->GetStencilProperty());
    ApplyMobShader(sprite, kMobShaderName);
}

void DressMobShadowShape(NiGeometry& shadow)
{
    MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    if (cache == nullptr)
        return;
    shadow.AttachProperty(cache->GetAlphaProperty(true));
    shadow.AttachProperty(cache->GetTexturingProperty());
    shadow.AttachProperty(cache->GetVertexColourProperty());
    shadow.AttachProperty(cache->GetZBufferProperty());
    ApplyMobShader(shadow, kMobShadowShaderName);
}

std::shared_ptr<QMAnimationDefinition> QMObjectComponentAnimationMob::GetFrameSource() const
{
    if (m_layers.empty())
        return nullptr;
    if (m_mount != nullptr)
        return m_layers.size() >= 2 ? m_layers[1].definition : nullptr;
    return m_layers[0].definition;
}

int8_t QMObjectComponentAnimationMob::ChooseMode() const
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (m_bodySequence == nullptr || owner == nullptr || RidesNoMountItem(*owner))
        return FrameSetLookup::kStancePeace;
    const auto offered = [this](int8_t mode) { return m_bodySequence->HasLookup(mode); };
    if (m_mount != nullptr && offered(FrameSetLookup::kStanceMount))
        return FrameSetLookup::kStanceMount;
    int32_t fighting = 0;
    int32_t flying = 0;
    if (GetMobileWarAndFlying(fighting, flying, owner))
    {
        if (flying == 1)
        {
            const int8_t airborne = fighting == 1 ? kModeFlyingFighting : kModeFlyingPeace;
            if (offered(airborne))
                return airborne;
            if (offered(FrameSetLookup::kStanceFly))
                return FrameSetLookup::kStanceFly;
        }
        if (fighting == 1 && offered(FrameSetLookup::kStanceCombat))
            return FrameSetLookup::kStanceCombat;
    }
    // Running with flying animations on, a body that can fly takes to the air.
    if (GetMovementState() == kMovementRunning && IsFlyingAnimationEnabled() &&
        offered(FrameSetLookup::kStanceFly))
        return FrameSetLookup::kStanceFly;
    // Only an unmounted mobile is shown seated.
    if (owner->IsMobile() && m_mount == nullptr)
    {
        const QMCellPosition cell = owner->GetPosition();
        if (FindSeat(cell.x, cell.y, cell.z) != nullptr)
            return kModeSeated;
    }
    return FrameSetLookup::kStancePeace;
}

int32_t QMObjectComponentAnimationMob::GetMovementState() const
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    return owner != nullptr ? MovementStateOf(owner) : 0;
}

int32_t QMObjectComponentAnimationMob::MovementStateOf(std::shared_ptr<IQMObject> mover)
{
    if (mover == nullptr)
        return 0;
    // A mount item never moves by itself: it is carried under its rider.
    if (const uint64_t rider = mover->GetWearerId(); rider != 0)
    {
        if (std::shared_ptr<IQMObject> wearer = FindWorldObject(rider))
            mover = std::move(wearer);
    }
    const auto movement =
        std::dynamic_pointer_cast<QMObjectComponentMovement>(mover->GetComponent(kComponentMovement));
    if (movement == nullptr)
        return 0;
    // The speed of the move now playing: with none queued (the player's predicted ones count) the
    // object stands, also before its first move, whatever speed the component was made with.
    bool moving = !movement->GetMoves().empty();
    if (const auto* player = dynamic_cast<const QMObjectComponentMovementPlayer*>(movement.get()))
        moving = moving || !player->GetPendingMoves().empty();
    return moving ? movement->GetCurrentSpeed() : 0;
}

int32_t QMObjectComponentAnimationMob::PickModeAction(int8_t key) const
{
    if (m_bodySequence == nullptr)
        return -1;
    const FrameSetLookup& lookup = m_bodySequence->GetLookup(ChooseMode());
    return static_cast<int32_t>(lookup.PickAction(key, FrameSetLookup::kAnyVariant, 0));
}

bool QMObjectComponentAnimationMob::SetAction(int32_t action)
{
    if (m_owner.lock() == nullptr || action < 0)
        return false;
    if (!m_layers.empty())
    {
        const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
        if (source == nullptr || source->FindFrameSet(static_cast<uint32_t>(m_direction),
                                                      static_cast<uint32_t>(action)) == nullptr)
            return false;
    }
    if (action != m_action)
    {
        m_action = action;
        m_time = 0.0f;
        m_framesDirty = true;
        if (const std::shared_ptr<IQMObject> owner = m_owner.lock())
            owner->NotifyChanged(kMobActionChangeCode);
    }
    return true;
}

bool QMObjectComponentAnimationMob::SetDirection(int32_t direction)
{
    if (direction < 0 || direction >= kMobDirectionCount)
        return false;
    if (direction != m_direction)
    {
        m_direction = direction;
        m_framesDirty = true;
        m_appearanceDirty = true;
    }
    return true;
}

bool QMObjectComponentAnimationMob::SetNextAction(int32_t action)
{
    if (action < 0)
        return false;
    if (!m_layers.empty())
    {
        const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
        if (source == nullptr || source->FindFrameSet(static_cast<uint32_t>(m_direction),
                                                      static_cast<uint32_t>(action)) == nullptr)
            return false;
    }
    m_nextAction = action;
    return true;
}

namespace
{
// The first position-offset effect of a frame's effects gives the rider's offsets for the
// direction; without one the offsets are left as they are.
void ReadMobRiderPlace(const std::shared_ptr<IQMEffectDefinitionCollection>& effects, uint32_t direction,
                       int32_t& rx, int32_t& ry)
{
    if (effects == nullptr || direction >= QMPositionOffsetDefinition::kEntryCount)
        return;
    for (uint32_t i = 0; i < effects->GetDefinitionCount(); ++i)
    {
        const std::shared_ptr<IQMEffectDefinition> effect = effects->GetDefinition(i);
        if (effect == nullptr || effect->GetType() != kEffectKindPositionOffset)
            continue;
        if (const auto* place = dynamic_cast<const QMPositionOffsetDefinition*>(effect.get()))
        {
            rx = place->GetFirst()[direction];
            ry = place->GetSecond()[direction];
            return;
        }
    }
}

float MobScaleFromDefinition(const IQMObjectDefinition* definition)
{
    if (definition == nullptr)
        return 1.0f;
    // The quad and its slices divide by the scale: a broken value would draw nothing sensible.
    const float scale = definition->GetFirstValue();
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}
} // namespace

bool QMObjectComponentAnimationMob::Attach(const std::shared_ptr<IQMObject>& owner,
                                           const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    if (owner == nullptr || owner->GetType() == kNoBodyType)
        return false;
    m_owner = owner;
    m_framesDirty = true;
    m_layers.clear();
    m_displayFacing = owner->GetDirection();
    const DefinitionPair pair = GetAnimationDefinition(owner.get());
    if (pair.first == nullptr)
        return true;
    m_definition = pair.first;
    m_bodySequence = pair.second;
    m_action = static_cast<int32_t>(m_definition->GetDefaultFrameSetId());
    m_nextAction = static_cast<int32_t>(m_definition->GetSecondFrameSetId());
    m_time = m_definition->GetRate();
    SetDirection(m_displayFacing);
    BuildLayers(owner, m_definition, m_bodySequence);
    if (GetFrameSource() != nullptr)
    {
        UnregisterAnimatedComponent(this);
        RegisterAnimatedComponent(this);
        const int32_t spawn = PickModeAction(kSpawnLookupKey);
        if (spawn >= 0)
            SetAction(spawn);
        m_seat.reset();
        m_scale = MobScaleFromDefinition(definition.get());
        m_translucent = false;
        m_standingHeight = owner->GetPosition().z;
        m_baseColour = NiColorA(1.0f, 1.0f, 1.0f, 1.0f);
        m_wieldedType = 0;
    }
    else
    {
        m_layers.clear();
    }
    return true;
}

bool QMObjectComponentAnimationMob::Detach()
{
    if (m_inScene || m_spriteNode != nullptr || m_pickNode != nullptr)
        RemoveNode();
    UnregisterAnimatedComponent(this);
    m_layers.clear();
    m_owner.reset();
    m_action = 0;
    m_nextAction = 0;
    m_direction = 0;
    m_mount.reset();
    m_seat.reset();
    return true;
}

void QMObjectComponentAnimationMob::OnObjectChanged(int32_t code)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
        return;
    switch (code)
    {
    case 0:
    {
        const QMCellPosition cell = owner->GetPosition();
        m_standingHeight = GetService<IWorldViewerWorld>().GetStandingHeight(cell.x, cell.y, cell.z);
        UpdateCulling();
        break;
    }
    case 1:
    {
        const NiPoint3 world = owner->GetWorldPosition();
        NiAVObject* const nodes[3] = {m_spriteNode, m_shadowNode, m_pickNode};
        for (int32_t i = 0; i < 3; ++i)
        {
            if (nodes[i] != nullptr)
            {
                nodes[i]->SetTranslate(world);
                m_transformDirty[i] = true;
            }
        }
        RecomputeDrawOffset();
        SetDirection(owner->GetDisplayDirection());
        break;
    }
    case 2:
        SetDirection(owner->GetDisplayDirection());
        break;
    case 3:
    case 7:
        m_appearanceDirty = true;
        break;
    default:
        break;
    }
}

void QMObjectComponentAnimationMob::RecomputeDrawOffset()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    const IQMObject* const from = m_seat != nullptr ? m_seat.get() : owner.get();
    if (from == nullptr)
        return;
    const float offset = static_cast<float>(from->GetStackIndex() + (m_seat != nullptr ? 3 : 0));
    const float d =
        static_cast<float>(from->GetDrawOrderKey()) * kMobSortDepthBias - offset * kMobSortOffsetBias;
    m_drawOffset = GetSpriteArtCamera().direction * d;
    m_drawOffset.x += 0.5f;
    m_drawOffset.z -= 1.5f;
}

void QMObjectComponentAnimationMob::ApplyPendingTransforms()
{
    NiAVObject* const nodes[3] = {m_spriteNode, m_shadowNode, m_pickNode};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (m_transformDirty[i] && nodes[i] != nullptr)
            nodes[i]->Update(0.0f);
        m_transformDirty[i] = false;
    }
}

void QMObjectComponentAnimationMob::Update(float elapsedSeconds)
{
    ApplyPendingTransforms();
    FollowShadowSwitch();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (m_stopped || m_serverPose || owner == nullptr)
        return;
    QMNPCVendorFilter vendors;
    if (vendors.Accept(owner) &&
        (m_action == kVendorStillActionA || m_action == kVendorStillActionB ||
         (m_bodySequence != nullptr && m_bodySequence->IsStandAction(static_cast<uint32_t>(m_action)))))
        return;
    if (m_spriteNode == nullptr || m_spriteNode->GetAppCulled())
        return;
    if (elapsedSeconds != 0.0f)
        m_framesDirty = true;
    const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
    if (m_layers.empty() || source == nullptr)
        return;
    float t = m_time + elapsedSeconds;
    if (!std::isfinite(t))
        return;
    const auto direction = static_cast<uint32_t>(m_direction);
    const auto column = static_cast<uint32_t>(m_speedVariant);
    std::shared_ptr<QMAnimationFrameSet> current =
        source->FindFrameSet(direction, static_cast<uint32_t>(m_action));
    if (current == nullptr || !current->TriggerFrameEffects(m_time, t, column, owner.get()))
        return;
    const std::shared_ptr<QMAnimationFrameSet> next =
        source->FindFrameSet(direction, static_cast<uint32_t>(m_nextAction));
    const float duration = FrameSetDuration(*current);
    if (!(duration > 0.0f))
        return;
    if (t >= duration)
    {
        int32_t wraps = 0;
        while (t >= duration)
        {
            if (m_holdLastFrame)
            {
                m_stopped = true;
                return;
            }
            if (wraps == kMobMaxWrapsPerUpdate)
            {
                t = std::fmod(t, duration);
                break;
            }
            t -= duration;
            ++wraps;
            const std::shared_ptr<QMAnimationFrameSet> following = current->GetNextFrameSet();
            if (following != nullptr || next != nullptr)
                current = following != nullptr ? following : next;
            const auto action = static_cast<int32_t>(current->GetFrameSetId());
            if (action != m_action)
            {
                m_action = action;
                m_framesDirty = true;
                ClearOverheadAnchor();
            }
            if (!current->TriggerFrameEffects(0.0f, t, column, owner.get()))
                return;
        }
    }
    m_time = t;

    // Frames the sequence marks as skipped are stepped over, their events played.
    if (m_bodySequence == nullptr)
        return;
    const uint32_t frames = m_bodySequence->GetFramesPerDirection(static_cast<uint32_t>(m_action));
    for (uint32_t k = 0; k < frames; ++k)
    {
        const std::shared_ptr<QMAnimationFrameSet> set =
            source->FindFrameSet(direction, static_cast<uint32_t>(m_action));
        if (set == nullptr || set->GetTiming() == nullptr)
            return;
        const uint32_t index =
            source->GetFrameIndexAt(direction, static_cast<uint32_t>(m_action), m_time, column);
        if (!m_bodySequence->IsFrameFlagged(static_cast<uint32_t>(m_action), index))
            return;
        const float step = set->GetTiming()->GetDuration(0, column);
        float advanced = m_time + step;
        if (!set->TriggerFrameEffects(m_time, advanced, column, owner.get()))
            return;
        const float total = FrameSetDuration(*set);
        if (advanced >= total && total > 0.0f)
        {
            advanced = std::fmod(advanced, total);
            if (!set->TriggerFrameEffects(0.0f, advanced, column, owner.get()))
                return;
        }
        m_time = advanced;
    }
}

const MobDrawRecords& QMObjectComponentAnimationMob::GetDrawRecords()
{
    if (m_appearanceDirty)
    {
        // Cleared first: the rebuild places the nodes, which asks for the records again.
        m_appearanceDirty = false;
        if (const std::shared_ptr<IQMObject> owner = m_owner.lock())
            BuildLayers(owner, m_definition, m_bodySequence);
    }
    if (m_framesDirty)
        ComposeFrame();
    return m_drawRecords;
}

void QMObjectComponentAnimationMob::ComposeFrame()
{
    m_drawRecords.clear();
    m_framesDirty = false;
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    const std::shared_ptr<QMAnimationDefinition> source = GetFrameSource();
    if (owner == nullptr || m_layers.empty() || m_bodySequence == nullptr || source == nullptr)
        return;
    const auto direction = static_cast<uint32_t>(m_direction);
    const auto column = static_cast<uint32_t>(m_speedVariant);
    const uint32_t frameId = source->GetFrameIdAt(direction, static_cast<uint32_t>(m_action), m_time, column);
    uint32_t frameKey = 0;
    uint32_t frameNumber = 0;
    if (frameId == QMAnimationFrameSet::kNoFrameId ||
        !m_bodySequence->FindFrameNumber(frameId, frameKey, frameNumber))
        return;
    const DirectionOffsets& offsets = m_bodySequence->GetOffsets();
    int32_t bx = offsets.largeX[direction];
    int32_t by = offsets.largeY[direction];
    if (const int32_t px = m_bodySequence->GetLargeOffsetX(frameKey, direction); px != kMobNoBaseOffset)
        bx = px;
    if (const int32_t py = m_bodySequence->GetLargeOffsetY(frameKey, direction); py != kMobNoBaseOffset)
        by = py;
    int32_t rx = 0;
    int32_t ry = 0;
    QMSeatPlace seat;
    const bool seated = m_seat != nullptr && ReadSeatPlace(*m_seat, seat);

    uint32_t mountKey = 0;
    uint32_t mountNumber = 0;
    const bool mounted = m_mount != nullptr && m_mountDefinition != nullptr && m_mountSequence != nullptr;
    if (mounted)
    {
        const FrameSetLookup& lookup = m_mountSequence->GetLookup(
            m_mountSequence->HasLookup(FrameSetLookup::kStanceMount) ? FrameSetLookup::kStanceMount
                                                                     : FrameSetLookup::kStancePeace);
        const int32_t state = MovementStateOf(m_mount);
        const uint8_t movement = state == 1 || state == 2 ? static_cast<uint8_t>(state) : 0;
        const uint32_t mountAction = lookup.GetAction(movement, false);
        const uint32_t mountFrame = m_mountDefinition->GetFrameIdAt(direction, mountAction, m_time, column);
        if (mountFrame == QMAnimationFrameSet::kNoFrameId ||
            !m_mountSequence->FindFrameNumber(mountFrame, mountKey, mountNumber))
            return;
        const DirectionOffsets& mountOffsets = m_mountSequence->GetOffsets();
        rx = mountOffsets.smallX[direction];
        ry = mountOffsets.smallY[direction];
        if (const int32_t v = m_mountSequence->GetSmallOffsetX(mountKey, direction); v != kMobNoRiderOffset)
            rx = v;
        if (const int32_t v = m_mountSequence->GetSmallOffsetY(mountKey, direction); v != kMobNoRiderOffset)
            ry = v;
        int32_t mx = m_mountSequence->GetLargeOffsetX(mountKey, direction);
        int32_t my = m_mountSequence->GetLargeOffsetY(mountKey, direction);
        if (mx == kMobNoBaseOffset)
            mx = mountOffsets.largeX[direction];
        if (my == kMobNoBaseOffset)
            my = mountOffsets.largeY[direction];
        bx += mx;
        by += my;
        // A position-offset effect on the mount's frame places the rider for that frame.
        if (const std::shared_ptr<QMAnimationFrameSet> mountSet =
                m_mountDefinition->FindFrameSet(direction, mountAction))
        {
            ReadMobRiderPlace(mountSet->GetFrameEffects(mountSet->FrameAtTime(m_time, column)), direction, rx,
                              ry);
        }
    }

    for (QMMobLayer& layer : m_layers)
    {
        if (layer.frameTable == nullptr)
            continue;
        const bool isMount = mounted && layer.definition == m_mountDefinition && !layer.rider;
        if (isMount)
        {
            // The mount's own component shows what its rider draws of it.
            if (auto rideable = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                    m_mount->GetComponent(kComponentGraphics)))
            {
                rideable->SetDirection(m_direction);
                rideable->SetAction(static_cast<int32_t>(mountKey));
                rideable->SetCurrentTime(m_time);
                rideable->SetSpeedVariant(m_speedVariant);
            }
        }
        const uint32_t key = isMount ? mountKey : frameKey;
        const uint32_t number = isMount ? mountNumber : frameNumber;
        std::optional<MobFrameEntry> entry =
            FindFrameEntry(*layer.frameTable, static_cast<uint16_t>(key), static_cast<uint16_t>(number));
        bool loaded = false;
        if (!entry)
        {
            if (auto table = LoadFrameTable(layer.animationId, layer.definition, false))
            {
                layer.frameTable = std::move(table);
                loaded = true;
                entry = FindFrameEntry(*layer.frameTable, static_cast<uint16_t>(key),
                                       static_cast<uint16_t>(number));
            }
        }
        if (layer.palette == nullptr || layer.paletteHue != layer.hue || loaded)
        {
            layer.palette = GetHuedPalette(*layer.frameTable, layer.hue);
            layer.paletteHue = layer.hue;
        }
        if (!entry || layer.palette == nullptr)
            continue;
        MobDrawRecord record;
        record.frameTable = layer.frameTable;
        record.frame = *entry;
        record.key = static_cast<int32_t>(key);
        record.mirrored = source->IsMirroredDirection(direction);
        record.palette = layer.palette;
        if (layer.rider)
        {
            record.x = bx + rx;
            record.y = by + ry - kMobRiderLift;
        }
        else if (seated)
        {
            record.x = -seat.offsetX;
            record.y = -seat.offsetY;
        }
        else
        {
            record.x = bx;
            record.y = by - kMobRiderLift;
        }
        m_drawRecords.push_back(std::move(record));
    }
}

void QMObjectComponentAnimationMob::PlaceNodes()
{
    GetDrawRecords();
    if (m_spriteShape == nullptr)
        return;
    int32_t left = 100000;
    int32_t top = 10000;
    int32_t right = -100000;
    int32_t bottom = -10000;
    if (m_layers.empty())
    {
        left = -22;
        top = -90;
        right = 22;
        bottom = 0;
    }
    for (const QMMobLayer& layer : m_layers)
    {
        if (layer.frameTable == nullptr || layer.frameTable->GetRecord() == nullptr ||
            layer.frameTable->GetRecord()->GetSize() < 24)
            continue;
        const uint8_t* const data = layer.frameTable->GetRecord()->GetData();
        int16_t extents[4];
        std::memcpy(extents, data + 16, sizeof extents);
        left = std::min<int32_t>(left, extents[0]);
        top = std::min<int32_t>(top, extents[1]);
        right = std::max<int32_t>(right, extents[2]);
        bottom = std::max<int32_t>(bottom, extents[3]);
    }
    NiBound bound;
    if (left < right && top < bottom)
    {
        const SpriteArtCamera camera = GetSpriteArtCamera();
        const float up = static_cast<float>(bottom + top) * kMobTexelHalf;
        const float across = static_cast<float>(right + left) * kMobTexelHalf;
        const float h = static_cast<float>(bottom - top) * kMobTexelHalf;
        const float w = static_cast<float>(right - left) * kMobTexelHalf;
        bound.SetCenterAndRadius(camera.up * up + camera.right * across, std::sqrt(h * h + w * w));
    }
    else
    {
        bound.SetCenterAndRadius(NiPoint3(0.0f, 0.0f, 0.0f), 0.0f);
    }
    if (NiGeometryData* const data = m_spriteShape->GetModelData())
        data->SetBound(bound);
    m_spriteShape->Update(0.0f);
    if (m_shadowShape != nullptr)
    {
        NiBound shadowBound;
        shadowBound.SetCenterAndRadius(bound.GetCenter() + GetSpriteArtCamera().direction * 0.0001f,
                                       bound.GetRadius());
        if (NiGeometryData* const data = m_shadowShape->GetModelData())
            data->SetBound(shadowBound);
        m_shadowShape->Update(0.0f);
    }
}

void QMObjectComponentAnimationMob::BuildNode()
{
    if (m_inScene || m_spriteNode != nullptr)
        RemoveNode();
    MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (cache == nullptr || owner == nullptr)
        return;

    MobAnimTriShape* const sprite = MobAnimTriShape::CreateSprite(this);
    NiPointer<NiNode> spriteNode = new NiNode;
    DressMobSpriteShape(*sprite, m_translucent);
    spriteNode->AttachChild(sprite, true);
    if (!m_layers.empty())
        spriteNode->SetTranslate(owner->GetWorldPosition());

    MobAnimTriShape* shadow = nullptr;
    NiPointer<NiNode> shadowNode = AreMobileShadowsOn() ? CreateShadowNode(*owner, shadow) : nullptr;

    // Composed and placed before the nodes are in the layer, so that the main thread never draws
    // a mobile whose records this job is still writing.
    m_spriteNode = spriteNode;
    m_spriteShape = sprite;
    m_shadowNode = shadowNode;
    m_shadowShape = shadow;
    PlaceNodes();
    RecomputeDrawOffset();
    m_inScene = true;
    UpdateCulling();
    QMSceneGraph::AttachToLayer(kMobileLayer, spriteNode);
    if (shadowNode != nullptr)
        QMSceneGraph::AttachToLayer(kMobileLayer, shadowNode);
    QMSceneGraph::RegisterFrameListener(this);
}

NiPointer<NiNode> QMObjectComponentAnimationMob::CreateShadowNode(const IQMObject& owner,
                                                                  MobAnimTriShape*& shape)
{
    shape = MobAnimTriShape::CreateShadow(this);
    NiPointer<NiNode> node = new NiNode;
    DressMobShadowShape(*shape);
    node->AttachChild(shape, true);
    if (!m_layers.empty())
        node->SetTranslate(owner.GetWorldPosition());
    return node;
}

void QMObjectComponentAnimationMob::FollowShadowSwitch()
{
    // Only a picture in the scene: a build reads the switch itself.
    if (!m_inScene || m_spriteNode == nullptr)
        return;
    const bool on = AreMobileShadowsOn();
    if (on == (m_shadowNode != nullptr))
        return;
    if (!on)
    {
        if (m_shadowShape != nullptr)
            m_shadowShape->SetOwner(nullptr);
        DetachFromMobileLayer(m_shadowNode);
        m_shadowNode = nullptr;
        m_shadowShape = nullptr;
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || MobAnimTextureCache::GetInstance() == nullptr)
        return;
    MobAnimTriShape* shape = nullptr;
    NiPointer<NiNode> node = CreateShadowNode(*owner, shape);
    m_shadowNode = node;
    m_shadowShape = shape;
    PlaceNodes();
    UpdateCulling();
    QMSceneGraph::AttachToLayer(kMobileLayer, node);
}

void QMObjectComponentAnimationMob::RemoveNode()
{
    if (m_inScene && QMSceneGraph::IsInitialised())
        QMSceneGraph::UnregisterFrameListener(this);
    if (m_spriteShape != nullptr)
        m_spriteShape->SetOwner(nullptr);
    if (m_shadowShape != nullptr)
        m_shadowShape->SetOwner(nullptr);
    DetachFromMobileLayer(m_spriteNode);
    DetachFromMobileLayer(m_shadowNode);
    if (m_pickNode != nullptr)
    {
        QMSceneGraph::DetachPickNode(m_pickNode);
        m_pickNode = nullptr;
    }
    m_spriteNode = nullptr;
    m_shadowNode = nullptr;
    m_spriteShape = nullptr;
    m_shadowShape = nullptr;
    m_inScene = false;
}

NiAVObject* QMObjectComponentAnimationMob::GetAttachedPickNode() const
{
    return m_pickNode;
}

void QMObjectComponentAnimationMob::CreatePickNode(NiNode* pickParent, bool skip)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (!skip && owner != nullptr)
    {
        const NiPoint3 corners[4] = {};
        const NiPoint2 uvs[4] = {};
        if (m_pickNode != nullptr)
            QMSceneGraph::DetachPickNode(m_pickNode);
        m_pickNode = new QMObjectCollisionNode(owner, corners, uvs);
        m_pickNode->SetFlags(kPickFlags);
        if (NiGeometryData* const data = m_pickNode->GetModelData())
        {
            NiBound bound;
            bound.SetCenterAndRadius(NiPoint3(0.0f, 0.0f, 0.0f), kPickRadius);
            data->SetBound(bound);
        }
        if (!m_layers.empty())
            m_pickNode->SetTranslate(owner->GetWorldPosition());
        if (pickParent != nullptr)
            pickParent->AttachChild(m_pickNode, true);
    }
}

void QMObjectComponentAnimationMob::RemovePickNode(NiNode*, bool keep)
{
    if (keep || m_pickNode == nullptr)
        return;
    QMSceneGraph::DetachPickNode(m_pickNode);
    m_pickNode = nullptr;
}

void QMObjectComponentAnimationMob::AttachPickNodeTo(NiNode* node)
{
    if (m_pickNode != nullptr && node != nullptr)
        node->AttachChild(m_pickNode, true);
}

bool QMObjectComponentAnimationMob::HitTest(float u, float v, uint8_t)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner != nullptr && !QMSceneGraph::IsObjectVisible(*owner))
        return false;
    MobAnimTexture* const texture = m_spriteShape != nullptr ? m_spriteShape->GetTexture() : nullptr;
    if (texture == nullptr)
        return true;
    bool decided = true;
    return HitTestTexel(u, v, false, texture, decided);
}

void QMObjectComponentAnimationMob::ApplyColour(const NiColorA& colour, bool store)
{
    if (m_spriteShape == nullptr)
        return;
    if (store)
        m_baseColour = colour;
    NiGeometryData* const data = m_spriteShape->GetModelData();
    if (data == nullptr || data->GetColors() == nullptr)
        return;
    NiColorA* const colours = data->GetColors();
    for (uint16_t i = 0; i < data->GetVertexCount(); ++i)
        colours[i] = colour;
    data->MarkAsChanged(NiGeometryData::COLOR_MASK);
}

bool QMObjectComponentAnimationMob::GetPickCorners(NiPoint3 (&corners)[4])
{
    NiGeometryData* const data = m_pickNode != nullptr ? m_pickNode->GetModelData() : nullptr;
    if (data == nullptr || data->GetVertexCount() < 4 || data->GetVertices() == nullptr)
        return false;
    const NiPoint3* const vertices = data->GetVertices();
    const NiPoint3 origin(0.0f, 0.0f, 0.0f);
    if (vertices[0] == origin && vertices[1] == origin && vertices[2] == origin && vertices[3] == origin)
        return false;
    // Relative to the mobile, where the pick node hangs unrotated: the foliage fade and the
    // overhead anchor add the mobile's world position themselves.
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = vertices[i];
    return true;
}

void QMObjectComponentAnimationMob::UpdateCulling()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
        return;
    const QMCellPosition cell = owner->GetPosition();
    const bool hidden = QMSceneGraph::IsHiddenByRoof(cell.x, cell.y, cell.z);
    if (m_spriteNode != nullptr)
        m_spriteNode->SetAppCulled(hidden);
    if (m_shadowNode != nullptr)
        m_shadowNode->SetAppCulled(hidden);
}

bool QMObjectComponentAnimationMob::IsSpriteVisible() const
{
    return m_spriteNode != nullptr && !m_spriteNode->GetAppCulled();
}
