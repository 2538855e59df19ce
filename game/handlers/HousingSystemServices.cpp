// The housing system's services over the world objects, the multi manager, the placement
// preview and the house-design messages.
#include "game/handlers/HousingSystemServices.h"

#include "files/assets/AssetManager.h"
#include "files/assets/QMResourceRequest.h"
#include "game/handlers/HouseCustomizationMessages.h"
#include "game/handlers/MultiPreview.h"
#include "game/systems/Entitlements.h"
#include "game/systems/HousingServices.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMCustomHousingPieces.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentMulti.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

namespace
{
// A multi's parts the housing grid keeps (those without tags), in the multi's order.
void ListParts(const QMMultiCollection& collection, std::vector<HouseMultiPart>& parts)
{
    parts.clear();
    for (uint32_t index = 0; index < collection.GetComponentCount(); ++index)
    {
        QMMultiComponentInfo part;
        if (collection.GetComponentWithoutTags(index, part))
        {
            parts.push_back(HouseMultiPart{part.itemId, part.x, part.y, part.z, part.secondFlag});
        }
    }
}

constexpr uint32_t kClientIdHalf = 0xFFFFFFFFu;
constexpr int32_t kMultiComponentType = 11;
constexpr int32_t kDefaultStackIndex = 10;

std::shared_ptr<IQMObjectGraphics> GraphicsOf(const QMObjectPtr& object)
{
    return std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics));
}

// A design piece's world object; it leaves the world with its last reference.
class WorldHouseObject final : public IHouseDesignObject
{
public:
    explicit WorldHouseObject(QMObjectPtr object) : m_object(std::move(object)) {}
    ~WorldHouseObject() override { m_object->Destroy(); }
    WorldHouseObject(const WorldHouseObject&) = delete;
    WorldHouseObject& operator=(const WorldHouseObject&) = delete;

    void SetHue(uint16_t hue) override { m_object->SetHue(hue); }
    void SetAlpha(float alpha) override
    {
        if (const auto graphics = GraphicsOf(m_object))
        {
            graphics->SetAlpha(alpha);
        }
    }
    // A shown piece is also put into the pick scene, where the housing pick finds it under the
    // mouse; hiding takes it out of both.
    void SetShown(bool shown) override
    {
        const auto graphics = GraphicsOf(m_object);
        if (graphics == nullptr || graphics->IsVisible() == shown)
        {
            return;
        }
        QMObjectManager* manager = GetObjectManager();
        if (shown && manager != nullptr)
        {
            manager->ShowGraphicsNode(m_object);
        }
        else if (shown)
        {
            graphics->Show();
        }
        else
        {
            graphics->Hide();
        }
    }
    const void* GetIdentity() const override { return m_object.get(); }

private:
    QMObjectPtr m_object;
};

std::shared_ptr<QMObjectComponentMulti> MultiOf(uint64_t houseSerial)
{
    const QMObjectPtr house = FindWorldObject(houseSerial);
    return house != nullptr
               ? std::dynamic_pointer_cast<QMObjectComponentMulti>(house->GetComponent(kMultiComponentType))
               : nullptr;
}

template <typename Asset>
std::shared_ptr<Asset> FetchAsset(void (QMResourceRequest::*add)(uint32_t), uint32_t id)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
    {
        return nullptr;
    }
    auto request = std::make_shared<QMResourceRequest>();
    (request.get()->*add)(id);
    assets->FulfillRequests(request);
    const auto& results = request->GetResults();
    if (results.empty() || results.front().status != 0)
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<Asset>(results.front().asset);
}

std::shared_ptr<QMCustomHousingPieces> FetchHousingPieces()
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
    {
        return nullptr;
    }
    auto request = std::make_shared<QMResourceRequest>();
    request->AddCustomHousingPieces();
    assets->FulfillRequests(request);
    const auto& results = request->GetResults();
    if (results.empty() || results.front().status != 0)
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<QMCustomHousingPieces>(results.front().asset);
}

std::vector<std::pair<int32_t, int32_t>> ToIndexedIds(const HousingPiecePairs& pairs)
{
    std::vector<std::pair<int32_t, int32_t>> result;
    for (const HousingPiecePair& pair : pairs)
    {
        result.emplace_back(static_cast<int32_t>(pair.part), static_cast<int32_t>(pair.value));
    }
    return result;
}

void LogEmptyQuery(const HousingPieceFilter& filter)
{
    WorldDebugPrintf("%s\n", DescribeHousingPieceFilter(filter).c_str());
}

// The world objects, the object definitions, the multi manager and the custom-housing pieces.
class HandlerHousingWorld final : public IHousingWorld
{
public:
    bool ReadCatalogue(std::vector<HouseCatalogueCategory>& categories) override
    {
        const std::shared_ptr<QMCustomHousingPieces> pieces = FetchHousingPieces();
        if (pieces == nullptr)
        {
            return false;
        }
        categories.clear();
        for (uint32_t kind = 1; kind <= 7; ++kind)
        {
            HousingPieceFilter filter;
            filter.component = kind;
            uint32_t lowest = 0;
            uint32_t highest = 0;
            if (!pieces->GetCategoryRange(filter, lowest, highest))
            {
                LogEmptyQuery(filter);
                continue;
            }
            for (uint32_t category = lowest; category <= highest; ++category)
            {
                filter.category = static_cast<int32_t>(category);
                filter.group = -1;
                HouseCatalogueCategory entry;
                entry.kind = static_cast<int32_t>(kind);
                entry.category = static_cast<int32_t>(category);
                if (!pieces->GetCategoryExpansions(filter, entry.requiredBits))
                {
                    continue; // a gap in the numbering
                }
                pieces->GetTooltip(filter, entry.tooltip);
                uint32_t firstGroup = 0;
                uint32_t lastGroup = 0;
                if (!pieces->GetGroupRange(filter, firstGroup, lastGroup))
                {
                    LogEmptyQuery(filter);
                    continue;
                }
                for (uint32_t group = firstGroup; group <= lastGroup; ++group)
                {
                    filter.group = static_cast<int32_t>(group);
                    HousingPiecePairs tiles;
                    HousingPiecePairs windows;
                    HousingPiecePairs multis;
                    pieces->GetTiles(filter, tiles);
                    pieces->GetWindows(filter, windows);
                    pieces->GetMultis(filter, multis);
                    entry.groups.push_back(HouseCatalogueGroup{static_cast<int32_t>(group),
                                                               ToIndexedIds(tiles), ToIndexedIds(windows),
                                                               ToIndexedIds(multis)});
                }
                categories.push_back(std::move(entry));
            }
        }
        return true;
    }
    bool ReadMultiParts(int32_t multiId, std::vector<HouseMultiPart>& parts) override
    {
        const auto collection = FetchAsset<QMMultiCollection>(&QMResourceRequest::AddMultiCollection,
                                                              static_cast<uint32_t>(multiId));
        if (collection == nullptr)
        {
            return false;
        }
        ListParts(*collection, parts);
        return true;
    }
    bool GetDefinitionFlags(int32_t graphic, uint16_t& flags) override
    {
        const auto definition = FindObjectDefinition(static_cast<uint32_t>(graphic));
        if (definition == nullptr)
        {
            return false;
        }
        flags = 0;
        for (uint32_t slot = 0; slot < kHouseDefinitionFlagCount; ++slot)
        {
            if (definition->GetOptionFlag(slot))
            {
                flags = static_cast<uint16_t>(flags | (1u << slot));
            }
        }
        return true;
    }
    HouseDesignObjectPtr CreateObject(int32_t graphic, int32_t x, int32_t y, int32_t z,
                                      bool belowOthers) override
    {
        QMObjectManager* manager = GetObjectManager();
        if (manager == nullptr)
        {
            return nullptr;
        }
        QMObjectCreateInfo info(kClientIdHalf, kClientIdHalf, static_cast<uint32_t>(graphic), true, 0, x, y,
                                z, 0, true, false);
        info.amount = 1;
        info.PreviewFlag = true;
        info.AuxFlag = true;
        QMObjectPtr object = manager->BuildObject(info);
        if (object == nullptr)
        {
            return nullptr;
        }
        if (belowOthers)
        {
            object->SetStackIndex(object->GetStackIndex() - 1);
        }
        return std::make_shared<WorldHouseObject>(std::move(object));
    }
    bool GetHouseGeometry(uint64_t houseSerial, HouseGeometry& geometry) override
    {
        const QMObjectPtr house = FindWorldObject(houseSerial);
        const auto multi = MultiOf(houseSerial);
        if (house == nullptr || multi == nullptr)
        {
            return false;
        }
        const QMCellPosition position = house->GetPosition();
        geometry = HouseGeometry{position.x,       position.y,       position.z,      multi->GetMinX(),
                                 multi->GetMaxX(), multi->GetMinY(), multi->GetMaxY()};
        return true;
    }
    bool GetHouseDesign(uint64_t houseSerial, std::vector<HouseMultiPart>& parts) override
    {
        QMMultiManager* manager = GetMultiManager();
        const auto design =
            manager != nullptr ? manager->FindVisibleMulti(static_cast<uint32_t>(houseSerial)) : nullptr;
        if (design == nullptr)
        {
            return false;
        }
        parts.clear();
        for (const MultiComponent& component : design->GetComponents())
        {
            parts.push_back(HouseMultiPart{static_cast<int32_t>(component.itemId), component.x, component.y,
                                           component.z, false});
        }
        return true;
    }
    bool GetHouseComponentParts(uint64_t houseSerial, std::vector<HouseMultiPart>& parts) override
    {
        const auto multi = MultiOf(houseSerial);
        const auto collection = multi != nullptr ? multi->GetMultiDefinition() : nullptr;
        if (collection == nullptr)
        {
            return false;
        }
        ListParts(*collection, parts);
        return true;
    }
    void RebuildHouse(uint64_t houseSerial) override
    {
        QMMultiManager* manager = GetMultiManager();
        const QMObjectPtr house = FindWorldObject(houseSerial);
        if (manager != nullptr && house != nullptr)
        {
            manager->RebuildMultiForObject(true, house,
                                           manager->FindVisibleMulti(static_cast<uint32_t>(houseSerial)));
        }
    }
    bool GetPlayerZ(int32_t& z) override
    {
        const QMObjectPtr player = GetWorldPlayer();
        if (player == nullptr)
        {
            return false;
        }
        z = player->GetPosition().z;
        return true;
    }
};

// The house-design messages and the account features the server enabled.
class HandlerHousingServer final : public IHousingServer
{
public:
    void SendRemoveComponent(int32_t graphic, int32_t x, int32_t y, int32_t z) override
    {
        SendHousingCommand05(static_cast<uint32_t>(graphic), x, y, z);
    }
    void SendPlaceComponent(int32_t componentId, int32_t x, int32_t y) override
    {
        SendHousingCommand06(static_cast<uint32_t>(componentId), x, y);
    }
    void SendPlaceMulti(int32_t multiId, int32_t x, int32_t y) override
    {
        SendHousingCommand0D(static_cast<uint32_t>(multiId), x, y);
    }
    void SendPlaceRoof(int32_t componentId, int32_t x, int32_t y, int32_t z) override
    {
        SendHousingCommand13(static_cast<uint32_t>(componentId), x, y, z);
    }
    void SendDesignCommand(int32_t subCommand) override
    {
        switch (subCommand)
        {
        case 0x02:
            SendHousingCommand02();
            break;
        case 0x03:
            SendHousingCommand03();
            break;
        case 0x04:
            SendHousingCommand04();
            break;
        case 0x0C:
            SendHousingCommand0C();
            break;
        case 0x0E:
            SendHousingCommand0E();
            break;
        case 0x10:
            SendHousingCommand10();
            break;
        case 0x1A:
            SendHousingCommand1A();
            break;
        default:
            break;
        }
    }
    void SendFloorView(int32_t floorIndex) override
    {
        if (floorIndex >= 0)
        {
            SendHouseFloorView(static_cast<uint32_t>(floorIndex));
        }
    }
    void SendHousingCommand(uint32_t userId, uint32_t houseId, uint32_t command, uint32_t value) override
    {
        ::SendHousingCommand(userId, houseId, command, value);
    }
    uint32_t GetEntitlementMask() override { return Entitlements::GetMask(); }
};

// The placement preview (MultiPreview).
class HandlerHousingPreview final : public IHousingPreview
{
public:
    bool PreviewHasTiles() override { return GetMultiPreview().HasTiles(); }
    void PreviewSetTiles(const std::vector<HousePreviewTile>& tiles) override
    {
        std::vector<MultiPreviewTile> converted;
        for (const HousePreviewTile& tile : tiles)
        {
            converted.push_back(MultiPreviewTile{tile.dx, tile.dy, tile.dz,
                                                 static_cast<uint16_t>(tile.graphic), 0, tile.alpha});
        }
        GetMultiPreview().SetTiles(converted);
    }
    void PreviewSetMarker(int32_t graphic) override
    {
        if (graphic == 0)
        {
            if (GetMultiPreview().GetMarker() != 0)
            {
                GetMultiPreview().ClearMarker();
            }
            return;
        }
        GetMultiPreview().SetMarker(static_cast<uint16_t>(graphic));
    }
    void PreviewSetHidden(bool hidden) override { GetMultiPreview().SetHidden(hidden); }
    void PreviewMoveTo(int32_t x, int32_t y, int32_t z) override { GetMultiPreview().MoveTo(x, y, z); }
    void PreviewClear() override { GetMultiPreview().Clear(); }
};

HandlerHousingWorld s_housingWorld;
HandlerHousingServer s_housingServer;
HandlerHousingPreview s_housingPreview;
} // namespace

void InstallHousingSystemServices()
{
    ServiceSlot<IHousingWorld>::Install(&s_housingWorld);
    ServiceSlot<IHousingServer>::Install(&s_housingServer);
    ServiceSlot<IHousingPreview>::Install(&s_housingPreview);
}

void RemoveHousingSystemServices()
{
    ServiceSlot<IHousingPreview>::Remove(&s_housingPreview);
    ServiceSlot<IHousingServer>::Remove(&s_housingServer);
    ServiceSlot<IHousingWorld>::Remove(&s_housingWorld);
}
