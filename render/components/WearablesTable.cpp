// Reading "Data/wearables.xml" and turning its rules into painting orders of equipment layers.
#include "render/components/WearablesTable.h"

#include "core/text/XmlParse.h"
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

const std::array<const char*, WearablesTable::kLayerCount> WearablesTable::kLayerNames = {
    "drag",     "righthand", "lefthand",   "feet",       "legs",  "torso", "head",
    "hands",    "finger1",   "talisman",   "neck",       "hair",  "waist", "chest",
    "lwrist",   "face",      "facialhair", "abovechest", "ears",  "arms",  "cape",
    "backpack", "dress",     "skirt",      "feetlegs",   "riding"};

namespace
{
constexpr const char* kRaceNames[] = {"human", "elf", "gargoyle"};
constexpr const char* kGenderNames[] = {"male", "female"};
constexpr const char* kDirectionNames[] = {"north",     "northeast", "east",      "southeast",   "south",
                                           "southwest", "west",      "northwest", "nodirection", "paperdoll"};

std::unique_ptr<WearablesTable> s_wearablesTable;

// The number the leading digits (after an optional sign) form, 0 when there are none; whole
// tells whether the text was nothing but that number.
int32_t ReadWearableNumber(const char* text, bool& whole)
{
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
    {
        // Saturate rather than overflow on absurdly long numbers.
        if (value < 0x7FFFFFFF)
            value = value * 10 + (*p - '0');
        ++p;
    }
    whole = p != digits && *p == '\0';
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<int32_t>(negative ? -value : value);
}

// A named key field: absent or "any" is ANY; an unknown name is ANY and fails the load.
template <size_t N>
int32_t ReadWearableName(const TiXmlElement& element, const char* attribute, const char* const (&names)[N],
                         bool& ok)
{
    const char* value = element.Attribute(attribute);
    if (value == nullptr || std::strcmp(value, "any") == 0)
        return WearablesTable::kAny;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(value, names[i]) == 0)
            return static_cast<int32_t>(i);
    ok = false;
    return WearablesTable::kAny;
}

WearablesKey ReadWearablesKey(const TiXmlElement& element, bool& ok)
{
    WearablesKey key;
    if (const char* frameSet = element.Attribute("frameset"))
    {
        bool whole = false;
        const int32_t value = ReadWearableNumber(frameSet, whole);
        key.frameSet = whole ? value : WearablesTable::kAny;
    }
    key.direction = ReadWearableName(element, "direction", kDirectionNames, ok);
    key.race = ReadWearableName(element, "race", kRaceNames, ok);
    key.gender = ReadWearableName(element, "gender", kGenderNames, ok);
    return key;
}

// Item types of a list attribute: "any", or decimal pieces separated by commas (empty pieces
// skipped).
std::vector<int32_t> ReadWearableTypes(const char* value)
{
    std::vector<int32_t> types;
    if (std::strcmp(value, "any") == 0)
    {
        types.push_back(WearablesTable::kAny);
        return types;
    }
    std::string text(value);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
        {
            bool whole = false;
            types.push_back(ReadWearableNumber(text.substr(start, end - start).c_str(), whole));
        }
        start = end + 1;
    }
    return types;
}

void SortWearableOrder(WearableDrawOrder& order)
{
    std::stable_sort(order.begin(), order.end(),
                     [](const WearableLayerOrder& a, const WearableLayerOrder& b)
                     { return a.first < b.first; });
}
} // namespace

bool WearablesKey::Matches(const WearablesKey& situation) const
{
    const auto fits = [](int32_t stored, int32_t wanted)
    { return stored == WearablesTable::kAny || stored == wanted; };
    return fits(race, situation.race) && fits(gender, situation.gender) &&
           fits(frameSet, situation.frameSet) && fits(direction, situation.direction);
}

WearablesTable::WearablesTable() : m_document(std::make_unique<TiXmlDocument>()) {}

WearablesTable::~WearablesTable() = default;

WearablesTable* WearablesTable::GetInstance()
{
    if (!s_wearablesTable)
        s_wearablesTable = std::make_unique<WearablesTable>();
    return s_wearablesTable.get();
}

WearablesTable* WearablesTable::FindInstance()
{
    return s_wearablesTable.get();
}

void WearablesTable::DestroyInstance()
{
    s_wearablesTable.reset();
}

void WearablesTable::Clear()
{
    m_drawOrders.clear();
    m_overrides.clear();
    m_document->Clear();
}

bool WearablesTable::Load()
{
    Clear();
    std::shared_ptr<Blob> blob;
    if (!LoadFileIntoBlob(kFileName, blob) || blob == nullptr)
        return false;
    return LoadFromText(blob->GetData(), blob->GetSize());
}

bool WearablesTable::LoadFromText(const uint8_t* data, size_t size)
{
    Clear();
    // The text ends at its first 0 byte, as with the terminator appended to the file.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ParseXmlText(text, *m_document) != XmlParseStatus::kOk)
        return false;
    return ReadDocument();
}

bool WearablesTable::ReadDocument()
{
    const TiXmlElement* root = m_document->RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "wearables") != 0)
        return false;
    bool ok = true;
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (std::strcmp(child->Value(), "draworder") == 0)
            ReadDrawOrder(*child, ok);
        else if (std::strcmp(child->Value(), "wearable") == 0)
            ReadWearable(*child, ok);
        else
            ok = false;
    }
    return ok;
}

void WearablesTable::ReadDrawOrder(const TiXmlElement& element, bool& ok)
{
    const WearablesKey key = ReadWearablesKey(element, ok);
    WearableDrawOrder order(kLayerCount);
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        int32_t value = 0;
        if (const char* text = element.Attribute(kLayerNames[static_cast<size_t>(layer)]))
        {
            bool whole = false;
            value = ReadWearableNumber(text, whole);
            if (!whole)
                ok = false;
        }
        else
        {
            ok = false;
        }
        order[static_cast<size_t>(layer)] = {value, static_cast<uint8_t>(layer)};
    }
    m_drawOrders[key] = std::move(order);
}

void WearablesTable::ReadWearable(const TiXmlElement& element, bool& ok)
{
    int32_t itemLayer = -1;
    const char* list = nullptr;
    for (int32_t layer = 0; layer < kLayerCount && list == nullptr; ++layer)
    {
        const char* value = element.Attribute(kLayerNames[static_cast<size_t>(layer)]);
        if (value != nullptr && value[0] != '\0')
        {
            list = value;
            itemLayer = layer;
        }
    }
    if (list == nullptr)
        return;
    std::vector<WearableOverride> overrides;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (std::strcmp(child->Value(), "override") != 0)
        {
            ok = false;
            continue;
        }
        WearableOverride entry;
        entry.key = ReadWearablesKey(*child, ok);
        const char* priority = child->Attribute("draworderpriority");
        bool whole = false;
        entry.priority = priority != nullptr ? ReadWearableNumber(priority, whole) : 0;
        if (!whole)
            ok = false;
        for (int32_t layer = 0; layer < kLayerCount; ++layer)
        {
            const char* value = child->Attribute(kLayerNames[static_cast<size_t>(layer)]);
            if (value == nullptr || value[0] == '\0')
                continue;
            for (const int32_t type : ReadWearableTypes(value))
                entry.conditions.push_back({static_cast<uint8_t>(layer), type});
        }
        overrides.push_back(std::move(entry));
    }
    for (const int32_t type : ReadWearableTypes(list))
    {
        std::vector<WearableOverride>& target = m_overrides[{static_cast<uint8_t>(itemLayer), type}];
        target.insert(target.end(), overrides.begin(), overrides.end());
    }
}

const std::vector<WearableOverride>* WearablesTable::FindOverrides(uint8_t layer, int32_t itemType) const
{
    auto found = m_overrides.find({layer, itemType});
    return found != m_overrides.end() ? &found->second : nullptr;
}

WearableDrawOrder WearablesTable::FindDrawOrder(const WearablesKey& key) const
{
    // Descending: a stored value beats ANY in the first field where two entries differ.
    for (auto entry = m_drawOrders.rbegin(); entry != m_drawOrders.rend(); ++entry)
        if (entry->first.Matches(key))
            return entry->second;
    return {};
}

WearableDrawOrder WearablesTable::ApplyOverrides(WearableDrawOrder order,
                                                 const std::array<int32_t, kLayerCount>& types,
                                                 const WearablesKey& key) const
{
    if (order.empty())
        return order;
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        const int32_t type = types[static_cast<size_t>(layer)];
        if (type == 0)
            continue;
        const std::vector<WearableOverride>* overrides = FindOverrides(static_cast<uint8_t>(layer), type);
        if (overrides == nullptr)
            overrides = FindOverrides(static_cast<uint8_t>(layer), kAny);
        if (overrides == nullptr)
            continue;
        for (const WearableOverride& entry : *overrides)
        {
            if (!entry.key.Matches(key))
                continue;
            bool applies = entry.conditions.empty();
            for (const WearableCondition& condition : entry.conditions)
            {
                const int32_t worn = condition.layer < kLayerCount ? types[condition.layer] : 0;
                if (condition.itemType == worn || (condition.itemType == kAny && worn != 0))
                {
                    applies = true;
                    break;
                }
            }
            if (applies)
                order[static_cast<size_t>(layer)].first = entry.priority;
        }
    }
    SortWearableOrder(order);
    return order;
}

WearableDrawOrder WearablesTable::ComputeLayerOrder(const QMObjectComponentEquipment& equipment,
                                                    const WearablesKey& key) const
{
    std::array<int32_t, kLayerCount> types{};
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
        types[static_cast<size_t>(layer)] = GetWornItemType(equipment, layer);
    return ApplyOverrides(FindDrawOrder(key), types, key);
}

WearableDrawOrder WearablesTable::ComputeLayerOrder(const std::vector<int32_t>& wornTypes,
                                                    const WearablesKey& key) const
{
    std::array<int32_t, kLayerCount> types{};
    for (size_t layer = 0; layer < types.size() && layer < wornTypes.size(); ++layer)
        types[layer] = wornTypes[layer];
    return ApplyOverrides(FindDrawOrder(key), types, key);
}

int32_t WearablesTable::GetWornItemType(const QMObjectComponentEquipment& equipment, int32_t layer)
{
    const uint64_t id = equipment.GetLayerItem(layer);
    if (id == 0)
        return 0;
    const std::shared_ptr<IQMObject> item = FindWorldObject(id);
    return item != nullptr ? static_cast<int32_t>(item->GetType()) : 0;
}

void WearablesTable::UpdateEquipmentDrawOrder(QMObjectComponentEquipment& equipment) const
{
    const std::shared_ptr<IQMObject> owner = equipment.GetOwner();
    if (owner == nullptr)
        return;
    WearablesKey key;
    key.race = 0;
    key.gender = 0;
    if (const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(owner->GetType()))
    {
        if (definition->HasRace())
            key.race = static_cast<int32_t>(definition->GetRace());
        if (definition->HasGender())
            key.gender = static_cast<int32_t>(definition->GetGender());
    }
    key.direction = owner->GetDisplayDirection();
    key.frameSet = 0;
    const auto graphics =
        std::dynamic_pointer_cast<IQMObjectGraphics>(owner->GetComponent(kComponentGraphics));
    const int32_t kind = graphics != nullptr ? graphics->GetKind() : -1;
    auto* mobile = dynamic_cast<QMObjectComponentAnimationMob*>(graphics.get());
    if (kind == kGraphicsMobileAnimation && mobile != nullptr)
        key.frameSet = mobile->GetCurrentAction();

    const WearableDrawOrder world = ComputeLayerOrder(equipment, key);
    for (size_t position = 0; position < world.size(); ++position)
        equipment.SetDrawLayer(static_cast<int32_t>(position),
                               world[position].first > 0 ? world[position].second : kNoLayer);
    if ((kind == kGraphicsMobileAnimation || kind == kGraphicsCorpseAnimation) && mobile != nullptr)
        mobile->SetAppearanceDirty(true);

    const WearablesKey paperdoll{key.race, key.gender, kAny, kPaperdollDirection};
    const WearableDrawOrder order = ComputeLayerOrder(equipment, paperdoll);
    for (size_t position = 0; position < order.size(); ++position)
        equipment.SetDrawLayerCopy(static_cast<int32_t>(position),
                                   order[position].first > 0 ? order[position].second : kNoLayer);
}

std::vector<int32_t> WearablesTable::GetPaperdollLayerOrder(int32_t race, int32_t gender,
                                                            const std::vector<int32_t>& wornTypes) const
{
    const WearableDrawOrder order =
        ComputeLayerOrder(wornTypes, WearablesKey{race, gender, kAny, kPaperdollDirection});
    std::vector<int32_t> layers;
    layers.reserve(order.size());
    for (const WearableLayerOrder& entry : order)
        layers.push_back(entry.first > 0 ? entry.second : 0);
    return layers;
}
