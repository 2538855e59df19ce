// The item-properties cache: reading 0xD6 and 0xDC, the batched requests, formatting in the
// client's language, the recently-used bound, and the hover with its delay and highlights.
#include "game_ui/items/QMItemPropertiesManager.h"

#include "tests/game_ui/items/ItemPropertiesTestSupport.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

namespace
{
using namespace ItemPropertiesTest;

constexpr uint32_t kSword = 0x40000010;
constexpr uint32_t kShield = 0x40000020;
constexpr uint32_t kOrc = 0x00000321;

// ---- Reading the messages ----------------------------------------------------------------------

TEST(PropertyListReading, FieldsRecordsAndArgumentsAsTheServerSentThem)
{
    const Bytes bytes = PropertyListMessage(kSword, 7, {{1000, u"a\tb"}, {1002, u""}});
    auto message = Received(bytes);
    const qm_items::PropertyListRecord record = qm_items::ParsePropertyList(*message);
    EXPECT_EQ(record.serial, kSword);
    EXPECT_EQ(record.revision, 7u);
    ASSERT_EQ(record.records.size(), 2u) << "the closing id-0 record is dropped";
    EXPECT_EQ(record.records[0].id, 1000u);
    EXPECT_EQ(record.records[0].args, NetworkOrder(u"a\tb")) << "the argument keeps the network order";
    EXPECT_EQ(record.records[1].id, 1002u);
    EXPECT_TRUE(record.records[1].args.empty());
}

TEST(PropertyListReading, TheTextEndsAtItsFirstNulAndTheNextRecordFollowsTheCharactersRead)
{
    Bytes bytes = PropertyListMessage(kSword, 1, {}, false);
    PutU32(bytes, 1000);
    PutU16(bytes, 8); // four characters announced
    PutU16(bytes, u'x');
    PutU16(bytes, 0);
    // The reading position stands after the NUL: these bytes are read as the next record.
    PutU16(bytes, 0);
    PutU16(bytes, 1002);
    PutU32(bytes, 0);
    auto message = Received(bytes);
    const qm_items::PropertyListRecord record = qm_items::ParsePropertyList(*message);
    ASSERT_EQ(record.records.size(), 2u);
    EXPECT_EQ(record.records[0].args, NetworkOrder(u"x"));
    EXPECT_EQ(record.records[1].id, 1002u);
}

struct StrayCase
{
    size_t strayBytes;
};

class PropertyListStrayBytes : public ::testing::TestWithParam<StrayCase>
{
};

TEST_P(PropertyListStrayBytes, OneToThreeStrayBytesEndTheRecords)
{
    Bytes bytes = PropertyListMessage(kSword, 1, {{1000, u"x"}}, false);
    for (size_t i = 0; i < GetParam().strayBytes; ++i)
        bytes.push_back(0x41);
    auto message = Received(bytes);
    const qm_items::PropertyListRecord record = qm_items::ParsePropertyList(*message);
    ASSERT_EQ(record.records.size(), 1u);
    EXPECT_EQ(record.records[0].id, 1000u);
}

INSTANTIATE_TEST_SUITE_P(Stray, PropertyListStrayBytes,
                         ::testing::Values(StrayCase{1}, StrayCase{2}, StrayCase{3}));

TEST(PropertyListReading, ATruncatedMessageKeepsTheFieldsItCannotReadAtZero)
{
    Bytes bytes = PropertyListMessage(kSword, 9, {}, false);
    bytes.resize(3 + 2 + 3); // the serial cut short
    auto message = Received(bytes);
    const qm_items::PropertyListRecord record = qm_items::ParsePropertyList(*message);
    EXPECT_EQ(record.serial, 0u);
    EXPECT_EQ(record.revision, 0u);
    EXPECT_TRUE(record.records.empty());
}

TEST(PropertyListReading, AnAnnouncedTextLongerThanTheMessageIsCutAtItsEnd)
{
    Bytes bytes = PropertyListMessage(kSword, 1, {}, false);
    PutU32(bytes, 1000);
    PutU16(bytes, 400);
    PutU16(bytes, u'y');
    bytes.push_back(0x00); // half a character
    auto message = Received(bytes);
    const qm_items::PropertyListRecord record = qm_items::ParsePropertyList(*message);
    ASSERT_EQ(record.records.size(), 1u);
    EXPECT_EQ(record.records[0].args, NetworkOrder(u"y"));
}

TEST(NotorietyHighlight, TheTableAndEntryZeroOutsideIt)
{
    const float(&blue)[4] = qm_items::GetNotorietyHighlightColor(1);
    EXPECT_FLOAT_EQ(blue[0], 0.3f);
    EXPECT_FLOAT_EQ(blue[1], 0.65f);
    EXPECT_FLOAT_EQ(blue[2], 1.0f);
    for (const int32_t outside : {-1, 8, 255})
    {
        const float(&color)[4] = qm_items::GetNotorietyHighlightColor(outside);
        EXPECT_EQ(&color, &qm_items::GetNotorietyHighlightColor(0)) << outside;
    }
}

// ---- Revisions and requests --------------------------------------------------------------------

using ItemPropertiesCache = ItemPropertiesFixture;

TEST_F(ItemPropertiesCache, ANewerRevisionQueuesOneRequestAndAnOlderOrEqualOneNone)
{
    manager->OnPropertyRevision(Received(PropertyRevisionMessage(kSword, 0)));
    EXPECT_TRUE(manager->GetPendingRequests().empty()) << "revision 0 of an unknown serial";
    manager->OnPropertyRevision(Received(PropertyRevisionMessage(kSword, 3)));
    manager->OnPropertyRevision(Received(PropertyRevisionMessage(kSword, 4)));
    EXPECT_EQ(manager->GetPendingRequests(), (std::set<uint32_t>{kSword}));
    manager->SendPendingRequests();
    Bytes expected{0xD6, 0, 7};
    PutU32(expected, kSword);
    EXPECT_EQ(Sent(), expected);

    Store(kSword, 4, {{1002, u""}});
    const Bytes before = Sent();
    manager->OnPropertyRevision(Received(PropertyRevisionMessage(kSword, 4)));
    manager->OnPropertyRevision(Received(PropertyRevisionMessage(kSword, 2)));
    manager->SendPendingRequests();
    EXPECT_EQ(Sent(), before);
    manager->OnPropertyRevision(Received(PropertyRevisionMessage(kSword, 5)));
    EXPECT_EQ(manager->GetPendingRequests(), (std::set<uint32_t>{kSword}));
}

TEST_F(ItemPropertiesCache, ARevisionDoesNotTouchTheRecentlyUsedOrder)
{
    Store(kSword, 1, {{1002, u""}});
    Store(kShield, 1, {{1002, u""}});
    manager->OnPropertyRevision(Received(PropertyRevisionMessage(kSword, 2)));
    EXPECT_EQ(manager->GetRecentlyUsedOrder(), (std::vector<uint32_t>{kSword, kShield}));
    ASSERT_NE(manager->Find(kSword), nullptr);
    EXPECT_EQ(manager->GetRecentlyUsedOrder(), (std::vector<uint32_t>{kShield, kSword}))
        << "Find moves it back";
}

TEST_F(ItemPropertiesCache, PendingSerialsGoOutAscendingInMessagesOfAtMost1249)
{
    for (uint32_t i = 1250; i >= 1; --i)
        manager->RequestProperties(0x40000000 + i);
    manager->SendPendingRequests();
    const std::vector<Bytes> messages = SentMessages();
    ASSERT_EQ(messages.size(), 2u);
    ASSERT_EQ(messages[0].size(), 3u + 4u * 1249u);
    EXPECT_EQ(messages[0].size(), 4999u);
    EXPECT_EQ(messages[1].size(), 7u);
    uint32_t expected = 0x40000001;
    for (const Bytes& message : messages)
    {
        EXPECT_EQ(message[0], 0xD6);
        for (size_t at = 3; at + 4 <= message.size(); at += 4, ++expected)
        {
            const uint32_t serial = (static_cast<uint32_t>(message[at]) << 24) | (message[at + 1] << 16) |
                                    (message[at + 2] << 8) | message[at + 3];
            ASSERT_EQ(serial, expected);
        }
    }
    EXPECT_EQ(expected, 0x40000000u + 1251u);
    EXPECT_TRUE(manager->GetPendingRequests().empty());
    manager->SendPendingRequests();
    EXPECT_EQ(SentMessages().size(), 2u) << "an empty set sends nothing";
}

// ---- Storing and formatting --------------------------------------------------------------------

TEST_F(ItemPropertiesCache, LinesAreFormattedWithTheirTokensAndCapitalised)
{
    Store(kSword, 1, {{1000, u"sword\tsteel"}, {1001, u"6"}});
    EXPECT_EQ(Texts(kSword), (std::vector<std::string>{"A Sword Of Steel", "Weight: 6 Stones"}));
    std::u16string name;
    ASSERT_TRUE(manager->FindName(kSword, name));
    EXPECT_EQ(name, u"A Sword Of Steel");
    EXPECT_FALSE(manager->FindName(kShield, name)) << "no entry";
    EXPECT_FALSE(manager->FindName((1ull << 32) | kSword, name)) << "an id with a high word is no serial";
}

TEST_F(ItemPropertiesCache, ARepeatedStringIdKeepsOnlyTheLastLineAtTheEnd)
{
    Store(kSword, 1, {{1001, u"1"}, {1002, u""}, {1001, u"9"}});
    EXPECT_EQ(Texts(kSword), (std::vector<std::string>{"Blessed", "Weight: 9 Stones"}));
    const qm_items::ItemPropertyEntry* entry = manager->Find(kSword);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->lines.size(), 2u);
    EXPECT_EQ(entry->lines[1].id, 1001u);
    EXPECT_EQ(entry->lines[1].args, NetworkOrder(u"9"));
}

TEST_F(ItemPropertiesCache, AnIdZeroRecordInsideTheListAddsNoLine)
{
    Store(kSword, 1, {{1002, u""}, {0, u""}, {1001, u"2"}});
    EXPECT_EQ(Texts(kSword), (std::vector<std::string>{"Blessed", "Weight: 2 Stones"}));
}

TEST_F(ItemPropertiesCache, WithEnglishNamesOnlyTheNameLineIsEnglish)
{
    GetLanguageSettings()->SetLanguage(true, kGerman);
    Store(kSword, 1, {{1000, u"schwert\tstahl"}, {1001, u"6"}, {1002, u""}});
    EXPECT_EQ(Texts(kSword),
              (std::vector<std::string>{"A Schwert Of Stahl", "Gewicht: 6 Steine", "Gesegnet"}));
    GetLanguageSettings()->SetLanguage(false, kGerman);
    Store(kShield, 1, {{1000, u"schild\tholz"}});
    EXPECT_EQ(Texts(kShield), (std::vector<std::string>{"Ein Schild Aus Holz"}));
}

TEST_F(ItemPropertiesCache, ALanguageChangeReformatsEveryCachedLine)
{
    Store(kSword, 1, {{1000, u"sword\tsteel"}, {1002, u""}});
    ASSERT_EQ(Texts(kSword), (std::vector<std::string>{"A Sword Of Steel", "Blessed"}));
    manager->ReformatAll();
    EXPECT_EQ(Texts(kSword), (std::vector<std::string>{"A Sword Of Steel", "Blessed"}));
    GetLanguageSettings()->SetLanguage(false, kGerman);
    manager->ReformatAll();
    EXPECT_EQ(Texts(kSword), (std::vector<std::string>{"Ein Sword Aus Steel", "Gesegnet"}));
}

TEST_F(ItemPropertiesCache, AnIndirectNameLineTakesTheIdItNamesAndItsPlainText)
{
    AddText(kLanguageEnglish, 1076226, u"unused ~1_ID~");
    AddText(kLanguageEnglish, 1050000, u"plain lower text");
    Store(kSword, 1, {{1076226, u"1050000 extra"}});
    const qm_items::ItemPropertyEntry* entry = manager->Find(kSword);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->lines.size(), 1u);
    EXPECT_EQ(entry->lines[0].id, 1050000u);
    EXPECT_EQ(entry->lines[0].text, u"plain lower text") << "no tokens, no capitals";
}

TEST_F(ItemPropertiesCache, TheCopiedNameLineKeepsAtMost256Characters)
{
    AddText(kLanguageEnglish, 1042971, u"~1_TEXT~");
    const std::u16string longText(300, u'q');
    Store(kSword, 1, {{1042971, longText}});
    const qm_items::ItemPropertyEntry* entry = manager->Find(kSword);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->lines.size(), 1u);
    EXPECT_EQ(entry->lines[0].text.size(), 256u);
    EXPECT_EQ(entry->lines[0].text.substr(0, 2), u"Qq");
}

TEST_F(ItemPropertiesCache, ATextMissingFromEveryTableGivesAnEmptyLine)
{
    Store(kSword, 1, {{999999, u"x"}});
    EXPECT_EQ(Texts(kSword), (std::vector<std::string>{""}));
    EXPECT_EQ(qm_items::QMItemPropertiesManager::GetName(nullptr), u"");
}

TEST_F(ItemPropertiesCache, StoringQueuesTheModelsOfTheSerialAndItsObject)
{
    auto box = AddObject(kShield, 0x0E75, nullptr);
    box->SetHue(0x0021);
    box->SetFlags(0x200000);
    Store(kShield, 1, {{1002, u""}});
    using qm_minimodels::kModelContainer;
    using qm_minimodels::kModelItemProperties;
    using qm_minimodels::kModelObjectInfo;
    using qm_minimodels::kModelObjectTypeQuantity;
    EXPECT_EQ(Table().GetPending(kModelItemProperties), (std::set<uint32_t>{kShield}));
    EXPECT_EQ(Table().GetPending(kModelObjectInfo), (std::set<uint32_t>{kShield}));
    EXPECT_EQ(Table().GetPending(kModelContainer), (std::set<uint32_t>{kShield}));
    EXPECT_EQ(Table().GetPending(kModelObjectTypeQuantity), (std::set<uint32_t>{(0x0E75u << 16) | 0x21u}));
    Store(kSword, 1, {{1002, u""}});
    EXPECT_EQ(Table().GetPending(kModelObjectInfo), (std::set<uint32_t>{kShield, kSword}))
        << "a serial without an object is still cached and published";
    EXPECT_EQ(Table().GetPending(kModelContainer), (std::set<uint32_t>{kShield}));
}

TEST_F(ItemPropertiesCache, AMobileTakesTheListNameUnlessItsNameAlreadyShowsIt)
{
    AddText(kLanguageEnglish, 1050045, u"~1_PREFIX~~2_NAME~~3_SUFFIX~");
    auto orc = AddMobile(kOrc, 10, 10);
    Block(orc).SetMobName(u"");
    Store(kOrc, 1, {{1050045, u"\tgrimbold the very long named orc of the north\t"}});
    EXPECT_EQ(std::u16string(Block(orc).MobName), u"Grimbold The Very Long Named ") << "29 characters";
    EXPECT_EQ(Table().GetPending(qm_minimodels::kModelMobileName), (std::set<uint32_t>{kOrc}));

    auto other = AddMobile(kOrc + 1, 10, 10);
    Block(other).SetMobName(u"Lord Hilda The Bold");
    Store(kOrc + 1, 1, {{1050045, u"\thilda the bold\t"}});
    EXPECT_EQ(std::u16string(Block(other).MobName), u"Lord Hilda The Bold");
    EXPECT_EQ(Table().GetPending(qm_minimodels::kModelMobileName), (std::set<uint32_t>{kOrc}));
}

TEST_F(ItemPropertiesCache, The5001stSerialEvictsFiveHundredGoneObjectsFirst)
{
    for (uint32_t serial = 1; serial <= 5000; ++serial)
    {
        if (serial <= 100)
            AddObject(serial, 0x0F00, nullptr);
        manager->StoreProperties(serial, 1, {});
    }
    ASSERT_EQ(manager->GetEntryCount(), 5000u);
    manager->StoreProperties(5001, 1, {});
    EXPECT_EQ(manager->GetEntryCount(), 4501u);
    const std::vector<uint32_t> order = manager->GetRecentlyUsedOrder();
    ASSERT_EQ(order.size(), 4501u);
    for (uint32_t serial = 1; serial <= 100; ++serial)
        EXPECT_EQ(order[serial - 1], serial) << "existing objects stay";
    EXPECT_EQ(order[100], 601u) << "101 to 600 went";
    EXPECT_EQ(order.back(), 5001u);
    EXPECT_EQ(manager->Find(300), nullptr);
}

TEST_F(ItemPropertiesCache, WhenTooFewObjectsAreGoneTheLeastRecentlyUsedGoToo)
{
    for (uint32_t serial = 1; serial <= 5000; ++serial)
    {
        if (serial > 100)
            AddObject(serial, 0x0F00, nullptr);
        manager->StoreProperties(serial, 1, {});
    }
    ASSERT_NE(manager->Find(150), nullptr); // now the most recently used
    manager->StoreProperties(5001, 1, {});
    const std::vector<uint32_t> order = manager->GetRecentlyUsedOrder();
    ASSERT_EQ(order.size(), 4501u);
    EXPECT_EQ(order.front(), 502u) << "1-100 gone for their objects, then 101-501 from the front (150 moved)";
    EXPECT_NE(manager->Find(150), nullptr);
}

// ---- The hover ---------------------------------------------------------------------------------

class ItemPropertiesHover : public ItemPropertiesFixture
{
protected:
    void SetUp() override
    {
        ItemPropertiesFixture::SetUp();
        tooltip = ShowWindow("ItemProperties");
        ASSERT_NE(tooltip, nullptr);
        Listen(qm_minimodels::kModelItemProperties);
        ASSERT_TRUE(Run("RegisterWindowData(14, 0)"));
        sword = AddObject(kSword, 0x0F5E, nullptr);
        swordGraphics = GiveGraphics(sword, kGraphicsSprite);
        Store(kSword, 1, {{1002, u""}});
    }
    // One frame: the interface's update, then the object manager's.
    void Frame(uint32_t elapsed)
    {
        clock += elapsed;
        manager->UpdateHover();
        manager->UpdatePendingHover();
    }
    size_t Publications() { return ModelEvents(0x5000C); }
    double Var(const std::string& name) { return Number("WindowData.ItemProperties." + name); }

    CorvUi::Window* tooltip = nullptr;
    std::shared_ptr<QMObject> sword;
    std::shared_ptr<HighlightGraphics> swordGraphics;
};

TEST_F(ItemPropertiesHover, RegisteringWritesTheTypeConstants)
{
    EXPECT_EQ(Var("TYPE_NONE"), 0.0);
    EXPECT_EQ(Var("TYPE_ITEM"), 1.0);
    EXPECT_EQ(Var("TYPE_ACTION"), 2.0);
    EXPECT_EQ(Var("TYPE_WSTRINGDATA"), 3.0);
    EXPECT_EQ(Var("CurrentHover"), 0.0);
}

TEST_F(ItemPropertiesHover, AHoveredItemIsPublishedOnceStrictlyAfter250Milliseconds)
{
    picked = sword;
    Frame(0);
    EXPECT_EQ(manager->GetHoverId(), kSword);
    EXPECT_FALSE(tooltip->IsShowing()) << "a new hover hides the old tooltip";
    EXPECT_EQ(Var("CurrentHover"), static_cast<double>(kSword));
    EXPECT_EQ(Var("CurrentType"), 1.0);
    EXPECT_EQ(Var("WorldObject"), 1.0);
    EXPECT_EQ(swordGraphics->highlights, (std::vector<std::string>{"on 1.00 1.00 0.00 1.00"}));
    Frame(250);
    EXPECT_EQ(Publications(), 0u) << "250 ms is not more than 250";
    Frame(1);
    EXPECT_EQ(Publications(), 1u);
    EXPECT_FALSE(manager->IsHoverPending());
    EXPECT_EQ(String("WindowData.ItemProperties[0].PropertiesList[1] == towstring('Blessed')"), "true");
    Frame(500);
    EXPECT_EQ(Publications(), 1u) << "published once";

    picked.reset();
    Frame(16);
    EXPECT_EQ(manager->GetHoverId(), 0u);
    EXPECT_EQ(Var("CurrentHover"), 0.0);
    EXPECT_EQ(swordGraphics->highlights.back(), "off");
}

TEST_F(ItemPropertiesHover, AFreeformViewsHoverHighlightsANewIdOnceAndClearsOnZero)
{
    manager->SetHoverId(kSword);
    EXPECT_EQ(manager->GetHoverId(), kSword);
    EXPECT_EQ(swordGraphics->highlights, (std::vector<std::string>{"on 1.00 1.00 0.00 1.00"}));
    manager->SetHoverId(kSword);
    EXPECT_EQ(swordGraphics->highlights.size(), 1u) << "the same id keeps its highlight";
    manager->SetHoverId(0);
    EXPECT_EQ(manager->GetHoverId(), 0u);
    EXPECT_EQ(swordGraphics->highlights.back(), "off");
    EXPECT_FALSE(manager->HasHighlight());
}

TEST_F(ItemPropertiesHover, TheDelaySurvivesAWrapOfTheMillisecondClock)
{
    clock = 0xFFFFFFF0u;
    picked = sword;
    Frame(0);
    Frame(250); // the clock reads 0xEA now
    EXPECT_EQ(Publications(), 0u);
    Frame(1);
    EXPECT_EQ(Publications(), 1u);
}

TEST_F(ItemPropertiesHover, MovingAwayHidesTheTooltipAtOnce)
{
    picked = sword;
    Frame(0);
    Frame(300);
    ASSERT_EQ(Publications(), 1u);
    tooltip->SetShowing(true); // the UI showed it
    picked.reset();
    Frame(1);
    EXPECT_FALSE(tooltip->IsShowing());
    EXPECT_FALSE(manager->HasHighlight());
}

TEST_F(ItemPropertiesHover, AnItemWithoutCachedLinesShowsNothingAndIsNotHighlighted)
{
    auto shield = AddObject(kShield, 0x1B72, nullptr);
    auto graphics = GiveGraphics(shield, kGraphicsSprite);
    picked = shield;
    Frame(0);
    Frame(400);
    EXPECT_EQ(manager->GetHoverId(), 0u);
    EXPECT_EQ(Publications(), 0u);
    EXPECT_TRUE(graphics->highlights.empty());
}

TEST_F(ItemPropertiesHover, AnItemWornOnAHiddenLayerIsNeitherHighlightedNorPublished)
{
    auto wearer = AddMobile(kOrc, 10, 10);
    auto equipment = std::make_shared<QMObjectComponentEquipment>();
    equipment->Attach(wearer, nullptr);
    wearer->AddComponent(kComponentEquipment, equipment);
    equipment->SetLayerItem(kSword, 11);
    sword->SetWearerId(kOrc);
    picked = sword;
    Frame(0);
    Frame(400);
    EXPECT_EQ(Publications(), 0u);
    EXPECT_TRUE(manager->IsHoverPending());
    EXPECT_TRUE(swordGraphics->highlights.empty());

    equipment->SetLayerItem(0, 11);
    equipment->SetLayerItem(kSword, 5); // a visible layer
    Frame(1);
    EXPECT_EQ(Publications(), 1u);
}

TEST_F(ItemPropertiesHover, AnActionHoverFromTheUiWinsOverTheWorldObject)
{
    picked = sword;
    ASSERT_TRUE(Run("WindowData.ItemProperties.CurrentHover = 77 WindowData.ItemProperties.CurrentType = 2"));
    Frame(0);
    EXPECT_EQ(manager->GetHoverId(), 77u);
    EXPECT_EQ(manager->GetHoverType(), qm_items::kHoverAction);
    EXPECT_TRUE(swordGraphics->highlights.empty());
    Frame(251);
    EXPECT_EQ(Publications(), 1u) << "an action needs no cached list";
}

TEST_F(ItemPropertiesHover, AUiSlotHoverIsTakenWhenTheWorldHasNothing)
{
    Store(kShield, 1, {{1001, u"3"}});
    ASSERT_TRUE(Run("WindowData.ItemProperties.CurrentHover = " + std::to_string(kShield) +
                    " WindowData.ItemProperties.CurrentType = 1"));
    Frame(0);
    EXPECT_EQ(manager->GetHoverId(), kShield);
    EXPECT_EQ(Var("WorldObject"), 0.0);
    Frame(251);
    EXPECT_EQ(Publications(), 1u);
    EXPECT_EQ(String("WindowData.ItemProperties[0].PropertiesList[1] == towstring('Weight: 3 Stones')"),
              "true");
}

TEST_F(ItemPropertiesHover, AMobileIsTintedByItsNotorietyAndAnUnknownNotorietyIsWhite)
{
    auto orc = AddMobile(kOrc, 10, 10);
    auto graphics = GiveGraphics(orc, kGraphicsMobileAnimation);
    Store(kOrc, 1, {{1002, u""}});
    Block(orc).Notoriety = 6;
    picked = orc;
    Frame(0);
    EXPECT_EQ(graphics->highlights, (std::vector<std::string>{"on 1.00 0.30 0.50 1.00"}));
    Block(orc).Notoriety = 9;
    Frame(1);
    EXPECT_EQ(graphics->highlights.back(), "on 1.00 1.00 1.00 1.00");
}

TEST_F(ItemPropertiesHover, ClearHoverDropsTheHoverAndItsHighlight)
{
    picked = sword;
    Frame(0);
    tooltip->SetShowing(true);
    manager->ClearHover();
    EXPECT_EQ(manager->GetHoverId(), 0u);
    EXPECT_EQ(Var("CurrentHover"), 0.0);
    EXPECT_EQ(Var("CurrentType"), 0.0);
    EXPECT_FALSE(tooltip->IsShowing());
    EXPECT_EQ(swordGraphics->highlights.back(), "off");
}

TEST_F(ItemPropertiesHover, ANewListForTheHoveredSerialIsPublishedAgain)
{
    picked = sword;
    Frame(0);
    Frame(300);
    ASSERT_EQ(Publications(), 1u);
    Store(kSword, 2, {{1001, u"8"}});
    EXPECT_TRUE(manager->IsHoverPending());
    Frame(0);
    EXPECT_EQ(Publications(), 2u) << "the delay counts from the hover's start";
    EXPECT_EQ(String("WindowData.ItemProperties[0].PropertiesList[1] == towstring('Weight: 8 Stones')"),
              "true");
}
} // namespace
