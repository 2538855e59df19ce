// What the housing system needs from the layers above it, one interface per owner: the world model
// and its data (object definitions, client-side objects, the house's multi, the catalogue), the
// game server (the house-design messages), the placement preview, the game interface, the world
// viewer's lighting and targeting. Each is installed on its own (ServiceSlot): the handlers
// install the first three at start-up and the shell the game interface's and the lighting
// (app/shell/AppHousing), tests install fakes. Until then each answers as absent, so the housing
// system builds nothing and sends nothing.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The object definition's placement properties, one bit per option query in this order.
enum HouseDefinitionFlag : uint16_t
{
    kHouseCorner = 1u << 0,
    kHouseWestEdge = 1u << 1,
    kHouseNorthEdge = 1u << 2,
    kHouseBlocking = 1u << 3,
    kHouseCarrying = 1u << 4,
    kHouseWestA = 1u << 5,
    kHouseWestB = 1u << 6,
    kHouseEastA = 1u << 7,
    kHouseEastB = 1u << 8,
    kHouseSouthA = 1u << 9,
    kHouseSouthB = 1u << 10,
    kHouseNorthA = 1u << 11,
    kHouseNorthB = 1u << 12,
};
constexpr uint32_t kHouseDefinitionFlagCount = 13;

// A client-side world object that draws one piece of the design; releasing the last reference
// removes it from the world.
class IHouseDesignObject
{
public:
    virtual ~IHouseDesignObject() = default;
    virtual void SetHue(uint16_t hue) = 0;
    virtual void SetAlpha(float alpha) = 0;
    virtual void SetShown(bool shown) = 0;
    // The world object it wraps, as the world pick reports it.
    virtual const void* GetIdentity() const = 0;
};
using HouseDesignObjectPtr = std::shared_ptr<IHouseDesignObject>;

// One part of a multi: its graphic and its offset from the multi's origin.
struct HouseMultiPart
{
    int32_t graphic = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool hidden = false;
};

// One object under the cursor, nearest first as the world pick lists them.
struct HousePickCandidate
{
    const void* identity = nullptr;
    // Client-side objects (id all ones) are the design's own.
    bool clientSide = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t graphic = 0;
};

struct HousePreviewTile
{
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
    int32_t graphic = 0;
    float alpha = 1.0f;
};

// Where the house stands: its object's position and its multi's bounds in world cells.
struct HouseGeometry
{
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t centreZ = 0;
    int32_t minX = 0;
    int32_t maxX = -1;
    int32_t minY = 0;
    int32_t maxY = -1;
};

// One category of the custom-housing pieces: its groups' Solid, Window and Multi lists, each
// of (index, component or multi id) pairs.
struct HouseCatalogueGroup
{
    int32_t group = 0;
    std::vector<std::pair<int32_t, int32_t>> solid;
    std::vector<std::pair<int32_t, int32_t>> window;
    std::vector<std::pair<int32_t, int32_t>> multi;
};
struct HouseCatalogueCategory
{
    int32_t kind = 0;
    int32_t category = 0;
    uint32_t requiredBits = 0;
    uint32_t tooltip = 0;
    std::vector<HouseCatalogueGroup> groups;
};

// The world model and its data: the object definitions' placement properties, the client-side
// objects that draw the design, the house's place, design and multi parts, the custom-housing
// catalogue, a multi collection's parts, the house rebuilt from the server's design and the
// player's height.
class IHousingWorld
{
public:
    virtual ~IHousingWorld() = default;
    // False when the graphic has no object definition.
    virtual bool GetDefinitionFlags(int32_t /*graphic*/, uint16_t& /*flags*/) { return false; }
    // A client-side object of the graphic at the position; belowOthers lowers its draw-order
    // tie-break by one so it sorts under what the cell already holds. Null when none can be made.
    virtual HouseDesignObjectPtr CreateObject(int32_t /*graphic*/, int32_t /*x*/, int32_t /*y*/,
                                              int32_t /*z*/, bool /*belowOthers*/)
    {
        return nullptr;
    }
    // The house object's position and multi bounds; false without the object or its multi.
    virtual bool GetHouseGeometry(uint64_t /*houseSerial*/, HouseGeometry& /*geometry*/) { return false; }
    // The design the multi manager holds for the house (graphic and offset from the house);
    // false without it or without the interface.
    virtual bool GetHouseDesign(uint64_t /*houseSerial*/, std::vector<HouseMultiPart>& /*parts*/)
    {
        return false;
    }
    // The parts the house's multi component reads from its collection.
    virtual bool GetHouseComponentParts(uint64_t /*houseSerial*/, std::vector<HouseMultiPart>& /*parts*/)
    {
        return false;
    }
    // The catalogue: the custom-housing pieces and a multi collection's parts in their order.
    virtual bool ReadCatalogue(std::vector<HouseCatalogueCategory>& /*categories*/) { return false; }
    virtual bool ReadMultiParts(int32_t /*multiId*/, std::vector<HouseMultiPart>& /*parts*/) { return false; }
    // The multi manager rebuilds the house from the server's design.
    virtual void RebuildHouse(uint64_t /*houseSerial*/) {}
    // The player's height; false without a player.
    virtual bool GetPlayerZ(int32_t& /*z*/) { return false; }
};

// The game server: the house-design messages and the account features it enabled.
class IHousingServer
{
public:
    virtual ~IHousingServer() = default;
    // The house-design commands, coordinates relative to the house.
    virtual void SendRemoveComponent(int32_t /*graphic*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void SendPlaceComponent(int32_t /*componentId*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void SendPlaceMulti(int32_t /*multiId*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void SendPlaceRoof(int32_t /*componentId*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    // The house-design commands without values (0x02, 0x03, 0x04, 0x0C, 0x0E, 0x10, 0x1A).
    virtual void SendDesignCommand(int32_t /*subCommand*/) {}
    // The floor in view, index 0 to 3.
    virtual void SendFloorView(int32_t /*floorIndex*/) {}
    // The housing command (0xBF sub-command 0x2F).
    virtual void SendHousingCommand(uint32_t /*userId*/, uint32_t /*houseId*/, uint32_t /*command*/,
                                    uint32_t /*value*/)
    {
    }
    virtual uint32_t GetEntitlementMask() { return 0; }
};

// The placement preview.
class IHousingPreview
{
public:
    virtual ~IHousingPreview() = default;
    virtual bool PreviewHasTiles() { return false; }
    virtual void PreviewSetTiles(const std::vector<HousePreviewTile>& /*tiles*/) {}
    // 0 gives the objects their own graphics back.
    virtual void PreviewSetMarker(int32_t /*graphic*/) {}
    virtual void PreviewSetHidden(bool /*hidden*/) {}
    virtual void PreviewMoveTo(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void PreviewClear() {}
};

// The game interface: the mini-model updates and the customisation window.
class IHousingInterface
{
public:
    virtual ~IHousingInterface() = default;
    // 28 the custom house counts, 29 the eyedropper.
    virtual void PublishMiniModel(int32_t /*type*/) {}
    virtual void OpenCustomizeWindow() {}
    virtual void CloseCustomizeWindow() {}
};

// The world viewer's lighting post-process: its light level and night-sight amount.
class IHousingLighting
{
public:
    virtual ~IHousingLighting() = default;
    virtual void GetLighting(float& level, float& nightSight)
    {
        level = 1.0f;
        nightSight = 0.0f;
    }
    virtual void SetLighting(float /*level*/, float /*nightSight*/) {}
};

// Targeting: the cursor kind (0 the pointer, 4 the target cursor) and the current target.
class IHousingTargeting
{
public:
    virtual ~IHousingTargeting() = default;
    virtual int32_t GetCursorKind() { return 0; }
    virtual void SetCursorKind(int32_t /*kind*/) {}
    virtual void CancelTargetCursor() {}
    virtual void ClearCurrentTarget() {}
};
