// The gump manager: its bindings, the open-gump message (containers, shops, spellbooks, unknown
// gumps), the container window's close function and the secure trade in both directions.
#include "GumpManagerTestSupport.h"

#include "core/events/BaseProcessorObj.h"
#include "game_ui/items/DragSlot.h"
#include "tests/support/ScriptApiHostCheck.h"

#include <algorithm>
#include <functional>

namespace GumpManagerTest
{
namespace
{
constexpr uint32_t kChest = 0x40000100;
constexpr uint32_t kPartner = 0x00000200;
constexpr uint32_t kMyBox = 0x40000201;
constexpr uint32_t kTheirBox = 0x40000202;
constexpr uint32_t kPlayer = 0x00000300;

using qm_gumps::IsContainerGump;

TEST_F(GumpManagerFixture, RegistrationBindsTheDialogsAndResetsTheMenuFlag)
{
    auto& handlers = GetGameServerConnection()->GetHandlerMap();
    constexpr int32_t kBound[] = {0x24, 0x74, 0x9E, 0x6F, 0x90, 0xF5, 0xB8,
                                  0x56, 0x95, 0xD4, 0x66, 0xE7, 0xE9};
    for (const int32_t id : kBound)
        EXPECT_NE(handlers.handlers[static_cast<size_t>(id)], nullptr) << std::hex << id;
    EXPECT_TRUE(GetGenericCommandDispatcher()->HasHandler(0x1B));
    EXPECT_TRUE(GetGenericCommandDispatcher()->HasHandler(0x14));
    for (const uint32_t id :
         {0x10025u, 0x10026u, 0x10043u, 0x10027u, 0x10028u, 0x40019u, 0x4001Au, 0x4001Bu, 0x4001Cu})
        EXPECT_EQ(shell.bus.SubscriberCount(id), 1u) << std::hex << id;
    // The script functions in their fixed order.
    std::vector<std::string> functions;
    const LuaFunctionRegistry& table = Host().GetRegistrationTable();
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const std::string name = table.GetEntry(i).name;
        if (name.find("Profile") != std::string::npos || name.find("HuePicker") != std::string::npos ||
            name.rfind("GumpManager", 0) == 0)
            functions.push_back(name);
    }
    EXPECT_EQ(functions,
              (std::vector<std::string>{"UpdateCharProfile", "HuePickerColorSelected",
                                        "GumpManagerOnCloseContainer", "GumpManagerRequestBookPages",
                                        "GumpManagerSendBookPages", "GumpManagerSendAuthorTitle",
                                        "GumpManagerGetPlayerFaceType", "GumpManagerSetPlayerFaceType"}));
    EXPECT_EQ(LuaType("WindowData.ContextMenu.hideMenu"), "number");
    EXPECT_EQ(Number("WindowData.ContextMenu.hideMenu"), 0.0);

    // Registering again subscribes nothing twice; a gone manager leaves nothing bound.
    manager->RegisterHandlers(&Host());
    EXPECT_EQ(shell.bus.SubscriberCount(0x10025), 1u);
    qm_gumps::DestroyGumpManager();
    for (const int32_t id : kBound)
        EXPECT_EQ(handlers.handlers[static_cast<size_t>(id)], nullptr) << std::hex << id;
    Deliver(BuildContextMenuMessage(kChest, {}));
    EXPECT_EQ(LuaType("WindowData.ContextMenu.objectId"), "nil");
    Raise(0x10025); // heard by nobody
    EXPECT_TRUE(TakeSent().empty());
}

TEST(ContainerGumps, AreTheListedIdsAndRanges)
{
    const struct
    {
        uint16_t id;
        bool container;
    } cases[] = {{0x0009, true},  {0x0008, false}, {0x003C, true}, {0x0044, true},  {0x0045, false},
                 {0x0047, false}, {0x0048, true},  {0x004F, true}, {0x0050, false}, {0x0051, true},
                 {0x0030, false}, {0x0105, false}, {0x0106, true}, {0x010D, true},  {0x0117, false},
                 {0x011A, true},  {0x0123, true},  {0x266B, true}, {0x9CE6, false}, {0x9D3A, true},
                 {0x9D3B, false}, {0x9D88, true},  {0xFFFF, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsContainerGump(c.id), c.container) << std::hex << c.id;
}

TEST_F(GumpManagerFixture, AContainerGumpOpensTheContainersWindow)
{
    AddContainer(kChest);
    Deliver(BuildOpenGumpMessage(kChest, 0x0009, 12));
    EXPECT_TRUE(IsShowing("ContainerWindow_" + std::to_string(kChest)));
    EXPECT_EQ(GetContainerManager()->GetContainerComponent(kChest)->GetGumpId(), 0x0009u);
    EXPECT_TRUE(GetContainerManager()->IsOpen(kChest));

    // No slot count given: all 125 slots.
    Deliver(BuildOpenGumpMessage(kChest, 0x003C, 0xFFFF));
    ASSERT_EQ(windows.slots.size(), 2u);
    EXPECT_EQ(windows.slots[0].second, 12);
    EXPECT_EQ(windows.slots[1],
              (std::pair<std::string, uint16_t>{"SystemData.ActiveContainer.NumSlots", 125}));
}

TEST_F(GumpManagerFixture, AnUnknownGumpIsOnlyLogged)
{
    AddContainer(kChest);
    for (const uint16_t gump : {uint16_t{0x0050}, uint16_t{0x0105}})
        Deliver(BuildOpenGumpMessage(kChest, gump, 0));
    EXPECT_EQ(shell.infoLines, (std::vector<std::string>{"No handler for opening gump #80\n",
                                                         "No handler for opening gump #261\n"}));
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->FindWindow("ContainerWindow_" + std::to_string(kChest)),
              nullptr);
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->FindWindow("Shopkeeper"), nullptr);
    EXPECT_FALSE(GetContainerManager()->IsOpen(kChest));
}

TEST_F(GumpManagerFixture, TheSpellbookGumpShowsOneWindowPerBook)
{
    constexpr uint32_t kBook = 0x40000400;
    Deliver(BuildOpenGumpMessage(kBook, 0xFFFF, 0xFFFF));
    const std::string name = "Spellbook_" + std::to_string(kBook);
    CorvUi::Window* const first = CorvUi::CorvelInterface::Get()->FindWindow(name);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShowing());
    first->SetShowing(false);
    Deliver(BuildOpenGumpMessage(kBook, 0xFFFF, 0xFFFF));
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->FindWindow(name), first);
    EXPECT_TRUE(first->IsShowing());
    EXPECT_TRUE(shell.infoLines.empty());
}

TEST_F(GumpManagerFixture, TheShopGumpOpensTheVendorsBuyList)
{
    constexpr uint32_t kVendor = 0x00000500;
    Deliver(BuildOpenGumpMessage(kVendor, 0x0030, 0));
    EXPECT_TRUE(IsShowing("Shopkeeper"));
    EXPECT_FALSE(manager->IsSelling());
    EXPECT_EQ(manager->GetVendorId(), kVendor);
    EXPECT_FALSE(Boolean("WindowData.ShopData.IsSelling"));
}

TEST_F(GumpManagerFixture, ClosingAContainerWindowTakesExactlyOneNumber)
{
    AddContainer(kChest);
    Deliver(BuildOpenGumpMessage(kChest, 0x0009, 0));
    ASSERT_TRUE(GetContainerManager()->IsOpen(kChest));
    for (const char* call : {"GumpManagerOnCloseContainer()", "GumpManagerOnCloseContainer('chest')",
                             "GumpManagerOnCloseContainer(1, 2)"})
    {
        ASSERT_TRUE(Run((std::string("ok, message = pcall(function() ") + call + " end)").c_str()));
        EXPECT_FALSE(Boolean("ok")) << call;
        const std::string message(Read("message", LuaData::kString).GetString());
        EXPECT_NE(message.find("Invalid Parameters to:"), std::string::npos) << message;
        EXPECT_NE(message.find("GumpManagerOnCloseContainer"), std::string::npos) << message;
        EXPECT_TRUE(GetContainerManager()->IsOpen(kChest)) << call;
    }
    ASSERT_TRUE(Run(("GumpManagerOnCloseContainer(" + std::to_string(kChest) + ")").c_str()));
    EXPECT_FALSE(GetContainerManager()->IsOpen(kChest));
}

class Trade : public GumpManagerFixture
{
protected:
    void SetUp() override
    {
        GumpManagerFixture::SetUp();
        AddMobile(kPartner);
        AddContainer(kMyBox);
        AddContainer(kTheirBox);
    }
    void Start(const std::string& name = "Rowan Ashby", bool hasName = true)
    {
        Deliver(BuildTradeMessage(0, kPartner, kMyBox, kTheirBox, hasName, name));
    }
    static Bytes Answer(uint8_t action, uint32_t first, uint32_t second)
    {
        return BigEndianWriter().U8(0x6F).U16(17).U8(action).U32(kMyBox).U32(first).U32(second).U8(0).bytes;
    }
};

TEST_F(Trade, AStartFillsTheTableAndShowsThePartnersWindow)
{
    AddPlayer(kPlayer, u"Mira Vale");
    Start();
    EXPECT_EQ(Number("WindowData.TradeInfo.containerId"), kMyBox);
    EXPECT_EQ(Number("WindowData.TradeInfo.containerId2"), kTheirBox);
    EXPECT_EQ(std::string(Read("WindowData.TradeInfo.tradeName", LuaData::kString).GetString()),
              "Rowan Ashby");
    EXPECT_EQ(Read("WindowData.TradeInfo.playerName", LuaData::kWString).GetWString(), u"Mira Vale");
    EXPECT_FALSE(Boolean("WindowData.TradeInfo.containerIdAccept"));
    EXPECT_FALSE(Boolean("WindowData.TradeInfo.containerId2Accept"));
    EXPECT_EQ(Number("WindowData.TradeInfo.myTradeGold"), 0.0);
    EXPECT_EQ(Number("WindowData.TradeInfo.myTradePlat"), 0.0);
    EXPECT_TRUE(IsShowing("TradeWindow_" + std::to_string(kPartner)));
    EXPECT_EQ(GetContainerManager()->GetContainerComponent(kMyBox)->GetGumpId(), 0x52u);
}

TEST_F(Trade, AStartDropsWhatIsDragged)
{
    qm_items::DragSlot* const drag = qm_items::CreateDragSlot();
    drag->StartActionDrag(nullptr);
    ASSERT_EQ(drag->GetState(), qm_items::kDragAction);
    Start();
    EXPECT_EQ(drag->GetState(), qm_items::kDragNone);
    EXPECT_EQ(Number("SystemData.DragItem.DragType"), 0.0);
    qm_items::DestroyDragSlot();
}

TEST_F(Trade, AStartWithoutNameOrPlayerWritesTheirStandIns)
{
    Start("ignored", false);
    EXPECT_EQ(std::string(Read("WindowData.TradeInfo.tradeName", LuaData::kString).GetString()), "");
    EXPECT_EQ(std::string(Read("WindowData.TradeInfo.playerName", LuaData::kString).GetString()),
              "MISSING STRING");
}

TEST_F(Trade, AStartNeedsAKnownMobileAndContainer)
{
    const struct
    {
        uint32_t partner;
        uint32_t container;
    } cases[] = {{0x00000999, kMyBox}, {kMyBox, kTheirBox}, {kPartner, 0x40000999}, {kPartner, kPartner}};
    for (const auto& c : cases)
    {
        Deliver(BuildTradeMessage(0, c.partner, c.container, kTheirBox, true, "Nobody"));
        EXPECT_EQ(LuaType("WindowData.TradeInfo"), "nil") << c.partner << " " << c.container;
    }
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->FindWindow("TradeWindow_" + std::to_string(kPartner)), nullptr);
}

TEST_F(Trade, TheServersAnswersWriteTheirKeysAndRaiseTheirEvents)
{
    Start();
    const struct
    {
        uint8_t action;
        uint32_t id2;
        uint32_t id3;
        uint32_t event;
    } cases[] = {{2, 5, 0, 0x3000D}, {3, 0xFFFFFFFFu, 7, 0x30018}, {4, 1500, 20, 0x30019}};
    for (const auto& c : cases)
        Deliver(BuildTradeMessage(c.action, kMyBox, c.id2, c.id3, false, ""));
    EXPECT_TRUE(Boolean("WindowData.TradeInfo.containerIdAccept"));
    EXPECT_FALSE(Boolean("WindowData.TradeInfo.containerId2Accept"));
    EXPECT_EQ(Number("WindowData.TradeInfo.theirTradeGold"), 4294967295.0);
    EXPECT_EQ(Number("WindowData.TradeInfo.theirTradePlat"), 7.0);
    EXPECT_EQ(Number("WindowData.TradeInfo.myGoldBalance"), 1500.0);
    EXPECT_EQ(Number("WindowData.TradeInfo.myPlatBalance"), 20.0);
    for (const auto& c : cases)
        EXPECT_EQ(Dispatched(c.event), 1u) << std::hex << c.event;

    // For a container the client does not know: nothing, not even the event.
    Deliver(BuildTradeMessage(3, 0x40000999, 1, 1, false, ""));
    Deliver(BuildTradeMessage(9, kMyBox, 1, 1, false, ""));
    EXPECT_EQ(Dispatched(0x30018), 1u);
    EXPECT_EQ(Number("WindowData.TradeInfo.theirTradePlat"), 7.0);
}

class CallListener final : public BaseProcessorObj
{
public:
    void HandleEvent(Event&) override { call(); }
    std::function<void()> call;
};

TEST_F(Trade, TheServersCloseRaisesItsEventBeforeTheTableGoes)
{
    Start();
    std::string seen;
    CallListener listener;
    listener.call = [&] { seen = LuaType("WindowData.TradeInfo.containerId"); };
    shell.bus.AddHandler(&listener, 0x3000C, &listener);
    Deliver(BuildTradeMessage(1, kMyBox, 0, 0, false, ""));
    shell.bus.RemoveHandler(0x3000C, &listener);
    EXPECT_EQ(seen, "number");
    for (const char* key : {"containerId", "containerId2", "tradeName", "playerName", "containerIdAccept",
                            "containerId2Accept", "myTradeGold", "myTradePlat"})
        EXPECT_EQ(LuaType(std::string("WindowData.TradeInfo.") + key), "nil") << key;
}

TEST_F(Trade, TheUisAnswersGoOutAsTradeMessages)
{
    Start();
    Raise(0x10026); // not accepted
    EXPECT_EQ(TakeSent(), Answer(2, 0, 0));
    ASSERT_TRUE(Run("WindowData.TradeInfo.containerIdAccept = true"));
    Raise(0x10026);
    EXPECT_EQ(TakeSent(), Answer(2, 1, 0));
    ASSERT_TRUE(Run("WindowData.TradeInfo.myTradeGold = 250 WindowData.TradeInfo.myTradePlat = 3"));
    Raise(0x10043);
    EXPECT_EQ(TakeSent(), Answer(3, 250, 3));
    Raise(0x10025);
    EXPECT_EQ(TakeSent(), Answer(1, 0, 0));
}
} // namespace
} // namespace GumpManagerTest

namespace GumpManagerTest
{
namespace
{
TEST_F(GumpManagerFixture, TheScriptFunctionsAreTheReferenceList)
{
    LuaScriptHost host;
    qm_gumps::DestroyGumpManager();
    manager = qm_gumps::CreateGumpManager();
    manager->RegisterHandlers(&host);
    const NameDifferences differences = CompareHostWithScriptApi(host, {"gump-manager"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
}
} // namespace
} // namespace GumpManagerTest
