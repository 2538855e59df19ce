// The item-properties cache: the server's property lists (0xD6) of items and mobiles, kept
// formatted in the client's language in a bounded recently-used cache keyed by serial; the
// requests for lists that are missing or out of date (0xDC, container contents, gumps), sent once
// per frame in batches; and the hover over a UI slot or a world object, which highlights the
// object and publishes the ItemProperties mini-model after a short delay. Main thread only.
#pragma once

#include "game_ui/minimodels/MiniModelServices.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class IQMObject;
class IQMObjectGraphics;
class QMNetMessageReceive;

namespace qm_items
{
using qm_minimodels::ItemPropertyLine;

// The cached list of one serial. The links put it on the manager's recently-used list.
struct ItemPropertyEntry
{
    ItemPropertyEntry* previous = nullptr;
    ItemPropertyEntry* next = nullptr;
    std::vector<ItemPropertyLine> lines;
    uint32_t revision = 0;
    uint32_t serial = 0;
};

// One record of a received property list: a string id and its argument text, whose units keep
// the network byte order of the message.
struct PropertyRecord
{
    uint32_t id = 0;
    std::u16string args;
};

struct PropertyListRecord
{
    uint32_t serial = 0;
    uint32_t revision = 0;
    std::vector<PropertyRecord> records;
};

// Reads a property list (0xD6) from a message positioned after its 3-byte header. Fields that
// the message is too short for keep their initial values; the records end where fewer than four
// bytes remain or a read fails.
PropertyListRecord ParsePropertyList(QMNetMessageReceive& message);

// What the mouse hovers (WindowData.ItemProperties.TYPE_*).
enum HoverType : int32_t
{
    kHoverNone = 0,
    kHoverItem = 1,
    kHoverAction = 2,
    kHoverWStringData = 3,
};

// Highlight tints by notoriety (red, green, blue, alpha); a notoriety outside the table takes
// entry 0.
const float (&GetNotorietyHighlightColor(int32_t notoriety))[4];

class QMItemPropertiesManager final : public qm_minimodels::IMiniModelItemProperties
{
public:
    static constexpr size_t kMaxEntries = 5000;
    static constexpr size_t kEvictCount = 500;
    static constexpr size_t kMaxSerialsPerRequest = 1249;
    static constexpr uint32_t kHoverDelayMs = 250;

    // Milliseconds of a clock that may wrap.
    using Clock = std::function<uint32_t()>;
    // The first object of the world's pick under the cursor; null when nothing is hit.
    using PickSource = std::function<std::shared_ptr<IQMObject>()>;

    QMItemPropertiesManager();
    ~QMItemPropertiesManager() override;
    QMItemPropertiesManager(const QMItemPropertiesManager&) = delete;
    QMItemPropertiesManager& operator=(const QMItemPropertiesManager&) = delete;

    // Resets the hover state, writes the script variables and binds 0xDC and 0xD6 on the game
    // connection. The cache is kept.
    void RegisterHandlers();
    void OnPropertyRevision(std::shared_ptr<QMNetMessageReceive> message);
    void OnPropertyList(std::shared_ptr<QMNetMessageReceive> message);
    void StoreProperties(uint32_t serial, uint32_t revision, const std::vector<PropertyRecord>& records);

    void RequestProperties(uint32_t serial) { m_pending.insert(serial); }
    // Sends the pending serials in ascending order, at most kMaxSerialsPerRequest a message.
    void SendPendingRequests();
    // Highlights the hovered object and publishes it once the delay has passed.
    void UpdatePendingHover();
    // Takes the hover from the UI's variables or the world's pick.
    void UpdateHover();
    void ClearHover();
    // A freeform container view's hover: the id becomes the hover id; the highlight is cleared
    // when the id is 0 or changed, and recomputed for a new id.
    void SetHoverId(uint64_t id);
    // Formats every cached line again (language or English-names change).
    void ReformatAll();

    // The entry (then the most recently used); null when absent.
    const ItemPropertyEntry* Find(uint32_t serial);
    // The first line's text; empty for a null entry or one without lines.
    static std::u16string GetName(const ItemPropertyEntry* entry);
    // One line formatted for the entry as it stands.
    ItemPropertyLine FormatLine(const ItemPropertyEntry& entry, uint32_t id,
                                const std::u16string& args) const;

    // The mini-models' view of the cache.
    bool FindName(uint64_t objectId, std::u16string& name) override;
    const std::vector<ItemPropertyLine>* FindLines(uint32_t serial) override;
    uint32_t GetHoverSerial() override { return static_cast<uint32_t>(m_hoverId); }

    uint64_t GetHoverId() const { return m_hoverId; }
    int32_t GetHoverType() const { return m_hoverType; }
    bool IsHoverPending() const { return m_hoverPending; }
    bool HasHighlight() const { return m_highlighted != nullptr; }
    size_t GetEntryCount() const { return m_cache.size(); }
    const std::set<uint32_t>& GetPendingRequests() const { return m_pending; }
    // Serials from the least to the most recently used.
    std::vector<uint32_t> GetRecentlyUsedOrder() const;

    // Null restores the high-resolution clock or the world viewer's pick.
    void SetClock(Clock clock);
    void SetPickSource(PickSource pick);

private:
    struct CurrentHover
    {
        bool found = false;
        uint64_t id = 0;
        int32_t type = kHoverNone;
    };

    void Unlink(ItemPropertyEntry& entry);
    void LinkAtBack(ItemPropertyEntry& entry);
    void Erase(ItemPropertyEntry& entry);
    void EvictEntries();
    void AddLine(ItemPropertyEntry& entry, const PropertyRecord& record);
    CurrentHover GetCurrentHover();
    void UpdateHoverHighlight();
    // kind 0 clears, 1 tints by notoriety, 2 with the item colour.
    void SetHighlight(int kind);
    void WriteHoverVariables();
    uint32_t Now() const;

    std::set<uint32_t> m_pending;
    std::vector<uint32_t> m_requestBuffer;
    bool m_hoverPending = false;
    uint64_t m_hoverId = 0;
    int32_t m_hoverType = kHoverNone;
    uint32_t m_hoverStart = 0;
    std::shared_ptr<IQMObjectGraphics> m_highlighted;
    float m_itemHighlightColor[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    std::unordered_map<uint32_t, ItemPropertyEntry> m_cache;
    // Anchor of the circular recently-used list: least recently used after it.
    ItemPropertyEntry m_recent;
    Clock m_clock;
    PickSource m_pick;
};

// The one manager: create-if-absent (installed as the mini-models' cache), getter (null when
// absent), destroy.
QMItemPropertiesManager* CreateItemPropertiesManager();
QMItemPropertiesManager* GetItemPropertiesManager();
void DestroyItemPropertiesManager();

// The interface's per-frame hover update and the object manager's per-frame upkeep; nothing
// without a manager.
void UpdateItemPropertiesHover();
void UpdateItemPropertiesFrame();
} // namespace qm_items
