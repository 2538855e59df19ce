// The gump manager's dialogs: shop prices, sell lists and offers, the context menu, the object
// handles, the course-map messages and the spellbook contents.
#include "GumpManagerTestSupport.h"

#include "game_ui/gumps/GumpObjectHandleWorld.h"
#include "world/objects/QMObjectComponentSpellbook.h"

namespace GumpManagerTest
{
namespace
{
constexpr uint32_t kVendor = 0x00000600;
constexpr uint32_t kStock = 0x40000600;
constexpr uint32_t kItemA = 0x40000601;
constexpr uint32_t kItemB = 0x40000602;
constexpr uint32_t kItemC = 0x40000603;

class Shop : public GumpManagerFixture
{
protected:
    void SetUp() override
    {
        GumpManagerFixture::SetUp();
        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(1062, u"Brass Lantern");
        CreateLanguageSettings()->SetTableLoader([table](uint32_t) { return table; });
    }
    void TearDown() override
    {
        DestroyLanguageSettings();
        GumpManagerFixture::TearDown();
    }
    std::shared_ptr<QMObjectComponentItemStatus> AddStockItem(uint32_t id)
    {
        auto status = std::make_shared<QMObjectComponentItemStatus>();
        AddStatus(AddObject(id, 0x0A25), status);
        return status;
    }
    void Offer(const std::string& ids, const std::string& quantities)
    {
        ASSERT_TRUE(Run(
            ("WindowData.ShopData.OfferIds = " + ids + " WindowData.ShopData.OfferQuantities = " + quantities)
                .c_str()));
        Raise(0x10027);
    }
};

TEST_F(Shop, NamesThatArePlainNumbersAreLocalizedOthersWidened)
{
    const struct
    {
        std::string name;
        std::u16string converted;
    } cases[] = {{"1062", u"Brass Lantern"},
                 {"Lantern", u"Lantern"},
                 {"0", u"0"},
                 {"007", u"007"},
                 {"12a", u"12a"},
                 {"", u""},
                 {"99999999999", u"99999999999"},
                 {"caf\xE9", u"caf\u00E9"},
                 {std::string(300, 'x'), std::u16string(255, u'x')}};
    for (const auto& c : cases)
        EXPECT_EQ(qm_gumps::ConvertShopName(c.name), c.converted) << c.name;
}

TEST_F(Shop, PricesRunBackwardsThroughTheStock)
{
    AddContainer(kStock, {kItemA, kItemB, kItemC});
    const auto a = AddStockItem(kItemA);
    const auto b = AddStockItem(kItemB);
    const auto c = AddStockItem(kItemC);
    Deliver(BuildBuyListMessage(kStock, {{10, "1062"}, {20, "Rope"}, {30, "Oil Flask"}}));
    EXPECT_EQ(c->GetValue(), 10u);
    EXPECT_EQ(c->GetText(), u"Brass Lantern");
    EXPECT_EQ(b->GetValue(), 20u);
    EXPECT_EQ(b->GetText(), u"Rope");
    EXPECT_EQ(a->GetValue(), 30u);
    EXPECT_EQ(a->GetText(), u"Oil Flask");
    EXPECT_EQ(GetContainerManager()->GetContainerComponent(kStock)->GetGumpId(), 0x30u);
}

TEST_F(Shop, AMissingCandidateHoldsTheWalk)
{
    // B is not known (or has no status): every entry after C's is tried against it in vain.
    for (const bool bKnownWithoutStatus : {false, true})
    {
        // Containers delete their items as they go: the world is emptied first.
        std::map<uint64_t, std::shared_ptr<IQMObject>> gone;
        gone.swap(objects.world.objects);
        gone.clear();
        AddContainer(kStock, {kItemA, kItemB, kItemC});
        const auto a = AddStockItem(kItemA);
        const auto c = AddStockItem(kItemC);
        if (bKnownWithoutStatus)
            AddObject(kItemB, 0x0A25);
        Deliver(BuildBuyListMessage(kStock, {{10, "Lamp"}, {20, "Rope"}, {30, "Oil"}}));
        EXPECT_EQ(c->GetValue(), 10u) << bKnownWithoutStatus;
        EXPECT_EQ(a->GetValue(), 0u) << bKnownWithoutStatus;
        EXPECT_EQ(a->GetText(), u"") << bKnownWithoutStatus;
    }
}

TEST_F(Shop, AnUnknownStockOrOneWithoutContainerChangesNothing)
{
    const auto a = AddStockItem(kItemA);
    AddObject(kStock, 0x0E75); // no container component
    for (const uint32_t stock : {kStock, 0x40000699u})
    {
        Deliver(BuildBuyListMessage(stock, {{10, "Lamp"}}));
        EXPECT_EQ(a->GetValue(), 0u);
    }
}

TEST_F(Shop, ASellListFillsTheTablesAndOpensTheShop)
{
    constexpr uint32_t kCached = 0x40000610;
    constexpr uint32_t kUncached = 0x40000611;
    qm_items::GetItemPropertiesManager()->StoreProperties(kCached, 1, {});
    Deliver(BuildSellListMessage(
        kVendor, {{kCached, 0x0F3F, 0x21, 5, 12, "Arrows"}, {kUncached, 0x1BFB, 0, 2, 7, "1062"}}));
    const auto names = Read("WindowData.ShopData.Sell.Names", LuaData::kWStringTable);
    ASSERT_NE(names.GetWStringTable(), nullptr);
    EXPECT_EQ(*names.GetWStringTable(), (std::vector<std::u16string>{u"", u"Brass Lantern"}));
    const struct
    {
        const char* key;
        std::vector<double> values;
    } lists[] = {{"Ids", {kCached, kUncached}},
                 {"Types", {0x0F3F, 0x1BFB}},
                 {"Hues", {0x21, 0}},
                 {"Quantities", {5, 2}},
                 {"Prices", {12, 7}}};
    for (const auto& list : lists)
    {
        const auto values =
            Read((std::string("WindowData.ShopData.Sell.") + list.key).c_str(), LuaData::kNumberTable);
        ASSERT_NE(values.GetNumberTable(), nullptr) << list.key;
        EXPECT_EQ(*values.GetNumberTable(), list.values) << list.key;
    }
    EXPECT_TRUE(Boolean("WindowData.ShopData.IsSelling"));
    EXPECT_TRUE(manager->IsSelling());
    EXPECT_EQ(manager->GetVendorId(), kVendor);
    EXPECT_TRUE(IsShowing("Shopkeeper"));
    EXPECT_EQ(Number("SystemData.DynamicWindowId"), 0.0);
}

TEST_F(Shop, ASecondShopSurvivesOneCancel)
{
    Deliver(BuildOpenGumpMessage(kVendor, 0x30, 0));
    CorvUi::Window* const first = CorvUi::CorvelInterface::Get()->FindWindow("Shopkeeper");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(manager->IsSuppressingNextCancel());
    Deliver(BuildSellListMessage(kVendor, {{kItemA, 1, 0, 1, 1, "Rope"}}));
    EXPECT_TRUE(manager->IsSuppressingNextCancel());
    EXPECT_TRUE(IsShowing("Shopkeeper"));

    Raise(0x10028); // the old window's cancel
    EXPECT_FALSE(manager->IsSuppressingNextCancel());
    EXPECT_EQ(LuaType("WindowData.ShopData.Sell.Ids"), "table");
    EXPECT_EQ(LuaType("WindowData.ShopData.OfferIds"), "table");
    Raise(0x10028);
    for (const char* key : {"Sell.Names", "Sell.Ids", "Sell.Types", "Sell.Hues", "Sell.Quantities",
                            "Sell.Prices", "OfferIds", "OfferQuantities"})
        EXPECT_EQ(LuaType(std::string("WindowData.ShopData.") + key), "nil") << key;
    EXPECT_EQ(LuaType("WindowData.ShopData.IsSelling"), "boolean");
}

TEST_F(Shop, AnEmptyOfferSendsNothingButClearsTheTables)
{
    Deliver(BuildOpenGumpMessage(kVendor, 0x30, 0));
    Offer("{}", "{1}");
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(LuaType("WindowData.ShopData.OfferIds"), "nil");
    EXPECT_EQ(LuaType("WindowData.ShopData.OfferQuantities"), "nil");
}

TEST_F(Shop, OffersGoOutAsBuyOrSaleOfTheirPairs)
{
    const struct
    {
        bool selling;
        std::string ids;
        std::string quantities;
        Bytes sent;
    } cases[] = {
        {false, "{1073743361, 1234.9}", "{2, 70000}",
         BigEndianWriter()
             .U8(0x3B)
             .U16(22)
             .U32(kVendor)
             .U8(2)
             .U8(0x1A)
             .U32(kItemA)
             .U16(2)
             .U8(0x1A)
             .U32(1234)
             .U16(4464)
             .bytes},
        {true, "{1073743361, 1234.9}", "{2, 70000}",
         BigEndianWriter().U8(0x9F).U16(21).U32(kVendor).U16(2).U32(kItemA).U16(2).U32(1234).U16(4464).bytes},
        // Only the pairs present in both tables.
        {false, "{1073743361, 7}", "{3}",
         BigEndianWriter().U8(0x3B).U16(15).U32(kVendor).U8(2).U8(0x1A).U32(kItemA).U16(3).bytes},
    };
    for (const auto& c : cases)
    {
        if (c.selling)
            Deliver(BuildSellListMessage(kVendor, {}));
        else
            Deliver(BuildOpenGumpMessage(kVendor, 0x30, 0));
        if (manager->IsSuppressingNextCancel())
            Raise(0x10028); // the replaced window's cancel
        Offer(c.ids, c.quantities);
        EXPECT_EQ(TakeSent(), c.sent) << c.selling << " " << c.ids;
        EXPECT_EQ(LuaType("WindowData.ShopData.OfferIds"), "nil");
    }
}

class ContextMenu : public GumpManagerFixture
{
protected:
    void SetUp() override
    {
        GumpManagerFixture::SetUp();
        ASSERT_NE(CorvUi::CorvelInterface::Get()->CreateWindowFromTemplate("ContextMenu", "ContextMenu",
                                                                           "Root", false),
                  nullptr);
    }
};

TEST_F(ContextMenu, EntriesArePublishedInOrderAndTheMenuShown)
{
    Deliver(BuildContextMenuMessage(kVendor, {{3006103, 1, 0}, {3006150, 0xFFFF, 0x0020}, {3006107, 7, 1}}));
    EXPECT_EQ(Number("WindowData.ContextMenu.objectId"), kVendor);
    EXPECT_EQ(Number("WindowData.ContextMenu.returnCode"), 0.0);
    EXPECT_EQ(Number("WindowData.ContextMenu.hideMenu"), 0.0);
    const double expected[3][3] = {{3006103, 1, 0}, {3006150, -1, 32}, {3006107, 7, 1}};
    for (int i = 0; i < 3; ++i)
    {
        const std::string item = "WindowData.ContextMenu.menuItems[" + std::to_string(i + 1) + "].";
        EXPECT_EQ(Number((item + "tid").c_str()), expected[i][0]) << i;
        EXPECT_EQ(Number((item + "returnCode").c_str()), expected[i][1]) << i;
        EXPECT_EQ(Number((item + "flags").c_str()), expected[i][2]) << i;
    }
    EXPECT_EQ(LuaType("WindowData.ContextMenu.menuItems[4]"), "nil");
    EXPECT_TRUE(IsShowing("ContextMenu"));
}

TEST_F(ContextMenu, AHiddenMenuIsWrittenNotShownAndTheFlagReset)
{
    Deliver(BuildContextMenuMessage(kVendor, {{3006103, 1, 0}, {3006150, 2, 0}}));
    ASSERT_TRUE(Run("WindowData.ContextMenu.hideMenu = 1"));
    CorvUi::CorvelInterface::Get()->SetShowing("ContextMenu", false);
    Deliver(BuildContextMenuMessage(kItemA, {{3006200, 9, 0}}));
    EXPECT_FALSE(IsShowing("ContextMenu"));
    EXPECT_EQ(Number("WindowData.ContextMenu.objectId"), kItemA);
    EXPECT_EQ(Number("WindowData.ContextMenu.menuItems[1].tid"), 3006200.0);
    EXPECT_EQ(LuaType("WindowData.ContextMenu.menuItems[2]"), "nil");
    EXPECT_EQ(Number("WindowData.ContextMenu.hideMenu"), 0.0);
}

TEST_F(ContextMenu, AMenuWithoutEntriesStillShows)
{
    Deliver(BuildContextMenuMessage(kVendor, {}));
    EXPECT_EQ(LuaType("WindowData.ContextMenu.menuItems"), "table");
    EXPECT_EQ(LuaType("WindowData.ContextMenu.menuItems[1]"), "nil");
    EXPECT_TRUE(IsShowing("ContextMenu"));
}

// The collected objects in order, those on screen, and the filter kind asked for.
class FakeHandleWorld final : public qm_gumps::IGumpObjectHandleWorld
{
public:
    void CollectObjects(uint32_t filterKind, std::vector<std::shared_ptr<IQMObject>>& out) override
    {
        kinds.push_back(filterKind);
        out.insert(out.end(), collected.begin(), collected.end());
    }
    bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) override
    {
        x = static_cast<int32_t>(point.x);
        y = static_cast<int32_t>(point.y);
        return point.x >= 0.0f;
    }
    std::vector<std::shared_ptr<IQMObject>> collected;
    std::vector<uint32_t> kinds;
};

qm_gumps::ObjectHandleSettings g_handleSettings;

class ObjectHandles : public GumpManagerFixture
{
protected:
    void SetUp() override
    {
        GumpManagerFixture::SetUp();
        g_handleSettings = {};
        qm_gumps::SetObjectHandleSettingsSource([] { return g_handleSettings; });
        slot.emplace(&world);
    }
    void TearDown() override
    {
        slot.reset();
        qm_gumps::SetObjectHandleSettingsSource(nullptr);
        GumpManagerFixture::TearDown();
    }
    std::shared_ptr<QMObject> Collected(std::shared_ptr<QMObject> object, bool onScreen, bool named)
    {
        object->SetWorldPosition(NiPoint3(onScreen ? 10.0f : -10.0f, 20.0f, 0.0f));
        if (named)
            qm_items::GetItemPropertiesManager()->StoreProperties(static_cast<uint32_t>(object->GetId()), 1,
                                                                  {});
        world.collected.push_back(object);
        return object;
    }
    std::vector<double> Numbers(const char* name)
    {
        const LuaData data = Read(name, LuaData::kNumberTable);
        return data.GetNumberTable() != nullptr ? *data.GetNumberTable() : std::vector<double>{};
    }
    size_t Delivered(uint32_t id)
    {
        CorvUi::CorvelInterface::Get()->Update(0.0f);
        const size_t count = Dispatched(id);
        shell.bus.dispatched.clear();
        return count;
    }

    FakeHandleWorld world;
    std::optional<ScopedService<qm_gumps::IGumpObjectHandleWorld>> slot;
};

TEST_F(ObjectHandles, OnlyNamedObjectsOnScreenGetHandles)
{
    g_handleSettings = {3, -1};
    Collected(AddObject(kItemA, 0x0A25), true, true);
    auto marked = Collected(AddMobile(0x00000701), true, true);
    std::static_pointer_cast<QMObjectComponentMobileStatus>(marked->GetComponent(kComponentStatus))
        ->GetStatusBlock()
        .Notoriety = 3;
    Collected(AddObject(0x00000702, 10000400), true, true); // a mobile without status
    Collected(AddObject(kItemB, 0x0A25), false, true);      // off screen
    Collected(AddObject(kItemC, 0x0A25), true, false);      // no properties
    manager->CreateObjectHandles();
    EXPECT_EQ(world.kinds, std::vector<uint32_t>{3});
    EXPECT_EQ(Numbers("WindowData.ObjectHandle.ObjectId"), (std::vector<double>{kItemA, 0x701, 0x702}));
    EXPECT_EQ(Numbers("WindowData.ObjectHandle.Notoriety"), (std::vector<double>{-1, 3, -1}));
    const LuaData mobiles = Read("WindowData.ObjectHandle.IsMobile", LuaData::kBooleanTable);
    ASSERT_NE(mobiles.GetBooleanTable(), nullptr);
    EXPECT_EQ(*mobiles.GetBooleanTable(), (std::vector<bool>{false, true, true}));
    const LuaData names = Read("WindowData.ObjectHandle.Names", LuaData::kWStringTable);
    ASSERT_NE(names.GetWStringTable(), nullptr);
    EXPECT_EQ(names.GetWStringTable()->size(), 3u);
    EXPECT_EQ(Delivered(qm_gumps::kEventCreateObjectHandles), 1u);
}

TEST_F(ObjectHandles, TheSizeLimitCountsEveryObjectExamined)
{
    g_handleSettings = {0, 10};
    for (uint32_t i = 0; i < 15; ++i)
        Collected(AddObject(0x40000800 + i, 0x0A25), true, i >= 10);
    manager->CreateObjectHandles();
    EXPECT_TRUE(Numbers("WindowData.ObjectHandle.ObjectId").empty());
    EXPECT_EQ(LuaType("WindowData.ObjectHandle.ObjectId"), "table");

    g_handleSettings = {0, -1};
    manager->CreateObjectHandles();
    EXPECT_EQ(Numbers("WindowData.ObjectHandle.ObjectId").size(), 5u);
}

TEST_F(ObjectHandles, DestroyingRemovesTheFourTables)
{
    Collected(AddObject(kItemA, 0x0A25), true, true);
    manager->CreateObjectHandles();
    Delivered(qm_gumps::kEventCreateObjectHandles);
    manager->DestroyObjectHandles();
    for (const char* key : {"Names", "ObjectId", "IsMobile", "Notoriety"})
        EXPECT_EQ(LuaType(std::string("WindowData.ObjectHandle.") + key), "nil") << key;
    EXPECT_EQ(Delivered(qm_gumps::kEventDestroyObjectHandles), 1u);
}

TEST_F(GumpManagerFixture, CourseMapMessagesReachTheCharts)
{
    constexpr uint32_t kChart = 0x40000900;
    BigEndianWriter details;
    details.U32(kChart).U16(0x139D).U16(16).U16(32).U16(48).U16(64).U16(300).U16(300);
    Deliver(FrameMessage(0x90, details.bytes, false));
    ASSERT_NE(qm_maps::FindCourseMap(kChart), nullptr);
    EXPECT_EQ(qm_maps::FindCourseMap(kChart)->GetFacet(), 0u);
    EXPECT_EQ(qm_maps::FindCourseMap(kChart)->GetLeft(), 16);

    BigEndianWriter withFacet = details;
    withFacet.bytes[2] = 0x0A; // another chart
    withFacet.U16(3);
    Deliver(FrameMessage(0xF5, withFacet.bytes, false));
    ASSERT_NE(qm_maps::FindCourseMap(kChart + 0x100), nullptr);
    EXPECT_EQ(qm_maps::FindCourseMap(kChart + 0x100)->GetFacet(), 3u);

    // A short chart has no area and opens nothing.
    Deliver(FrameMessage(0x90, BigEndianWriter().U32(0x40000C00).U16(0).U16(16).bytes, false));
    EXPECT_EQ(qm_maps::FindCourseMap(0x40000C00), nullptr);

    Deliver(FrameMessage(0x56, BigEndianWriter().U32(kChart).U8(1).U8(0).U16(20).U16(40).bytes, false));
    EXPECT_EQ(qm_maps::FindCourseMap(kChart)->GetPoints(), (std::vector<qm_maps::CoursePoint>{{20, 40, 0}}));
}

TEST_F(GumpManagerFixture, TheMapCommandIsElevenBytes)
{
    qm_gumps::SendCourseMapCommand(4660, 1, 0, 100, 200);
    EXPECT_EQ(TakeSent(), (Bytes{0x56, 0x00, 0x00, 0x12, 0x34, 0x01, 0x00, 0x00, 0x64, 0x00, 0xC8}));
}

TEST_F(GumpManagerFixture, SpellbookContentsFillOrUpdateTheBooksComponent)
{
    constexpr uint32_t kBook = 0x40000B00;
    auto book = AddObject(kBook, 0x0EFA);
    ASSERT_TRUE(
        Run(("RegisterWindowData(WindowData.Spellbook.Type, " + std::to_string(kBook) + ")").c_str()));
    const auto event = static_cast<uint32_t>(Number("WindowData.Spellbook.Event"));
    shell.bus.dispatched.clear();

    Deliver(BuildSpellbookContentsMessage(kBook, 0x0EFA, 1, {0x01, 0, 0, 0, 0, 0, 0, 0x80}));
    const auto first =
        std::dynamic_pointer_cast<QMObjectComponentSpellbook>(book->GetComponent(kComponentSpellbook));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSpellsLow(), 1u);
    EXPECT_EQ(first->GetSpellsHigh(), 0x80000000u);
    EXPECT_TRUE(first->HasSpell(1));
    EXPECT_TRUE(first->HasSpell(64));
    EXPECT_FALSE(first->HasSpell(2));
    EXPECT_EQ(first->GetObjType(), 0x0EFA);
    EXPECT_EQ(first->GetFirstSpellNum(), 1);

    Deliver(BuildSpellbookContentsMessage(kBook, 0x2253, 101, {0x00, 0x02, 0, 0, 0x10, 0, 0, 0}));
    EXPECT_EQ(book->GetComponent(kComponentSpellbook), first);
    EXPECT_EQ(first->GetSpellsLow(), 0x0200u);
    EXPECT_EQ(first->GetSpellsHigh(), 0x10u);
    EXPECT_EQ(first->GetFirstSpellNum(), 101);

    // A book the client does not know: its model is still published.
    Deliver(BuildSpellbookContentsMessage(0x40000B01, 0x0EFA, 1, {1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Dispatched(event), 2u);
}
} // namespace
} // namespace GumpManagerTest
