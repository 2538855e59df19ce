// The mobile animation's layer stack: shared definitions built from sequences, the body, mount
// and worn-item records with the appearance filter, frame tables, hued palettes, attack actions
// and the stance variant.
#include "render/components/QMObjectComponentAnimationMob.h"

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/AssetRequest.h"
#include "files/assets/Blob.h"
#include "render/components/HueManager.h"
#include "render/components/MobAnimTriShape.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/AnimatedComponentList.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace
{
constexpr uint32_t kMobDirections = 8;
constexpr float kMobDefaultFrameRate = 16.0f;
constexpr uint32_t kPaletteCountOffset = 24;
constexpr uint32_t kPaletteOffsetOffset = 28;
constexpr int32_t kFirstAttackAction = 9;
constexpr int32_t kLastAttackAction = 14;
constexpr uint32_t kAlwaysHiddenBodies[] = {402, 403, 607, 608, 694, 695};

std::map<uint32_t, QMObjectComponentAnimationMob::DefinitionPair>& GetMobDefinitionCache()
{
    static std::map<uint32_t, QMObjectComponentAnimationMob::DefinitionPair> cache;
    return cache;
}

// The asset of a key fulfilled at once on this thread; null when nothing was loaded.
std::shared_ptr<IAsset> RequestMobAsset(uint32_t number, uint32_t type)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
        return nullptr;
    auto request = std::make_shared<ResourceRequest>();
    request->AddKey(AssetKey::Make(number, type));
    assets->FulfillRequests(request);
    const std::vector<AssetRequestResult>& results = request->GetResults();
    if (results.empty() || results.front().status == 1)
        return nullptr;
    return results.front().asset;
}

std::shared_ptr<QMMobFrameSet> RequestMobFrameTable(uint32_t animationId, uint32_t key)
{
    return std::dynamic_pointer_cast<QMMobFrameSet>(
        RequestMobAsset(animationId * 256u + key, kResourceAnimationFrameSet));
}

// The worn animation an item's definition names for a wearer: its alternate when it has one.
uint32_t WornAnimationId(const std::shared_ptr<const IQMObjectDefinition>& item,
                         const std::shared_ptr<const IQMObjectDefinition>& wearer)
{
    if (item == nullptr)
        return 0;
    const uint32_t alternate = item->GetAnimationAppearance(wearer);
    return alternate != 0 ? alternate : item->GetAppearance(wearer);
}

uint32_t ReadMobWord(const uint8_t* data, uint32_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

bool IsAlwaysHiddenBody(uint32_t type)
{
    if (type < QMObjectComponentAnimationMob::kBodyTypeBase)
        return false;
    const uint32_t body = type - QMObjectComponentAnimationMob::kBodyTypeBase;
    return std::find(std::begin(kAlwaysHiddenBodies), std::end(kAlwaysHiddenBodies), body) !=
           std::end(kAlwaysHiddenBodies);
}
} // namespace

QMObjectComponentAnimationMob::QMObjectComponentAnimationMob() = default;

QMObjectComponentAnimationMob::~QMObjectComponentAnimationMob()
{
    // A mobile let go without Detach must not stay listed or hung in the scene.
    UnregisterAnimatedComponent(this);
    if (m_spriteNode != nullptr || m_pickNode != nullptr || m_inScene)
        RemoveNode();
}

QMObjectComponentAnimationMob::DefinitionPair
QMObjectComponentAnimationMob::GetAnimationDefinition(const IQMObject* object)
{
    if (object == nullptr)
        return {};
    const uint32_t key = static_cast<uint32_t>(object->GetSequenceId());
    auto& cache = GetMobDefinitionCache();
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    auto sequence =
        std::dynamic_pointer_cast<QMAnimationSequence>(RequestMobAsset(key, kResourceAnimationSequence));
    if (sequence == nullptr)
        return {};

    auto definition = std::make_shared<QMAnimationDefinition>(object->GetType());
    definition->EnableDirectionMirroring();
    for (uint32_t action = 0; action <= sequence->GetHighestAction(); ++action)
    {
        if (!sequence->HasAction(action))
            continue;
        for (uint32_t direction = 0; direction < kMobDirections; ++direction)
        {
            // The first frame and count, idle actions on one frame when idle animation is off.
            const FirstFrame range = sequence->GetFirstFrame(action, direction);
            auto frameSet =
                std::make_shared<QMAnimationFrameSet>(action, 1, range.framesToPlay, sequence->GetName());
            if (!frameSet->LoadTiming(range.framesToPlay, *sequence))
            {
                float rate = sequence->GetFrameRate(action);
                // A rate read as 0, negative or NaN would give endless or negative delays.
                if (!(rate > 0.0f) || !std::isfinite(rate))
                    rate = kMobDefaultFrameRate;
                frameSet->UseUniformTiming(range.framesToPlay, 1.0f / rate);
            }
            for (uint32_t k = 0; k < range.framesToPlay; ++k)
            {
                const uint32_t id = range.frame + k;
                frameSet->SetFrame(k, id != 0 ? id : QMAnimationFrameSet::kNoFrameId,
                                   sequence->GetFrameEffects(action, k));
            }
            definition->AddFrameSet(direction, std::move(frameSet));
        }
    }
    DefinitionPair built{std::move(definition), std::move(sequence)};
    cache[key] = built;
    return built;
}

void QMObjectComponentAnimationMob::ClearAnimationDefinitions()
{
    GetMobDefinitionCache().clear();
}

uint32_t QMObjectComponentAnimationMob::GetCurrentFrameKey(
    const std::shared_ptr<QMAnimationDefinition>& definition) const
{
    if (definition == nullptr || m_bodySequence == nullptr || m_action < 0 || m_direction < 0)
        return 0;
    const uint32_t frameId =
        definition->GetFrameIdAt(static_cast<uint32_t>(m_direction), static_cast<uint32_t>(m_action), m_time,
                                 static_cast<uint32_t>(m_speedVariant));
    uint32_t action = 0;
    uint32_t index = 0;
    if (frameId == QMAnimationFrameSet::kNoFrameId ||
        !m_bodySequence->FindFrameNumber(frameId, action, index))
        return 0;
    return action;
}

std::shared_ptr<QMMobFrameSet> QMObjectComponentAnimationMob::LoadFrameTable(
    int32_t animationId, const std::shared_ptr<QMAnimationDefinition>& definition, bool search) const
{
    if (definition == nullptr)
        return nullptr;
    const uint32_t id = static_cast<uint32_t>(animationId);
    if (auto table = RequestMobFrameTable(id, GetCurrentFrameKey(definition)))
        return table;
    if (!search)
        return nullptr;
    for (uint32_t key = 0; key <= kLastFrameKey; ++key)
        if (auto table = RequestMobFrameTable(id, key))
            return table;
    return nullptr;
}

void QMObjectComponentAnimationMob::CollectAttackActions(const std::shared_ptr<IQMObject>& item)
{
    m_attackActions.clear();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || item == nullptr)
        return;
    const uint32_t id =
        WornAnimationId(FindObjectDefinition(item->GetType()), FindObjectDefinition(owner->GetType()));
    for (int32_t action = kFirstAttackAction; action <= kLastAttackAction; ++action)
        if (RequestMobFrameTable(id, static_cast<uint32_t>(action)) != nullptr)
            m_attackActions.insert(action);
}

bool QMObjectComponentAnimationMob::HasStanceVariant() const
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
        return false;
    auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(owner->GetComponent(kComponentEquipment));
    if (equipment == nullptr)
        return false;
    const uint64_t id = equipment->GetLayerItem(kStanceLayer);
    if (id == 0)
        return false;
    const std::shared_ptr<IQMObject> item = FindWorldObject(id);
    return item != nullptr && item->GetDefinitionByte() != 0;
}

std::shared_ptr<PaletteData> QMObjectComponentAnimationMob::GetHuedPalette(const QMMobFrameSet& frameTable,
                                                                           int32_t hue)
{
    // The record itself: its header words need not have been read.
    const std::shared_ptr<Blob>& record = frameTable.GetRecord();
    if (record == nullptr)
        return nullptr;
    const uint8_t* data = record->GetData();
    const uint64_t size = record->GetSize();
    if (data == nullptr || size < kPaletteOffsetOffset + 4)
        return nullptr;
    const uint32_t count = ReadMobWord(data, kPaletteCountOffset);
    const uint32_t offset = ReadMobWord(data, kPaletteOffsetOffset);
    // The entries must lie inside the record; no entries make no palette.
    if (count == 0 || uint64_t{offset} + uint64_t{count} * 4 > size)
        return nullptr;
    const uint8_t* entries = data + offset;
    auto palette = std::make_shared<PaletteData>();
    palette->count = count;
    palette->colours.resize(count);

    if (hue == kShadowHue)
    {
        std::vector<int32_t> values(count);
        int32_t lo = 255;
        int32_t hi = 0;
        int64_t sum = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* e = entries + uint64_t{i} * 4;
            const int32_t v = 255 - static_cast<int32_t>(0.34 * e[0] + 0.59 * e[1] + 0.07 * e[2]);
            values[i] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        const int32_t average = static_cast<int32_t>(sum / count);
        const int32_t c = average - lo;
        const int32_t e = hi - average;
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t x = values[i] - lo;
            double t = 0.0;
            if (c != 0 && e != 0)
            {
                if (x == c)
                    t = 0.5;
                else if (x < c)
                    t = 0.4 * x / c;
                else
                    t = 0.6 + 0.4 * (x - c) / e;
            }
            palette->colours[i] = static_cast<uint32_t>(static_cast<int32_t>(130.0 * t + 60.0)) << 24;
        }
        return palette;
    }

    const HueManager::HueTable* table =
        hue != 0 ? HueManager::GetHueTable(static_cast<uint32_t>(hue)) : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* e = entries + uint64_t{i} * 4;
        if (e[3] == 0 && table != nullptr)
        {
            const uint32_t ramp = table->colours[e[0]];
            const uint32_t r = ramp & 0xFFu;
            const uint32_t g = (ramp >> 8) & 0xFFu;
            const uint32_t b = (ramp >> 16) & 0xFFu;
            const uint32_t a = ramp >> 24;
            palette->colours[i] = a << 24 | r << 16 | g << 8 | b;
        }
        else
        {
            palette->colours[i] = 0xFF000000u | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2];
        }
    }
    return palette;
}

bool QMObjectComponentAnimationMob::BuildLayers(const std::shared_ptr<IQMObject>& owner,
                                                const std::shared_ptr<QMAnimationDefinition>& body,
                                                const std::shared_ptr<QMAnimationSequence>& sequence)
{
    if (owner == nullptr)
        return false;
    if (m_bodySequence == nullptr)
        m_bodySequence = sequence;
    const bool hidden = (owner->GetStatusFlags() & kHiddenStatusFlag) != 0;
    m_mount.reset();

    auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(owner->GetComponent(kComponentEquipment));
    IEquipmentQueries* const mounts = ServiceSlot<IEquipmentQueries>::GetInstalled();
    if (mounts != nullptr && equipment != nullptr && mounts->IsMounted(*owner))
    {
        m_mount = FindWorldObject(equipment->GetLayerItem(kMountLayer));
        if (m_mount != nullptr && m_mount->GetType() == kNoMountType)
            m_mount.reset();
    }
    if (m_mount != nullptr)
    {
        const bool same = m_mountDefinition != nullptr && m_mountSequence != nullptr &&
                          m_mountDefinition->GetDefinitionId() == m_mount->GetType() &&
                          m_mountSequence->GetSequenceId() == static_cast<uint32_t>(m_mount->GetSequenceId());
        if (!same)
            std::tie(m_mountDefinition, m_mountSequence) = GetAnimationDefinition(m_mount.get());
    }
    else
    {
        m_mountDefinition.reset();
        m_mountSequence.reset();
    }

    const uint32_t ownerType = owner->GetType();
    const std::shared_ptr<const IQMObjectDefinition> bodyDefinition = FindObjectDefinition(ownerType);
    int32_t bodyAnimation = static_cast<int32_t>(WornAnimationId(bodyDefinition, bodyDefinition));
    std::shared_ptr<QMMobFrameSet> bodyTable = LoadFrameTable(bodyAnimation, body, true);
    if (bodyTable == nullptr)
    {
        bodyAnimation = 0;
        bodyTable = LoadFrameTable(0, body, true);
    }
    if (bodyTable == nullptr)
        return false;

    m_layers.clear();
    if (body != nullptr)
    {
        QMMobLayer record;
        record.animationId = bodyAnimation;
        record.definition = body;
        record.frameTable = std::move(bodyTable);
        record.hue =
            hidden || IsAlwaysHiddenBody(ownerType) ? kHiddenHue : static_cast<int32_t>(owner->GetHue());
        record.rider = m_mount != nullptr;
        m_layers.push_back(std::move(record));
    }

    const uint32_t bodySequenceId = m_bodySequence != nullptr ? m_bodySequence->GetSequenceId() : 0;
    for (int32_t position = 0; equipment != nullptr && position < kDrawPositions; ++position)
    {
        bool mountLayer = false;
        const uint64_t itemId = equipment->GetDrawItem(position, mountLayer);
        if (itemId == 0)
            continue;
        const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
        if (item == nullptr)
            continue;
        const bool isMount = m_mount != nullptr && item == m_mount;
        std::shared_ptr<QMAnimationDefinition> recordDefinition = body;
        if (isMount)
        {
            auto rideable = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                item->GetComponent(kComponentGraphics));
            if (rideable != nullptr && m_mountSequence != nullptr)
            {
                const FrameSetLookup& lookup =
                    m_mountSequence->GetLookup(m_mountSequence->HasLookup(2) ? 2 : 1);
                const int32_t state = MovementStateOf(item);
                const uint8_t movement = state == 1 || state == 2 ? static_cast<uint8_t>(state) : 0;
                rideable->SetDirection(m_direction);
                rideable->SetAction(static_cast<int32_t>(lookup.GetAction(movement, false)));
                rideable->SetCurrentTime(m_time);
                rideable->SetSpeedVariant(m_speedVariant);
            }
            if (m_mountDefinition != nullptr)
                recordDefinition = m_mountDefinition;
        }

        uint32_t wornId = WornAnimationId(FindObjectDefinition(item->GetType()), bodyDefinition);
        if (wornId > kBodyTypeBase)
            wornId -= kBodyTypeBase;
        const uint64_t wornType = uint64_t{wornId} + kBodyTypeBase;
        const std::shared_ptr<const IQMObjectDefinition> worn =
            wornType <= 0xFFFFFFFFu ? FindObjectDefinition(static_cast<uint32_t>(wornType)) : nullptr;
        const unsigned itemSequence = static_cast<unsigned>(item->GetSequenceId());
        if (worn == nullptr)
        {
            WorldDebugPrintf("Not letting a %u(sq %u) wear a %u(sq %u)\n", ownerType, bodySequenceId,
                             item->GetType(), itemSequence);
            continue;
        }
        if (static_cast<uint32_t>(worn->GetSequenceId()) != bodySequenceId && !mountLayer)
        {
            WorldDebugPrintf("Not letting a %u(sq %u) wear a %u(sq %u) because bad appearance tags\n",
                             ownerType, bodySequenceId, item->GetType(), itemSequence);
            continue;
        }
        std::shared_ptr<QMMobFrameSet> table = LoadFrameTable(
            static_cast<int32_t>(wornId), isMount ? m_mountDefinition : recordDefinition, true);
        if (table == nullptr)
            continue;
        QMMobLayer record;
        record.animationId = static_cast<int32_t>(wornId);
        record.definition = std::move(recordDefinition);
        record.frameTable = std::move(table);
        record.hue = hidden ? kHiddenHue : static_cast<int32_t>(item->GetHue());
        record.rider = mountLayer ? false : m_mount != nullptr;
        m_layers.push_back(std::move(record));
        if (item->HasFlagBit1() && item->GetType() != m_wieldedType)
        {
            CollectAttackActions(item);
            m_wieldedType = item->GetType();
        }
    }

    m_framesDirty = true;
    m_appearanceDirty = false;
    if (HasSpriteNode())
        PlaceNodes();
    return true;
}
