// The paperdoll, spellbook and equipment-slot models.
#include "MiniModelTestSupport.h"

#include "game_ui/minimodels/PaperdollModels.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentSpellbook.h"

namespace PaperdollModelsTest
{
namespace
{
using namespace MiniModelTest;

constexpr uint32_t kMobile = 0x2002;
constexpr uint32_t kShirt = 0x4001;
constexpr uint32_t kHelm = 0x4002;
constexpr uint32_t kPack = 0x4003;
constexpr uint32_t kBook = 0x4010;

class PaperdollModels : public MiniModelFixture
{
protected:
    std::shared_ptr<QMObjectComponentEquipment> GiveEquipment(const std::shared_ptr<QMObject>& mobile)
    {
        auto equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(mobile, nullptr);
        mobile->AddComponent(kComponentEquipment, equipment);
        return equipment;
    }
    std::shared_ptr<QMObject> AddItem(uint32_t id, uint32_t type, uint32_t displayType, uint32_t hue)
    {
        auto item = AddObject(id, type, nullptr);
        item->SetDisplayGraphic(displayType);
        item->SetHue(hue);
        return item;
    }
    std::shared_ptr<QMObject> AddBook(uint16_t kind, uint16_t first, uint32_t low, uint32_t high)
    {
        auto book = AddObject(kBook, 0x0EFA, nullptr);
        auto spellbook = std::make_shared<QMObjectComponentSpellbook>(kind, first, low, high);
        spellbook->Attach(book, nullptr);
        book->AddComponent(kComponentSpellbook, spellbook);
        return book;
    }
    std::string Slot(int slot, const std::string& field)
    {
        return "WindowData.Paperdoll[" + std::to_string(kMobile) + "][" + std::to_string(slot) + "]." + field;
    }
    std::string Spells()
    {
        return String("table.concat(WindowData.Spellbook[" + std::to_string(kBook) + "].spells, '')");
    }
};

TEST_F(PaperdollModels, EachSlotShowsTheItemOnItsLayer)
{
    auto mobile = AddMobile(kMobile, 10, 10);
    auto equipment = GiveEquipment(mobile);
    AddItem(kShirt, 0x1517, 0x1518, 0);
    AddItem(kHelm, 0x1408, 0x1408, 0x21);
    AddItem(kPack, 0x0E75, 0x0E75, 0);
    neighbours.icons[0x1518] = {"shirt", 116, 29};
    neighbours.icons[0x1408] = {"helm", 40, 40};
    equipment->SetLayerItem(kShirt, 5);
    equipment->SetLayerItem(kHelm, 6);
    equipment->SetLayerItem(kPack, QMObjectComponentEquipment::kBackpackLayer);
    Listen(12);

    ASSERT_TRUE(Run("RegisterWindowData(12, " + std::to_string(kMobile) + ")"));
    // The slot table: slot 1 shows layer 6, slot 14 layer 5.
    EXPECT_EQ(Number(Slot(1, "slotId")), kHelm);
    EXPECT_EQ(Number(Slot(1, "objectType")), 0x1408);
    EXPECT_EQ(String(Slot(1, "iconName")), "helm");
    EXPECT_EQ(Number(Slot(1, "iconScale")), 1.0);
    EXPECT_EQ(Number(Slot(1, "hueId")), 0x21);
    EXPECT_FALSE(IsNil(Slot(1, "hue.r")));
    EXPECT_EQ(Number(Slot(14, "slotId")), kShirt);
    EXPECT_EQ(String(Slot(14, "iconName")), "shirt");
    EXPECT_EQ(Number(Slot(14, "iconScale")), 0.5);
    EXPECT_EQ(Number(Slot(14, "newWidth")), 58.0);
    EXPECT_EQ(Number(Slot(14, "newHeight")), 15.0);
    EXPECT_EQ(Number(Slot(14, "hue.r")), 255.0) << "hue 0 is drawn as it is";
    // An empty layer: slotId 0 and the zero scale, nothing else.
    EXPECT_EQ(Number(Slot(2, "slotId")), 0.0);
    EXPECT_EQ(Number(Slot(2, "iconScale")), 0.0);
    EXPECT_TRUE(IsNil(Slot(2, "objectType")));
    EXPECT_TRUE(IsNil("WindowData.Paperdoll[" + std::to_string(kMobile) + "][20]")) << "19 slots";
    EXPECT_EQ(Number("WindowData.Paperdoll[" + std::to_string(kMobile) + "].numSlots"), 19.0);
    EXPECT_EQ(Number("WindowData.Paperdoll[" + std::to_string(kMobile) + "].backpackId"), kPack);
    EXPECT_EQ(Heard(), "") << "a registration writes without an event";

    qm_minimodels::UpdateMiniModel(&Table(), 12, kMobile);
    EXPECT_EQ(Heard(), "12:" + std::to_string(kMobile));
}

TEST_F(PaperdollModels, TheSlotTableCoversItsNineteenLayers)
{
    auto mobile = AddMobile(kMobile, 10, 10);
    auto equipment = GiveEquipment(mobile);
    // Every layer holds an unknown item whose id names the layer.
    for (int32_t layer = 0; layer < QMObjectComponentEquipment::kLayerCount; ++layer)
        equipment->SetLayerItem(0x9000u + static_cast<uint32_t>(layer), layer);
    ASSERT_TRUE(Run("RegisterWindowData(12, " + std::to_string(kMobile) + ")"));
    const int expected[19] = {6, 10, 19, 1, 8, 4, 18, 13, 14, 2, 7, 9, 3, 5, 12, 17, 20, 22, 23};
    for (int slot = 1; slot <= 19; ++slot)
        EXPECT_EQ(Number(Slot(slot, "slotId")), 0x9000 + expected[slot - 1]) << "slot " << slot;
}

TEST_F(PaperdollModels, AnUnknownItemWritesItsIdAndTheZeroScaleOnly)
{
    auto mobile = AddMobile(kMobile, 10, 10);
    GiveEquipment(mobile)->SetLayerItem(0x7777, 6);
    ASSERT_TRUE(Run("RegisterWindowData(12, " + std::to_string(kMobile) + ")"));
    EXPECT_EQ(Number(Slot(1, "slotId")), 0x7777);
    EXPECT_EQ(Number(Slot(1, "iconScale")), 0.0);
    for (const char* field : {"objectType", "iconName", "newWidth", "newHeight", "hueId", "hue"})
        EXPECT_TRUE(IsNil(Slot(1, field))) << field;
}

TEST_F(PaperdollModels, AnItemWithoutAnIconGetsAnEmptyNameAndZeroSizes)
{
    auto mobile = AddMobile(kMobile, 10, 10);
    AddItem(kHelm, 0x1408, 0x1408, 0);
    GiveEquipment(mobile)->SetLayerItem(kHelm, 6);
    ASSERT_TRUE(Run("RegisterWindowData(12, " + std::to_string(kMobile) + ")"));
    EXPECT_EQ(String(Slot(1, "iconName")), "");
    EXPECT_EQ(Number(Slot(1, "iconScale")), 0.0);
    EXPECT_EQ(Number(Slot(1, "newWidth")), 0.0);
    EXPECT_EQ(Number(Slot(1, "objectType")), 0x1408);
    ASSERT_TRUE(Run("UnregisterWindowData(12, " + std::to_string(kMobile) + ")"));
    EXPECT_EQ(neighbours.iconReferences[0x1408], 0) << "no reference was taken, none is given back";
}

TEST_F(PaperdollModels, IconReferencesDoNotBuildUpAndAllGoWithTheLastUnregistration)
{
    auto mobile = AddMobile(kMobile, 10, 10);
    auto equipment = GiveEquipment(mobile);
    AddItem(kShirt, 0x1517, 0x1518, 0);
    AddItem(kHelm, 0x1408, 0x1408, 0);
    neighbours.icons[0x1518] = {"shirt", 20, 20};
    neighbours.icons[0x1408] = {"helm", 20, 20};
    equipment->SetLayerItem(kShirt, 5);
    equipment->SetLayerItem(kHelm, 6);
    const std::string id = std::to_string(kMobile);
    ASSERT_TRUE(Run("RegisterWindowData(12, " + id + ") RegisterWindowData(12, " + id + ")"));
    for (int i = 0; i < 3; ++i)
        qm_minimodels::UpdateMiniModel(&Table(), 12, kMobile);
    EXPECT_EQ(neighbours.iconReferences[0x1518], 1);
    EXPECT_EQ(neighbours.iconReferences[0x1408], 1);

    // The helm comes off: its reference goes with the next write.
    equipment->SetLayerItem(0, 6);
    qm_minimodels::UpdateMiniModel(&Table(), 12, kMobile);
    EXPECT_EQ(neighbours.iconReferences[0x1408], 0);
    EXPECT_EQ(neighbours.iconReferences[0x1518], 1);

    ASSERT_TRUE(Run("UnregisterWindowData(12, " + id + ")"));
    EXPECT_EQ(neighbours.iconReferences[0x1518], 1) << "one window still shows it";
    ASSERT_TRUE(Run("UnregisterWindowData(12, " + id + ")"));
    EXPECT_EQ(neighbours.iconReferences[0x1518], 0);
    EXPECT_TRUE(IsNil("WindowData.Paperdoll[" + id + "]"));
}

TEST_F(PaperdollModels, TheTextureIsHeldWhileRegisteredEvenWithoutEquipment)
{
    auto mobile = AddMobile(kMobile, 10, 10);
    auto& model = static_cast<qm_minimodels::CMM_Paperdoll&>(Model(12));
    const std::string id = std::to_string(kMobile);
    Listen(12);
    ASSERT_TRUE(Run("RegisterWindowData(12, " + id + ") RegisterWindowData(12, " + id + ")"));
    EXPECT_EQ(paperdolls.requests[kMobile], 1);
    EXPECT_TRUE(model.HoldsTexture(kMobile));
    EXPECT_EQ(paperdolls.Outside(kMobile), 1);
    EXPECT_TRUE(IsNil("WindowData.Paperdoll[" + id + "]")) << "no equipment: nothing written";
    qm_minimodels::UpdateMiniModel(&Table(), 12, kMobile);
    EXPECT_EQ(Heard(), "") << "nothing written, no event";

    // With equipment the texture is redrawn on each write.
    GiveEquipment(mobile);
    const int before = paperdolls.cache[kMobile]->rebuilds;
    qm_minimodels::UpdateMiniModel(&Table(), 12, kMobile);
    EXPECT_EQ(paperdolls.cache[kMobile]->rebuilds, before + 1);
    EXPECT_EQ(Heard(), "12:" + id);

    ASSERT_TRUE(Run("UnregisterWindowData(12, " + id + ")"));
    EXPECT_EQ(paperdolls.releases[kMobile], 0);
    ASSERT_TRUE(Run("UnregisterWindowData(12, " + id + ")"));
    EXPECT_EQ(paperdolls.releases[kMobile], 1);
    EXPECT_FALSE(model.HoldsTexture(kMobile));
    EXPECT_EQ(paperdolls.cache.count(kMobile), 0u) << "the cache let the texture go";
}

TEST_F(PaperdollModels, SpellbookPublishesItsKindFirstSpellAndContents)
{
    struct Case
    {
        uint32_t low;
        uint32_t high;
        std::string spells;
    };
    const Case cases[] = {
        {1u, 0u, "1" + std::string(63, '0')},
        {0xFFFFFFFFu, 0xFFFFFFFFu, std::string(64, '1')},
        {0u, 0u, std::string(64, '0')},
        {0x80000000u, 0x00000001u, std::string(31, '0') + "11" + std::string(31, '0')},
    };
    for (const Case& c : cases)
    {
        AddBook(0x0EFA, 101, c.low, c.high);
        ASSERT_TRUE(Run("RegisterWindowData(13, " + std::to_string(kBook) + ")"));
        EXPECT_EQ(Spells(), c.spells);
        EXPECT_EQ(Number("WindowData.Spellbook[" + std::to_string(kBook) + "].objType"), 0x0EFA);
        EXPECT_EQ(Number("WindowData.Spellbook[" + std::to_string(kBook) + "].firstSpellNum"), 101.0);
        ASSERT_TRUE(Run("UnregisterWindowData(13, " + std::to_string(kBook) + ")"));
    }
}

TEST_F(PaperdollModels, SpellbookPushRaisesItsEventOnlyForABook)
{
    auto book = AddBook(0x2253, 201, 0, 0);
    Listen(13);
    ASSERT_TRUE(Run("RegisterWindowData(13, " + std::to_string(kBook) + ")"));
    std::static_pointer_cast<QMObjectComponentSpellbook>(book->GetComponent(kComponentSpellbook))
        ->SetContents(0x2253, 201, 4, 0);
    qm_minimodels::UpdateMiniModel(&Table(), 13, kBook);
    EXPECT_EQ(Heard(), "13:" + std::to_string(kBook));
    EXPECT_EQ(Spells(), "001" + std::string(61, '0'));

    book->RemoveComponent(kComponentSpellbook);
    qm_minimodels::UpdateMiniModel(&Table(), 13, kBook);
    EXPECT_EQ(Heard(), "13:" + std::to_string(kBook)) << "no spellbook component: no event";
}

TEST_F(PaperdollModels, EquipmentSlotShowsThePlayersItemOnTheLayer)
{
    auto player = AddPlayer(0x1001);
    auto equipment = GiveEquipment(player);
    AddItem(kHelm, 0x1408, 0x1408, 0);
    equipment->SetLayerItem(kHelm, 6);
    equipment->SetLayerItem(0x7777, 5);
    Listen(17);
    ASSERT_TRUE(Run("RegisterWindowData(17, 6) RegisterWindowData(17, 5) RegisterWindowData(17, 2)"));
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[6].objectId"), kHelm);
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[6].objectType"), 0x1408);
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[5].objectId"), 0x7777);
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[5].objectType"), 0.0) << "not a known object";
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[2].objectId"), 0.0);
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[2].objectType"), 0.0);

    equipment->SetLayerItem(0, 6);
    qm_minimodels::QueueMiniModelUpdate(&Table(), 17, 6);
    qm_minimodels::FlushMiniModelUpdates(&Table());
    EXPECT_EQ(Heard(), "17:6");
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[6].objectId"), 0.0);
}

TEST_F(PaperdollModels, EquipmentSlotBeyondTheWornLayersFindsNothing)
{
    auto player = AddPlayer(0x1001);
    auto equipment = GiveEquipment(player);
    equipment->SetLayerItem(0x5555, 29);
    ASSERT_TRUE(Run("RegisterWindowData(17, 29) RegisterWindowData(17, 300)"));
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[29].objectId"), 0.0);
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[29].objectType"), 0.0);
    EXPECT_EQ(Number("WindowData.PlayerEquipmentSlot[300].objectId"), 0.0);
}

TEST_F(PaperdollModels, EquipmentSlotWithoutAPlayerOrEquipmentWritesNothing)
{
    Listen(17);
    ASSERT_TRUE(Run("RegisterWindowData(17, 6)"));
    EXPECT_TRUE(IsNil("WindowData.PlayerEquipmentSlot[6]"));
    AddPlayer(0x1001);
    qm_minimodels::UpdateMiniModel(&Table(), 17, 6);
    EXPECT_TRUE(IsNil("WindowData.PlayerEquipmentSlot[6]"));
    EXPECT_EQ(Heard(), "");
}
} // namespace
} // namespace PaperdollModelsTest
