// Shop buy and sell: the vendor's prices and names (0x74) on its stock items, the sell list (0x9E)
// in WindowData.ShopData.Sell, the "Shopkeeper" window, and the player's offer sent as a buy
// (0x3B) or a sale (0x9F).
#include "game_ui/gumps/GumpManager.h"

#include "files/strings/LanguageSettings.h"
#include "game_ui/gumps/GumpVariables.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentItemStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm_gumps
{
namespace
{
constexpr const char* kShopWindow = "Shopkeeper";
constexpr const char* kShopOfferIds = "WindowData.ShopData.OfferIds";
constexpr const char* kShopOfferQuantities = "WindowData.ShopData.OfferQuantities";
constexpr const char* kShopSell = "WindowData.ShopData.Sell";
constexpr const char* kShopSellKeys[] = {"Names", "Ids", "Types", "Hues", "Quantities", "Prices"};
constexpr uint8_t kBuyOfferMessage = 0x3B;
constexpr uint8_t kSellOfferMessage = 0x9F;
constexpr uint8_t kBuyOfferKind = 0x02;
constexpr uint8_t kBuyOfferEntry = 0x1A;
constexpr size_t kMaxShopNameLength = 255;

struct BuyListEntry
{
    uint32_t price = 0;
    std::string name;
};

// The bits of a script number truncated toward zero; NaN and numbers beyond 64 bits are 0.
uint64_t ShopOfferBits(double value)
{
    return static_cast<uint64_t>(ScriptNumberTo<int64_t>(value).value_or(0));
}

void SetShopDynamicWindowId(int32_t id)
{
    SetGumpInt("SystemData.DynamicWindowId", id);
}
} // namespace

bool IsPlainDecimalNumber(const std::string& name)
{
    if (name.empty() || name.size() > 11)
        return false;
    // A 32-bit conversion: values beyond the range are held at its ends, which never print back
    // as the text.
    const long long parsed = std::strtoll(name.c_str(), nullptr, 10);
    const auto value = static_cast<int32_t>(std::clamp<long long>(parsed, INT32_MIN, INT32_MAX));
    if (value == 0)
        return false;
    char printed[16];
    std::snprintf(printed, sizeof(printed), "%d", value);
    return name == printed;
}

std::u16string ConvertShopName(const std::string& name)
{
    if (IsPlainDecimalNumber(name))
    {
        LanguageSettings* const language = GetLanguageSettings();
        const auto id = static_cast<uint32_t>(std::strtoll(name.c_str(), nullptr, 10));
        return language != nullptr ? language->GetCurrentLanguageString(id) : std::u16string();
    }
    std::u16string wide;
    const size_t length = std::min(name.size(), kMaxShopNameLength);
    wide.reserve(length);
    for (size_t i = 0; i < length; ++i)
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(name[i])));
    return wide;
}

void GumpManager::OnBuyList(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t containerId = 0;
    uint8_t count = 0;
    message->ReadUInt32(containerId);
    message->ReadUInt8(count);
    std::vector<BuyListEntry> entries;
    // Entries end with the message's bytes, whatever the count says.
    for (uint32_t i = 0; i < count && message->GetRemaining() > 0; ++i)
    {
        BuyListEntry entry;
        uint8_t length = 0;
        message->ReadUInt32(entry.price);
        message->ReadUInt8(length);
        message->ReadString(length, entry.name);
        entries.push_back(std::move(entry));
    }

    QMContainerManager* const containers = GetContainerManager();
    if (FindWorldObject(containerId) == nullptr || containers == nullptr)
        return;
    const std::shared_ptr<QMObjectComponentContainer> stock = containers->GetContainerComponent(containerId);
    if (stock == nullptr)
        return;
    stock->SetGumpId(kShopGump);
    // The stock list runs backwards against the entries; a candidate without status holds the
    // cursor, so the next entry is tried against it again.
    const std::vector<uint64_t> contents = stock->GetContents();
    size_t cursor = contents.size();
    for (const BuyListEntry& entry : entries)
    {
        if (cursor == 0)
            break;
        const uint64_t candidate = contents[cursor - 1];
        const std::shared_ptr<IQMObject> object = FindWorldObject(candidate);
        if (object == nullptr || !object->HasComponent(kComponentStatus))
            continue;
        if (const auto status = std::dynamic_pointer_cast<QMObjectComponentItemStatus>(
                object->GetComponent(kComponentStatus)))
        {
            status->SetValue(entry.price);
            status->SetText(ConvertShopName(entry.name));
        }
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), qm_minimodels::kModelObjectInfo,
                                       static_cast<uint32_t>(candidate));
        --cursor;
    }
}

void GumpManager::OnSellList(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t vendorId = 0;
    uint16_t count = 0;
    message->ReadUInt32(vendorId);
    message->ReadUInt16(count);
    std::vector<std::u16string> names;
    std::vector<double> lists[5]; // ids, types, hues, quantities, prices
    qm_items::QMItemPropertiesManager* const properties = qm_items::GetItemPropertiesManager();
    for (uint32_t i = 0; i < count && message->GetRemaining() > 0; ++i)
    {
        uint32_t id = 0;
        uint16_t fields[4] = {}; // type, hue, amount, price
        uint16_t length = 0;
        std::string messageName;
        message->ReadUInt32(id);
        for (uint16_t& field : fields)
            message->ReadUInt16(field);
        message->ReadUInt16(length);
        message->ReadString(length, messageName);
        const qm_items::ItemPropertyEntry* const cached =
            properties != nullptr ? properties->Find(id) : nullptr;
        names.push_back(cached != nullptr ? qm_items::QMItemPropertiesManager::GetName(cached)
                                          : ConvertShopName(messageName));
        lists[0].push_back(id);
        for (size_t f = 0; f < 4; ++f)
            lists[f + 1].push_back(fields[f]);
    }
    LuaVariablePath path;
    if (GumpVariablePath(kShopSell, path))
    {
        SetLuaMemberWStringTable(path, kShopSellKeys[0], names);
        for (size_t f = 0; f < 5; ++f)
            SetLuaMemberNumberTable(path, kShopSellKeys[f + 1], lists[f]);
    }
    OpenShop(vendorId, true);
}

void GumpManager::OpenShop(uint32_t vendorId, bool isSelling)
{
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    if (ui != nullptr)
    {
        if (CorvUi::Window* const open = ui->FindWindow(kShopWindow))
        {
            ui->DestroyWindow(open, false);
            m_suppressNextCancel = true;
        }
    }
    LuaVariablePath path;
    if (GumpVariablePath("WindowData.ShopData", path))
    {
        SetGumpMemberBoolean(path, "IsSelling", isSelling);
        SetLuaMemberNumberTable(path, "OfferIds", {});
        SetLuaMemberNumberTable(path, "OfferQuantities", {});
    }
    m_isSelling = isSelling;
    m_vendorId = vendorId;
    SetShopDynamicWindowId(static_cast<int32_t>(vendorId));
    if (ui != nullptr)
        ui->CreateWindowFromTemplate(kShopWindow, kShopWindow, "Root", true);
    SetShopDynamicWindowId(0);
}

void GumpManager::AcceptShopOffer()
{
    std::vector<double> ids;
    std::vector<double> quantities;
    ReadGumpNumberTable(kShopOfferIds, ids);
    ReadGumpNumberTable(kShopOfferQuantities, quantities);
    if (!ids.empty())
    {
        const size_t pairs = std::min(ids.size(), quantities.size());
        QMNetMessageSendPtr offer;
        if (m_isSelling)
        {
            offer = CreateGameMessage(kSellOfferMessage, true);
            offer->WriteUInt32(m_vendorId);
            offer->WriteUInt16(static_cast<uint16_t>(pairs));
        }
        else
        {
            offer = CreateGameMessage(kBuyOfferMessage, true);
            offer->WriteUInt32(m_vendorId);
            offer->WriteUInt8(kBuyOfferKind);
        }
        for (size_t i = 0; i < pairs; ++i)
        {
            if (!m_isSelling)
                offer->WriteUInt8(kBuyOfferEntry);
            offer->WriteUInt32(static_cast<uint32_t>(ShopOfferBits(ids[i])));
            offer->WriteUInt16(static_cast<uint16_t>(ShopOfferBits(quantities[i])));
        }
        SendGumpMessage(offer);
    }
    CancelShopOffer();
}

void GumpManager::CancelShopOffer()
{
    if (m_suppressNextCancel)
    {
        m_suppressNextCancel = false;
        return;
    }
    LuaVariablePath path;
    if (m_isSelling && GumpVariablePath(kShopSell, path))
    {
        for (const char* key : kShopSellKeys)
            RemoveLuaMember(path, key);
    }
    RemoveGumpVariable(kShopOfferIds);
    RemoveGumpVariable(kShopOfferQuantities);
}
} // namespace qm_gumps
