// Secure trade: the server's trade message (0x6F) fills WindowData.TradeInfo and shows the
// partner's "TradeWindow"; the UI's close, accept and gold answers go back as 0x6F.
#include "game_ui/gumps/GumpManager.h"

#include "game_ui/gumps/GumpVariables.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/items/DragSlot.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/StatusAccessors.h"

namespace qm_gumps
{
namespace
{
constexpr const char* kTradeInfo = "WindowData.TradeInfo";
constexpr const char* kTradeWindow = "TradeWindow";
constexpr uint32_t kTradeNameLength = 30;

enum TradeAction : uint8_t
{
    kTradeStart = 0,
    kTradeClose = 1,
    kTradeAccept = 2,
    kTradeGold = 3,
    kTradeBalance = 4,
};

std::shared_ptr<QMObjectComponentContainer> TradeContainer(uint32_t containerId)
{
    QMContainerManager* const containers = GetContainerManager();
    return containers != nullptr ? containers->GetContainerComponent(containerId) : nullptr;
}
} // namespace

void GumpManager::OnSecureTrade(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint8_t action = 0;
    uint32_t ids[3] = {};
    uint8_t hasName = 0;
    std::string name;
    message->ReadUInt8(action);
    for (uint32_t& id : ids)
        message->ReadUInt32(id);
    message->ReadUInt8(hasName);
    if (hasName != 0)
        message->ReadString(kTradeNameLength, name);

    if (action == kTradeStart)
    {
        StartTrade(ids[0], ids[1], ids[2], name);
        return;
    }
    if (action > kTradeBalance || TradeContainer(ids[0]) == nullptr)
        return;
    LuaVariablePath path;
    const bool hasPath = GumpVariablePath(kTradeInfo, path);
    switch (action)
    {
    case kTradeClose:
        // The window's handlers still see the trade.
        DispatchGumpEvent(kEventTradeReceiveClose);
        ClearTradeInfo();
        break;
    case kTradeAccept:
        if (hasPath)
        {
            SetGumpMemberBoolean(path, "containerIdAccept", ids[1] != 0);
            SetGumpMemberBoolean(path, "containerId2Accept", ids[2] != 0);
        }
        DispatchGumpEvent(kEventTradeReceiveAccept);
        break;
    case kTradeGold:
        if (hasPath)
        {
            SetLuaMemberUInt(path, "theirTradeGold", ids[1]);
            SetLuaMemberUInt(path, "theirTradePlat", ids[2]);
        }
        DispatchGumpEvent(kEventTradeReceiveGold);
        break;
    default:
        if (hasPath)
        {
            SetLuaMemberUInt(path, "myGoldBalance", ids[1]);
            SetLuaMemberUInt(path, "myPlatBalance", ids[2]);
        }
        DispatchGumpEvent(kEventTradeReceiveBalance);
        break;
    }
}

void StartTrade(uint32_t partnerId, uint32_t containerId, uint32_t containerId2, const std::string& name)
{
    const std::shared_ptr<IQMObject> partner = FindWorldObject(partnerId);
    if (partner == nullptr || !partner->IsMobile())
        return;
    const std::shared_ptr<QMObjectComponentContainer> container = TradeContainer(containerId);
    if (container == nullptr)
        return;
    LuaVariablePath path;
    if (GumpVariablePath(kTradeInfo, path))
    {
        SetLuaMemberUInt(path, "containerId", containerId);
        SetLuaMemberUInt(path, "containerId2", containerId2);
        SetLuaMemberString(path, "tradeName", name.c_str());
        SetGumpMemberBoolean(path, "containerIdAccept", false);
        SetGumpMemberBoolean(path, "containerId2Accept", false);
        SetLuaMemberZero(path, "myTradeGold");
        SetLuaMemberZero(path, "myTradePlat");
    }
    container->SetGumpId(kTradeGump);
    if (GumpVariablePath(kTradeInfo, path))
    {
        if (const char16_t* const playerName = GetPlayerName())
            SetLuaMemberWString(path, "playerName", playerName);
        else
            SetLuaMemberString(path, "playerName", "MISSING STRING");
    }
    ShowTradeWindow(partnerId);
    if (qm_items::DragSlot* const drag = qm_items::GetDragSlot();
        drag != nullptr && drag->GetState() != qm_items::kDragNone)
        drag->CancelDrag();
}

void ClearTradeInfo()
{
    LuaVariablePath path;
    if (!GumpVariablePath(kTradeInfo, path))
        return;
    for (const char* key :
         {"containerId", "containerId2", "tradeName", "playerName", "containerIdAccept", "containerId2Accept",
          "theirTradeGold", "theirTradePlat", "myTradeGold", "myTradePlat", "myGoldBalance", "myPlatBalance"})
        RemoveLuaMember(path, key);
}

void ShowTradeWindow(uint32_t partnerId)
{
    const auto id = static_cast<int32_t>(partnerId);
    if (qm_interface::FindNumberedWindow(id, kTradeWindow) == nullptr &&
        qm_interface::CreateNumberedWindow(id, kTradeWindow) == nullptr)
        return;
    if (CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
        ui->SetShowing(qm_interface::NumberedWindowName(id, kTradeWindow), true);
}

QMNetMessageSendPtr BuildTradeMessage(uint8_t action, uint32_t containerId, uint32_t first, uint32_t second)
{
    QMNetMessageSendPtr message = CreateGameMessage(kSecureTradeMessage, true);
    message->WriteUInt8(action);
    message->WriteUInt32(containerId);
    message->WriteUInt32(first);
    message->WriteUInt32(second);
    message->WriteUInt8(0); // no name
    return message;
}

void SendTradeClose(uint32_t containerId)
{
    SendGumpMessage(BuildTradeMessage(kTradeClose, containerId, 0, 0));
}

void SendTradeAccept(uint32_t containerId, bool accept)
{
    SendGumpMessage(BuildTradeMessage(kTradeAccept, containerId, accept ? 1 : 0, 0));
}

void SendTradeGold(uint32_t containerId, uint32_t gold, uint32_t platinum)
{
    SendGumpMessage(BuildTradeMessage(kTradeGold, containerId, gold, platinum));
}
} // namespace qm_gumps
