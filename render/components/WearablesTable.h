// The rules that decide in which order a character's 26 equipment layers are painted, by race,
// gender, action and facing, with per-item overrides; read once at start-up from
// "Data/wearables.xml" in the package archives and only read afterwards (main thread only).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QMObjectComponentEquipment;
class TiXmlDocument;
class TiXmlElement;

// A situation; -1 in any field means ANY, which sorts before every real value.
struct WearablesKey
{
    int32_t race = -1;
    int32_t gender = -1;
    int32_t frameSet = -1;
    int32_t direction = -1;

    auto operator<=>(const WearablesKey&) const = default;
    // Each field of this (stored) key equals the situation's or is ANY.
    bool Matches(const WearablesKey& situation) const;
};

struct WearableCondition
{
    uint8_t layer = 0;
    int32_t itemType = -1;
};

struct WearableOverride
{
    WearablesKey key;
    int32_t priority = 0;
    std::vector<WearableCondition> conditions;
};

// (order, layer index); entry i of a stored draw order describes layer i.
using WearableLayerOrder = std::pair<int32_t, uint8_t>;
using WearableDrawOrder = std::vector<WearableLayerOrder>;

class WearablesTable
{
public:
    static constexpr int32_t kLayerCount = 26;
    static constexpr int32_t kAny = -1;
    static constexpr int32_t kPaperdollDirection = 9;
    // What a position of the equipment's world order holds when its layer is not painted.
    static constexpr int32_t kNoLayer = 30;
    static constexpr const char* kFileName = "Data/wearables.xml";
    static const std::array<const char*, kLayerCount> kLayerNames;

    WearablesTable();
    ~WearablesTable();
    WearablesTable(const WearablesTable&) = delete;
    WearablesTable& operator=(const WearablesTable&) = delete;

    // Created empty on first use by the start-up sequence; deleted by the shutdown state.
    static WearablesTable* GetInstance();
    // Null while no table exists.
    static WearablesTable* FindInstance();
    static void DestroyInstance();

    // Empties the maps and the document, then reads the file from the archives only. False when
    // anything in it was wrong; everything readable is still taken.
    bool Load();
    // The same over a document held in memory (the file's bytes, without a terminator).
    bool LoadFromText(const uint8_t* data, size_t size);
    void Clear();

    // The 26 (order, layer) pairs of the most specific stored order for the situation; empty
    // when none matches.
    WearableDrawOrder FindDrawOrder(const WearablesKey& key) const;
    // The pairs sorted into painting order after the worn items' overrides; empty when no draw
    // order matches. The list form takes worn item types by layer (missing entries 0).
    WearableDrawOrder ComputeLayerOrder(const QMObjectComponentEquipment& equipment,
                                        const WearablesKey& key) const;
    WearableDrawOrder ComputeLayerOrder(const std::vector<int32_t>& wornTypes, const WearablesKey& key) const;
    // Stores the owner's world and paperdoll orders into the component; orders that no draw
    // order matches are left as they were.
    void UpdateEquipmentDrawOrder(QMObjectComponentEquipment& equipment) const;
    // Layer indices in painting order, 0 for a layer that is not painted; empty when nothing
    // matches.
    std::vector<int32_t> GetPaperdollLayerOrder(int32_t race, int32_t gender,
                                                const std::vector<int32_t>& wornTypes) const;
    static int32_t GetWornItemType(const QMObjectComponentEquipment& equipment, int32_t layer);

    const std::map<WearablesKey, WearableDrawOrder>& GetDrawOrders() const { return m_drawOrders; }
    // Overrides of (layer, item type), ANY = -1; null when there are none.
    const std::vector<WearableOverride>* FindOverrides(uint8_t layer, int32_t itemType) const;

private:
    using OverrideKey = std::pair<uint8_t, int32_t>;

    bool ReadDocument();
    void ReadDrawOrder(const TiXmlElement& element, bool& ok);
    void ReadWearable(const TiXmlElement& element, bool& ok);
    WearableDrawOrder ApplyOverrides(WearableDrawOrder order, const std::array<int32_t, kLayerCount>& types,
                                     const WearablesKey& key) const;

    std::unique_ptr<TiXmlDocument> m_document;
    std::map<WearablesKey, WearableDrawOrder> m_drawOrders;
    std::map<OverrideKey, std::vector<WearableOverride>> m_overrides;
};
