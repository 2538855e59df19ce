// The house customisation system: while an owner redesigns a house, the house's multi is hidden
// and an editable copy, a grid of 31 x 31 tiles four floors high, is drawn in its place. The
// owner picks catalogue pieces and places, removes and copies them with the mouse; every change
// is validated (unsupported pieces turn hue 43) and sent to the server. One object lives while
// the client is in play. Main thread only; the housing lock guards every entry point.
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "game/systems/HousingServices.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class LuaScriptHost;

constexpr int32_t kHouseGridSize = 31;
constexpr int32_t kHouseFloorCount = 4;
constexpr int32_t kHouseFloorHeight = 20;
// A floor's base lies this far above the house object.
constexpr int32_t kHouseFloorBase = 7;
// The hue of a piece that nothing supports.
constexpr uint16_t kHouseInvalidHue = 43;
// The preview markers: removing, copying and a placement that would fail.
constexpr int32_t kHouseRemoveMarker = 1168;
constexpr int32_t kHouseCopyMarker = 398;
constexpr int32_t kHouseRefusedMarker = 38;
// Multis of the catalogue have at most this many parts.
constexpr size_t kHouseMultiPartLimit = 10;

// The slot order within a tile: floors and walls, roofs, then the third class.
enum HouseSlot : int32_t
{
    kHouseSlotFloor = 0,
    kHouseSlotRoof = 1,
    kHouseSlotThird = 2,
    kHouseSlotCount = 3,
};

enum HouseAlphaState : uint8_t
{
    kHouseAlphaOpaque = 0,
    kHouseAlphaTransparent = 1,
    kHouseAlphaHidden = 2,
};

struct HouseComponentSlot
{
    int32_t id = -1;
    int32_t kind = 0;
    int32_t subtype = 0;
    int32_t z = 0;
    HouseDesignObjectPtr object;
    uint8_t visible = 1;
    uint8_t alphaState = kHouseAlphaHidden;

    bool IsEmpty() const { return kind == 0; }
};

struct HouseTile
{
    std::array<HouseComponentSlot, kHouseSlotCount> slots;
    uint8_t fromBelow = 0;
    uint8_t adjacent = 0;
    uint8_t roofSupport = 0;
    uint8_t floorMark = 0;
    uint8_t thirdMark = 0;
    uint8_t roofMark = 0;
    uint8_t settled = 0;
    int32_t multiId = -1;
    int32_t multiBaseX = -1;
    int32_t multiBaseY = -1;
    std::vector<HouseDesignObjectPtr> multiObjects;
};

struct HouseSelection
{
    int32_t id = 0;
    int32_t kind = 0;
    int32_t subtype = 0;
    bool isMulti = false;
};

struct HouseTileTableEntry
{
    int32_t kind = 0;
    int32_t subtype = 0;
};

// A multi of the catalogue: its kept parts (at most ten) in the collection's order.
using HouseMultiParts = std::vector<HouseMultiPart>;

// The slot of a kind's class: kinds 1, 4, 6 and 8 the floor slot, 2 the roof, 3, 5 and 7 the third.
int32_t HouseSlotOfKind(int32_t kind);
// The visibility class of a kind: 0 for kinds 1, 4, 6, 8; 1 for 3, 5, 7; 2 for roofs; -1 otherwise.
int32_t HouseClassOfKind(int32_t kind);

// A category of the catalogue as the scripts see it.
struct HouseCatalogueEntry
{
    uint32_t tooltip = 0;
    bool entitlement = false;
    uint32_t entitlementTid = 0;
    std::map<int32_t, HouseCatalogueGroup> groups;
};

// The last house information the server sent (0xBF sub-command 0x2F).
struct HouseInfo
{
    uint32_t userId = 0;
    uint32_t houseId = 0;
    uint16_t command = 0;
    uint32_t value = 0;
};

class HousingSystem;

namespace qm_housing_system
{
// "HOUSING_ACTION_HOUSEINFO_CHANGE": the script's house-info values go to the server as the
// housing command.
constexpr uint32_t kHouseInfoChangeEvent = 0x1002D;

class HousingSystemEventProcessor final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override;
};
} // namespace qm_housing_system

// The play state's housing system; null outside play.
HousingSystem* GetHousingSystem();
void SetHousingSystem(HousingSystem* system);

class HousingSystem
{
public:
    HousingSystem();
    ~HousingSystem();
    HousingSystem(const HousingSystem&) = delete;
    HousingSystem& operator=(const HousingSystem&) = delete;

    // The housing lock: recursive because the locked entry points call each other.
    std::recursive_mutex& GetLock() { return m_lock; }

    // Lifecycle ----------------------------------------------------------------------------------
    // Builds the catalogue and registers the script functions on the host (may be null).
    void Initialize(LuaScriptHost* host);
    void Shutdown();
    // The server's multi-template edit: actions 1 to 3 edit a tile, 4 begins and 5 ends the
    // customisation. A failed action has the house rebuilt from the server's design.
    bool HandleTemplateEdit(uint64_t houseSerial, int32_t action, int32_t componentId, int32_t x, int32_t y,
                            int32_t z);
    // Begins (false when already customising or the house cannot be edited) or ends customising.
    bool SetCustomizing(bool customizing, uint64_t houseSerial = 0);
    // Once a frame: the view follows the player's floor, and a changed design is published.
    void UpdateVisibleFloor();
    // The housing command 0 to 6 as the script asks for it; false when refused. A rapid series
    // turns into a request to stop customising.
    bool SendHousingSystemMsg(int32_t command);
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    const HouseInfo& GetHouseInfo() const { return m_houseInfo; }
    // Keeps the server's house information and shows it in the "ReturnWindowData" values.
    void SetHouseInfo(const HouseInfo& info);
    // Sends the housing command with the four "ReturnWindowData.HousingSystem" values.
    void SendHouseInfoFromScript();
    // What the application's event processor calls on 0x1002D.
    BaseProcessorObj* GetEventProcessor() { return &m_eventProcessor; }
    // Mode 1 to 4 show the target cursor.
    void SetHousingMode(int32_t mode);
    // For the script function of that name: level 1..3, floor 1..4, kind 1..8.
    bool SetFloorVisibilityLevel(int32_t floor, int32_t level, int32_t kind);
    const std::map<int32_t, std::map<int32_t, HouseCatalogueEntry>>& GetCatalogue() const
    {
        return m_catalogue;
    }

    // Catalogue tables ---------------------------------------------------------------------------
    void SetTileTableEntry(int32_t componentId, int32_t kind, int32_t subtype);
    // Keeps at most the first ten parts that are not hidden.
    void SetMultiTableEntry(int32_t multiId, const std::vector<HouseMultiPart>& parts);
    bool FindTileTableEntry(int32_t componentId, HouseTileTableEntry& entry) const;
    const HouseMultiParts* FindMultiTableEntry(int32_t multiId) const;

    // Geometry -----------------------------------------------------------------------------------
    // Stores the house, reads its geometry and sets the number of stories; false when the house
    // or its multi is missing or its footprint lies outside 1..31 tiles either way.
    bool SetHouse(uint64_t houseSerial);
    void SetCustomizingFlag(bool customizing) { m_customizing = customizing; }
    bool IsCustomizing() const { return m_customizing; }
    uint64_t GetHouseSerial() const { return m_houseSerial; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetDepth() const { return m_depth; }
    int32_t GetNumberOfStories() const { return m_numberOfStories; }
    int32_t GetCurrentFloor() const { return m_currentFloor; }
    int32_t GetAnchorX() const { return m_anchorX; }
    int32_t GetAnchorY() const { return m_anchorY; }
    int32_t GetAnchorZ() const { return m_anchorZ; }

    // The design grid ----------------------------------------------------------------------------
    // Fills the grid from the house's current design; false (after the script error) when a part
    // is unknown or lies where the grid cannot hold it.
    bool LoadHouseFromMultiData();
    void ClearDesign();
    void RefreshVisibility(int32_t floor);
    bool SelectTile(int32_t kind, int32_t id, int32_t subtype);
    bool SelectMulti(int32_t multiId);
    bool CanPlaceSelection(int32_t x, int32_t y, int32_t z);
    void ValidateDesign();
    void ApplyMarks();
    void Recount();
    void GetLimits(int32_t& maxComponents, int32_t& maxFixtures) const;
    // True while a piece the validation did not mark is in the design (the commit is refused).
    bool HasUnsupportedComponent() const;

    // Editing at a picked object -----------------------------------------------------------------
    bool PlaceSelection(int32_t x, int32_t y, int32_t z);
    bool RemoveAt(const HousePickCandidate& picked);
    bool CopyAt(const HousePickCandidate& picked);
    // The first candidate that is a piece of the design on the current floor (or the front row);
    // ownObject asks for the floor slot's own object.
    bool Pick(const std::vector<HousePickCandidate>& candidates, bool ownObject, HousePickCandidate& picked);

    // Mouse entry points, given the world pick under the cursor ----------------------------------
    bool OnButtonDown(const std::vector<HousePickCandidate>& candidates);
    bool OnButtonUp(const std::vector<HousePickCandidate>& candidates);
    void OnMouseMove(const std::vector<HousePickCandidate>& candidates);

    // Server edits of the grid (template edit actions 1 to 3), coordinates relative to the house;
    // false when the action fails.
    bool ApplyTemplateEdit(int32_t action, int32_t componentId, int32_t x, int32_t y, int32_t z);

    // State the script functions set -------------------------------------------------------------
    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }
    void SetTargeting(bool targeting) { m_targeting = targeting; }
    bool IsTargeting() const { return m_targeting; }
    void SetRoofZOffset(int32_t offset) { m_roofZOffset = offset; }
    int32_t GetRoofZOffset() const { return m_roofZOffset; }
    // level 0 opaque, 1 transparent, 2 hidden; class as HouseClassOfKind.
    void SetFloorVisibility(int32_t floor, int32_t visibilityClass, int32_t level);
    int32_t GetFloorVisibility(int32_t floor, int32_t visibilityClass) const;
    void SetScriptHost(LuaScriptHost* host) { m_host = host; }

    // Reading the design -------------------------------------------------------------------------
    const HouseTile& GetTile(int32_t dx, int32_t dy, int32_t floor) const;
    const HouseComponentSlot& GetFrontRowSlot(int32_t dx) const { return m_frontRow[dx]; }
    size_t GetOutsideObjectCount() const { return m_outside.size(); }
    const HouseSelection& GetSelection() const { return m_selection; }
    int32_t GetComponentCount() const { return m_componentCount; }
    int32_t GetFixtureCount() const { return m_fixtureCount; }
    bool TakeDesignChanged();
    bool IsButtonHeld() const { return m_buttonHeld; }

private:
    struct PickedSlot
    {
        HouseTile* tile = nullptr;
        HouseComponentSlot* slot = nullptr;
        int32_t dx = 0;
        int32_t dy = 0;
        bool frontRow = false;
    };

    static size_t TileIndex(int32_t dx, int32_t dy, int32_t floor)
    {
        return static_cast<size_t>((floor * kHouseGridSize + dx) * kHouseGridSize + dy);
    }
    HouseTile& TileAt(int32_t dx, int32_t dy, int32_t floor) { return m_tiles[TileIndex(dx, dy, floor)]; }
    bool InFootprint(int32_t dx, int32_t dy) const
    {
        return dx >= 0 && dx < m_width && dy >= 0 && dy < m_depth;
    }
    int32_t FloorOfZ(int32_t z) const;
    uint16_t DefinitionFlags(int32_t graphic, bool& found);

    void ResetSlot(HouseComponentSlot& slot);
    void ResetTile(HouseTile& tile);
    void ResetGrid();
    HouseDesignObjectPtr CreateComponentObject(int32_t graphic, int32_t dx, int32_t dy, int32_t floor,
                                               int32_t extraHeight);
    void FillSlot(HouseComponentSlot& slot, int32_t id, int32_t kind, int32_t subtype, int32_t z,
                  HouseDesignObjectPtr object);
    void ApplyAlpha(HouseComponentSlot& slot);
    void SetSlotState(HouseComponentSlot& slot, uint8_t state);
    void AddOutsideObject(HouseDesignObjectPtr object, int32_t x, int32_t y, int32_t z);
    bool PlaceMulti(int32_t multiId, int32_t dx, int32_t dy, int32_t floor);
    void AfterChange();

    void ValidateFloor(int32_t floor);
    void SupportFromBelow(int32_t floor);
    void SpreadSupport(int32_t floor);
    bool WallWalk(int32_t dx, int32_t dy, int32_t floor, int32_t stepX, int32_t stepY);
    bool RoofWalk(int32_t dx, int32_t dy, int32_t floor, int32_t stepX, int32_t stepY);
    void MarkThirdSlots(int32_t floor);
    bool IsTileBlocked(int32_t dx, int32_t dy, int32_t floor) const;
    bool PassesEdgeTests(uint16_t flags, int32_t dx, int32_t dy) const;

    bool PlacementCheck(int32_t componentId, int32_t kind, int32_t x, int32_t y);
    bool FindPickedSlot(const HousePickCandidate& picked, PickedSlot& found);
    void ApplyModeAt(const HousePickCandidate& picked);
    void UpdateTarget(int32_t x, int32_t y, int32_t z, const HousePickCandidate* picked);

    void BuildCatalogue();
    void BindVariables();
    void UnbindVariables();
    void PublishCatalogueTree();
    void PublishNumberOfStories();
    void BeginCustomizing(uint64_t houseSerial);
    void EndCustomizing();

    std::recursive_mutex m_lock;
    LuaScriptHost* m_host = nullptr;
    HouseInfo m_houseInfo;
    qm_housing_system::HousingSystemEventProcessor m_eventProcessor;
    bool m_variablesBound = false;
    std::function<int64_t()> m_clock;
    int64_t m_lastCommandTime = 0;
    bool m_commandSent = false;
    int32_t m_commandBurst = 0;
    float m_savedLightLevel = 1.0f;
    float m_savedNightSight = 0.0f;
    // kind -> category -> entry.
    std::map<int32_t, std::map<int32_t, HouseCatalogueEntry>> m_catalogue;

    std::map<int32_t, HouseTileTableEntry> m_tileTable;
    std::map<int32_t, HouseMultiParts> m_multiTable;
    // Definition flags by graphic, 0x8000 set when the graphic has a definition.
    std::map<int32_t, uint16_t> m_definitionCache;

    // Read without the lock by the multis' visibility checks.
    std::atomic<bool> m_customizing{false};
    std::atomic<uint64_t> m_houseSerial{0};
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
    int32_t m_anchorZ = 0;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_centreZ = 0;
    int32_t m_width = 0;
    int32_t m_depth = 0;
    int32_t m_numberOfStories = 4;
    int32_t m_currentFloor = 0;
    std::array<std::array<int32_t, 3>, kHouseFloorCount> m_floorVisibility{};

    std::vector<HouseTile> m_tiles;
    std::array<HouseComponentSlot, kHouseGridSize> m_frontRow;
    struct OutsideObject
    {
        HouseDesignObjectPtr object;
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
    };
    std::vector<OutsideObject> m_outside;

    HouseSelection m_selection;
    int32_t m_mode = 0;
    int32_t m_roofZOffset = 1;
    int32_t m_componentCount = 0;
    int32_t m_fixtureCount = 0;
    bool m_targeting = false;
    bool m_buttonHeld = false;
    bool m_designChanged = false;
    std::array<int32_t, 3> m_lastTargetPosition{};
};
