// The gump manager's life, its message bindings, the routing of the UI's answers, the open-gump
// message (containers, shops, spellbooks), the container window's close function and the order
// of the dialogs' script functions.
#include "game_ui/gumps/GumpManager.h"

#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"
#include "game_ui/gumps/GumpManagerFunctions.h"
#include "game_ui/gumps/GumpVariables.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/interface/ScriptArguments.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/QMCallback.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/InterfaceServices.h"
#include "world/objects/QMContainerManager.h"

#include <cstdio>

namespace qm_gumps
{
namespace
{
std::unique_ptr<GumpManager> g_gumpManager;

// The UI's answers, in their subscription order.
constexpr uint32_t kManagerEvents[] = {kEventTradeSendClose,  kEventTradeSendAccept, kEventTradeSendGold,
                                       kEventShopOfferAccept, kEventShopCancelOffer, kEventWindowCreated,
                                       kEventWindowDestroyed, kEventWindowHidden,    kEventWindowShown};

// The main messages the manager binds on the game connection.
constexpr uint8_t kManagerMessages[] = {kOpenGumpMessage,    kBuyListMessage,          kSellListMessage,
                                        kSecureTradeMessage, kCourseMapMessage,        kCourseMapFacetMessage,
                                        kCharProfileMessage, kCourseMapCommandMessage, kHuePickerMessage,
                                        kBookHeaderMessage,  kBookPagesMessage,        kMonitorRequestMessage,
                                        kHighlightMessage};

// Holds no state: every event goes to the manager of the moment, or nowhere.
class GumpEventProcessor final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        if (GumpManager* const manager = GetGumpManager())
            manager->OnEvent(event);
    }
};

GumpEventProcessor g_gumpEventProcessor;

struct GumpIdRange
{
    uint16_t first;
    uint16_t last;
};

constexpr GumpIdRange kContainerGumps[] = {
    {0x09, 0x09},     {0x3C, 0x44},     {0x48, 0x4F},     {0x51, 0x51},     {0x102, 0x104},
    {0x106, 0x10D},   {0x116, 0x116},   {0x11A, 0x123},   {0x484, 0x484},   {0x58E, 0x58E},
    {0x6D3, 0x6D6},   {0x6E9, 0x6E9},   {0x91A, 0x91A},   {0x92E, 0x92E},   {0x266A, 0x266B},
    {0x4D0C, 0x4D0C}, {0x777A, 0x777A}, {0x9BFE, 0x9BFE}, {0x9CD9, 0x9CD9}, {0x9CE4, 0x9CE5},
    {0x9CE7, 0x9CE7}, {0x9D37, 0x9D3A}, {0x9D54, 0x9D54}, {0x9D88, 0x9D88},
};

int GumpManagerOnCloseContainerFunction(lua_State* state)
{
    LuaData id(LuaData::kNumber);
    if (!qm_interface::ReadSingleScriptArgument(state, &GumpManagerOnCloseContainerFunction, id))
        return 0;
    if (QMContainerManager* const containers = GetContainerManager())
        containers->CloseContainer(qm_interface::ScriptObjectSerial(id));
    return 0;
}
} // namespace

GumpManager::~GumpManager()
{
    InstallHighlightSource(false);
    const std::shared_ptr<GameServerConnection> bound = m_bound.lock();
    if (bound == nullptr || bound != GetGameServerConnection())
        return;
    for (const uint8_t id : kManagerMessages)
        RegisterMessageHandler(id, nullptr);
    if (GenericCommandDispatcher* const dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kSpellbookContentsCommand, nullptr);
        dispatcher->RegisterHandler(kContextMenuCommand, nullptr);
    }
}

void GumpManager::RegisterHandlers(LuaScriptHost* host)
{
    // The dialogs' messages in their fixed order.
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    if (connection != nullptr)
    {
        RegisterMessageHandler(kOpenGumpMessage, MakeClassCallback(this, &GumpManager::OnOpenGump));
        RegisterMessageHandler(kBuyListMessage, MakeClassCallback(this, &GumpManager::OnBuyList));
        RegisterMessageHandler(kSellListMessage, MakeClassCallback(this, &GumpManager::OnSellList));
        RegisterMessageHandler(kSecureTradeMessage, MakeClassCallback(this, &GumpManager::OnSecureTrade));
        RegisterMessageHandler(kCourseMapMessage, MakeClassCallback(this, &GumpManager::OnCourseMap));
        RegisterMessageHandler(kCourseMapFacetMessage,
                               MakeClassCallback(this, &GumpManager::OnCourseMapFacet));
        RegisterMessageHandler(kCharProfileMessage, MakeClassCallback(this, &GumpManager::OnCharProfile));
        RegisterMessageHandler(kCourseMapCommandMessage,
                               MakeClassCallback(this, &GumpManager::OnCourseMapCommand));
        RegisterMessageHandler(kHuePickerMessage, MakeClassCallback(this, &GumpManager::OnHuePicker));
        RegisterMessageHandler(kBookHeaderMessage, MakeClassCallback(this, &GumpManager::OnBookHeader));
        RegisterMessageHandler(kBookPagesMessage, MakeClassCallback(this, &GumpManager::OnBookPages));
        m_bound = connection;
    }
    if (GenericCommandDispatcher* const dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kSpellbookContentsCommand,
                                    MakeClassCallback(this, &GumpManager::OnSpellbookContents));
        dispatcher->RegisterHandler(kContextMenuCommand,
                                    MakeClassCallback(this, &GumpManager::OnContextMenu));
    }
    if (connection != nullptr)
    {
        RegisterMessageHandler(kMonitorRequestMessage,
                               MakeClassCallback(this, &GumpManager::OnMonitorRequest));
        RegisterMessageHandler(kHighlightMessage, MakeClassCallback(this, &GumpManager::OnHighlight));
    }
    // A second subscription of the same processor is refused by the event processor.
    if (CorvUi::IUiEventBus* const bus = GetService<qm_interface::IInterfaceApplication>().GetEventBus())
    {
        for (const uint32_t id : kManagerEvents)
            bus->AddHandler(&g_gumpEventProcessor, id, &g_gumpEventProcessor);
    }
    if (host != nullptr)
    {
        host->RegisterFunction("UpdateCharProfile", &UpdateCharProfileFunction);
        host->RegisterFunction("HuePickerColorSelected", &HuePickerColorSelectedFunction);
        host->RegisterFunction("GumpManagerOnCloseContainer", &GumpManagerOnCloseContainerFunction);
        host->RegisterFunction("GumpManagerRequestBookPages", &GumpManagerRequestBookPagesFunction);
        host->RegisterFunction("GumpManagerSendBookPages", &GumpManagerSendBookPagesFunction);
        host->RegisterFunction("GumpManagerSendAuthorTitle", &GumpManagerSendAuthorTitleFunction);
        host->RegisterFunction("GumpManagerGetPlayerFaceType", &GumpManagerGetPlayerFaceTypeFunction);
        host->RegisterFunction("GumpManagerSetPlayerFaceType", &GumpManagerSetPlayerFaceTypeFunction);
    }
    SetGumpInt("WindowData.ContextMenu.hideMenu", 0);
    InstallHighlightSource(true);
}

void GumpManager::OnEvent(const Event& event)
{
    switch (event.GetId())
    {
    case kEventTradeSendClose:
        SendTradeClose(static_cast<uint32_t>(ReadGumpInt("WindowData.TradeInfo.containerId")));
        break;
    case kEventTradeSendAccept:
    {
        bool accept = false;
        ReadGumpBoolean("WindowData.TradeInfo.containerIdAccept", accept);
        SendTradeAccept(static_cast<uint32_t>(ReadGumpInt("WindowData.TradeInfo.containerId")), accept);
        break;
    }
    case kEventTradeSendGold:
        SendTradeGold(static_cast<uint32_t>(ReadGumpInt("WindowData.TradeInfo.containerId")),
                      static_cast<uint32_t>(ReadGumpInt("WindowData.TradeInfo.myTradeGold")),
                      static_cast<uint32_t>(ReadGumpInt("WindowData.TradeInfo.myTradePlat")));
        break;
    case kEventShopOfferAccept:
        AcceptShopOffer();
        break;
    case kEventShopCancelOffer:
        CancelShopOffer();
        break;
    case kEventWindowCreated:
    case kEventWindowDestroyed:
    case kEventWindowHidden:
    case kEventWindowShown:
        if (const auto* const display = dynamic_cast<const CorvUi::WindowDisplayEvent*>(&event))
        {
            constexpr WindowDisplayChange kChanges[] = {
                WindowDisplayChange::kCreated, WindowDisplayChange::kDestroyed, WindowDisplayChange::kHidden,
                WindowDisplayChange::kShown};
            OnWindowDisplayChange(display->GetWindowName(), kChanges[event.GetId() - kEventWindowCreated]);
        }
        break;
    default:
        break;
    }
}

void GumpManager::OnOpenGump(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t serial = 0;
    uint16_t gumpId = 0;
    uint16_t slotCount = 0;
    message->ReadUInt32(serial);
    message->ReadUInt16(gumpId);
    message->ReadUInt16(slotCount);
    if (IsContainerGump(gumpId))
    {
        if (QMContainerManager* const containers = GetContainerManager())
            containers->OpenContainer(serial, gumpId, slotCount);
    }
    else if (gumpId == kShopGump)
    {
        OpenShop(serial, false);
    }
    else if (gumpId == kSpellbookGump)
    {
        OpenSpellbookWindow(serial);
    }
    else
    {
        GetService<qm_interface::IInterfaceApplication>().WriteInfoLine(UnhandledGumpText(gumpId));
    }
}

GumpManager* CreateGumpManager()
{
    if (!g_gumpManager)
        g_gumpManager = std::make_unique<GumpManager>();
    return g_gumpManager.get();
}

GumpManager* GetGumpManager()
{
    return g_gumpManager.get();
}

void DestroyGumpManager()
{
    g_gumpManager.reset();
}

bool IsContainerGump(uint16_t gumpId)
{
    for (const GumpIdRange& range : kContainerGumps)
    {
        if (gumpId >= range.first && gumpId <= range.last)
            return true;
    }
    return false;
}

std::string UnhandledGumpText(uint16_t gumpId)
{
    char text[64];
    std::snprintf(text, sizeof(text), "No handler for opening gump #%d\n", int{gumpId});
    return text;
}

void OpenSpellbookWindow(uint32_t spellbookId)
{
    constexpr const char* kSpellbook = "Spellbook";
    const auto id = static_cast<int32_t>(spellbookId);
    if (qm_interface::FindNumberedWindow(id, kSpellbook) == nullptr &&
        qm_interface::CreateNumberedWindow(id, kSpellbook) == nullptr)
        return;
    if (CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
        ui->SetShowing(qm_interface::NumberedWindowName(id, kSpellbook), true);
}

void SendGumpMessage(const QMNetMessageSendPtr& message)
{
    if (const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection())
        connection->Send(message);
}
} // namespace qm_gumps
