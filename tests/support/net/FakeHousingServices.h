// A housing system's surroundings for tests, benchmarks and fuzz targets: object definitions by
// graphic, objects that remember their hue, alpha and visibility, a house placed at a chosen
// position and size, and every design command and preview call recorded in order.
#pragma once

#include "game/systems/HousingServices.h"
#include "tests/support/ScopedServices.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::test
{

class FakeHouseObject final : public IHouseDesignObject
{
public:
    FakeHouseObject(int32_t graphicId, int32_t atX, int32_t atY, int32_t atZ, bool lowered)
        : graphic(graphicId), x(atX), y(atY), z(atZ), belowOthers(lowered)
    {
    }
    void SetHue(uint16_t value) override { hue = value; }
    void SetAlpha(float value) override { alpha = value; }
    void SetShown(bool value) override { shown = value; }
    const void* GetIdentity() const override { return this; }

    int32_t graphic;
    int32_t x;
    int32_t y;
    int32_t z;
    bool belowOthers;
    uint16_t hue = 0;
    float alpha = 1.0f;
    bool shown = false; // the world builds house pieces hidden until they are shown
};

// One design command as sent: its 0xD7 sub-command and its values.
struct SentHouseCommand
{
    int32_t subCommand = 0;
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    bool operator==(const SentHouseCommand&) const = default;
};

// Installed as all six of the housing system's services while it lives.
class FakeHousingServices final : public IHousingWorld,
                                  public IHousingServer,
                                  public IHousingPreview,
                                  public IHousingInterface,
                                  public IHousingLighting,
                                  public IHousingTargeting
{
public:
    FakeHousingServices() : m_installed(*this) {}
    FakeHousingServices(const FakeHousingServices&) = delete;
    FakeHousingServices& operator=(const FakeHousingServices&) = delete;

    // A house of width x depth tiles whose object stands at (centreX, centreY, centreZ), its
    // multi spanning from the centre minus half the size.
    void PlaceHouse(int32_t width, int32_t depth, int32_t centreX = 1000, int32_t centreY = 2000,
                    int32_t centreZ = 0)
    {
        geometry.centreX = centreX;
        geometry.centreY = centreY;
        geometry.centreZ = centreZ;
        geometry.minX = centreX - width / 2;
        geometry.maxX = geometry.minX + width - 1;
        geometry.minY = centreY - depth / 2;
        geometry.maxY = geometry.minY + depth - 1;
        hasHouse = true;
    }

    bool GetDefinitionFlags(int32_t graphic, uint16_t& flags) override
    {
        const auto found = definitions.find(graphic);
        if (found == definitions.end())
        {
            return false;
        }
        flags = found->second;
        return true;
    }
    HouseDesignObjectPtr CreateObject(int32_t graphic, int32_t x, int32_t y, int32_t z,
                                      bool belowOthers) override
    {
        auto object = std::make_shared<FakeHouseObject>(graphic, x, y, z, belowOthers);
        created.push_back(object);
        return object;
    }
    bool GetHouseGeometry(uint64_t /*houseSerial*/, HouseGeometry& out) override
    {
        out = geometry;
        return hasHouse;
    }
    bool GetHouseDesign(uint64_t /*houseSerial*/, std::vector<HouseMultiPart>& parts) override
    {
        parts = design;
        return hasDesign;
    }
    bool GetHouseComponentParts(uint64_t /*houseSerial*/, std::vector<HouseMultiPart>& parts) override
    {
        parts = componentParts;
        return true;
    }
    void SendRemoveComponent(int32_t graphic, int32_t x, int32_t y, int32_t z) override
    {
        sent.push_back({0x05, graphic, x, y, z});
    }
    void SendPlaceComponent(int32_t componentId, int32_t x, int32_t y) override
    {
        sent.push_back({0x06, componentId, x, y, 0});
    }
    void SendPlaceMulti(int32_t multiId, int32_t x, int32_t y) override
    {
        sent.push_back({0x0D, multiId, x, y, 0});
    }
    void SendPlaceRoof(int32_t componentId, int32_t x, int32_t y, int32_t z) override
    {
        sent.push_back({0x13, componentId, x, y, z});
    }
    bool PreviewHasTiles() override { return !previewTiles.empty(); }
    void PreviewSetTiles(const std::vector<HousePreviewTile>& tiles) override { previewTiles = tiles; }
    void PreviewSetMarker(int32_t graphic) override { previewMarker = graphic; }
    void PreviewSetHidden(bool hidden) override { previewHidden = hidden; }
    void PreviewMoveTo(int32_t x, int32_t y, int32_t z) override
    {
        previewX = x;
        previewY = y;
        previewZ = z;
    }
    void PublishMiniModel(int32_t type) override { published.push_back(type); }
    bool ReadCatalogue(std::vector<HouseCatalogueCategory>& categories) override
    {
        categories = catalogue;
        return !catalogue.empty();
    }
    bool ReadMultiParts(int32_t multiId, std::vector<HouseMultiPart>& parts) override
    {
        const auto found = multiParts.find(multiId);
        if (found == multiParts.end())
        {
            return false;
        }
        parts = found->second;
        return true;
    }
    void SendDesignCommand(int32_t subCommand) override { sent.push_back({subCommand, 0, 0, 0, 0}); }
    void SendFloorView(int32_t floorIndex) override { sent.push_back({0x12, floorIndex, 0, 0, 0}); }
    void SendHousingCommand(uint32_t userId, uint32_t houseId, uint32_t command, uint32_t value) override
    {
        housingCommands.push_back({userId, houseId, command, value});
    }
    void RebuildHouse(uint64_t houseSerial) override { rebuilt.push_back(houseSerial); }
    bool GetPlayerZ(int32_t& z) override
    {
        z = playerZ;
        return hasPlayer;
    }
    void OpenCustomizeWindow() override { windowOpen = true; }
    void CloseCustomizeWindow() override { windowOpen = false; }
    void PreviewClear() override
    {
        previewTiles.clear();
        ++previewClears;
    }
    void GetLighting(float& level, float& nightSight) override
    {
        level = lightLevel;
        nightSight = nightSightAmount;
    }
    void SetLighting(float level, float nightSight) override
    {
        lightLevel = level;
        nightSightAmount = nightSight;
    }
    int32_t GetCursorKind() override { return cursorKind; }
    void SetCursorKind(int32_t kind) override
    {
        cursorKind = kind;
        ++cursorChanges;
    }
    void CancelTargetCursor() override
    {
        cursorKind = 0;
        ++targetCancels;
    }
    void ClearCurrentTarget() override { ++targetClears; }
    uint32_t GetEntitlementMask() override { return entitlementMask; }

    // The live object drawn at a world position with the graphic, or null.
    std::shared_ptr<FakeHouseObject> FindLive(int32_t graphic, int32_t x, int32_t y, int32_t z) const
    {
        for (const auto& weak : created)
        {
            if (auto object = weak.lock())
            {
                if (object->graphic == graphic && object->x == x && object->y == y && object->z == z)
                {
                    return object;
                }
            }
        }
        return nullptr;
    }
    size_t CountLive() const
    {
        size_t count = 0;
        for (const auto& weak : created)
        {
            count += weak.expired() ? 0 : 1;
        }
        return count;
    }

    std::map<int32_t, uint16_t> definitions;
    HouseGeometry geometry;
    bool hasHouse = false;
    std::vector<HouseMultiPart> design;
    bool hasDesign = true;
    std::vector<HouseMultiPart> componentParts;
    std::vector<std::weak_ptr<FakeHouseObject>> created;
    std::vector<SentHouseCommand> sent;
    std::vector<HousePreviewTile> previewTiles;
    int32_t previewMarker = -1;
    bool previewHidden = false;
    int32_t previewX = 0;
    int32_t previewY = 0;
    int32_t previewZ = 0;
    std::vector<int32_t> published;
    std::vector<HouseCatalogueCategory> catalogue;
    std::map<int32_t, std::vector<HouseMultiPart>> multiParts;
    std::vector<std::array<uint32_t, 4>> housingCommands;
    std::vector<uint64_t> rebuilt;
    int32_t playerZ = 0;
    bool hasPlayer = false;
    bool windowOpen = false;
    int previewClears = 0;
    float lightLevel = 0.4f;
    float nightSightAmount = 0.0f;
    int32_t cursorKind = 0;
    int cursorChanges = 0;
    int targetCancels = 0;
    int targetClears = 0;
    uint32_t entitlementMask = 0;

private:
    // Last, so that it uninstalls before the fake's records go.
    ScopedServices<IHousingWorld, IHousingServer, IHousingPreview, IHousingInterface, IHousingLighting,
                   IHousingTargeting>
        m_installed;
};

} // namespace qm::test
