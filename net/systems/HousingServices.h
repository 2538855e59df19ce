// What the housing system needs from the layers above it: the object definitions' placement
// properties, the client-side objects that draw the design, the house-design messages, the
// placement preview and the house's multi data. The handlers install the live implementation at
// start-up; tests install fakes. Without one the housing system builds nothing and sends nothing.
#pragma once

#include <cstdint>
#include <memory>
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

class IHousingServices
{
public:
    virtual ~IHousingServices() = default;

    // False when the graphic has no object definition.
    virtual bool GetDefinitionFlags(int32_t graphic, uint16_t& flags) = 0;
    // A client-side object of the graphic at the position; belowOthers lowers its draw-order
    // tie-break by one so it sorts under what the cell already holds. Null when none can be made.
    virtual HouseDesignObjectPtr CreateObject(int32_t graphic, int32_t x, int32_t y, int32_t z,
                                              bool belowOthers) = 0;

    // The house object's position and multi bounds; false without the object or its multi.
    virtual bool GetHouseGeometry(uint64_t houseSerial, HouseGeometry& geometry) = 0;
    // The design the multi manager holds for the house (graphic and offset from the house);
    // false without it or without the interface.
    virtual bool GetHouseDesign(uint64_t houseSerial, std::vector<HouseMultiPart>& parts) = 0;
    // The parts the house's multi component reads from its collection.
    virtual bool GetHouseComponentParts(uint64_t houseSerial, std::vector<HouseMultiPart>& parts) = 0;

    // The house-design commands, coordinates relative to the house.
    virtual void SendRemoveComponent(int32_t graphic, int32_t x, int32_t y, int32_t z) = 0;
    virtual void SendPlaceComponent(int32_t componentId, int32_t x, int32_t y) = 0;
    virtual void SendPlaceMulti(int32_t multiId, int32_t x, int32_t y) = 0;
    virtual void SendPlaceRoof(int32_t componentId, int32_t x, int32_t y, int32_t z) = 0;

    // The placement preview.
    virtual bool PreviewHasTiles() = 0;
    virtual void PreviewSetTiles(const std::vector<HousePreviewTile>& tiles) = 0;
    // 0 gives the objects their own graphics back.
    virtual void PreviewSetMarker(int32_t graphic) = 0;
    virtual void PreviewSetHidden(bool hidden) = 0;
    virtual void PreviewMoveTo(int32_t x, int32_t y, int32_t z) = 0;

    // Mini-model updates (28 the custom house counts, 29 the eyedropper).
    virtual void PublishMiniModel(int32_t type) = 0;
};

// Not owned; null removes it.
void SetHousingServices(IHousingServices* services);
IHousingServices* GetHousingServices();
