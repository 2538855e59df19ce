// Delay, equip and unequip sets, arm/disarm, target by resource and equip last weapon: their
// runs, requests, saved forms and readers.
#include "game_ui/actions/EquipmentActions.h"

#include "tests/game_ui/actions/ActingActionsFixture.h"

#include <tinyxml.h>

#include <string>
#include <vector>

namespace
{
using namespace actingtest;
using qm_actions::kExecuteFinished;
using qm_actions::kExecuteNoEffect;
using qm_actions::kExecuteRunning;

constexpr uint64_t kSword = 0x4000'0801;
constexpr uint32_t kSwordType = 0x13B9;

class EquipmentActionsTest : public ActingFixture
{
protected:
    template <typename Action> std::shared_ptr<Action> Load(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        const TiXmlElement* element = document.RootElement();
        EXPECT_NE(element, nullptr) << xml;
        if (element == nullptr)
            return nullptr;
        return std::dynamic_pointer_cast<Action>(
            qm_actions::GetUserActionRegistry()->CreateFromSettings(*element));
    }
};

TEST_F(EquipmentActionsTest, ADelayCountsFramesAndStartsOverWhenItEnds)
{
    qm_actions::QMUserActionDelay delay;
    delay.SetDelay(2.5f);
    EXPECT_EQ(delay.Execute(1.0f, false), kExecuteRunning);
    EXPECT_EQ(delay.Execute(1.0f, false), kExecuteRunning);
    EXPECT_EQ(delay.Execute(1.0f, false), kExecuteFinished);
    EXPECT_EQ(delay.GetElapsed(), 0.0f);
    EXPECT_EQ(delay.Execute(1.0f, false), kExecuteRunning) << "ready for the next run";
    EXPECT_EQ(delay.Execute(0.0f, true), kExecuteFinished) << "interrupted";
    EXPECT_EQ(delay.GetElapsed(), 0.0f);
    delay.SetDelay(0.0f);
    EXPECT_EQ(delay.Execute(0.0f, false), kExecuteFinished);

    delay.SetDelay(2.5f);
    TiXmlElement element("UserAction");
    delay.Save(element);
    EXPECT_STREQ(element.Attribute("delay"), "2.50");
}

TEST_F(EquipmentActionsTest, ADelayLoadsOnlyWithAWholeNumber)
{
    struct Case
    {
        const char* xml;
        bool loads;
        float delay;
    };
    const Case cases[] = {
        {R"(<UserAction type="Delay" id="0" delay="1.25"/>)", true, 1.25f},
        {R"(<UserAction type="Delay" id="0" delay="3"/>)", true, 3.0f},
        {R"(<UserAction type="Delay" id="0" delay="1.5s"/>)", false, 0.0f},
        {R"(<UserAction type="Delay" id="0" delay=""/>)", false, 0.0f},
        {R"(<UserAction type="Delay" id="0"/>)", false, 0.0f},
        {R"(<UserAction type="Delay" id="x" delay="1"/>)", false, 0.0f},
    };
    for (const Case& c : cases)
    {
        const auto delay = Load<qm_actions::QMUserActionDelay>(c.xml);
        EXPECT_EQ(delay != nullptr, c.loads) << c.xml;
        if (delay != nullptr)
        {
            EXPECT_EQ(delay->GetDelay(), c.delay) << c.xml;
        }
    }
}

TEST_F(EquipmentActionsTest, AnEquipSetSendsItsListAndKeepsItInItsSavedForm)
{
    qm_actions::QMUserActionEquipItems equip;
    EXPECT_EQ(equip.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), (Bytes{0xEC, 0, 4, 0})) << "an empty list goes as count 0";
    EXPECT_TRUE(equip.AddItem(0x10));
    EXPECT_FALSE(equip.AddItem(0x10));
    EXPECT_TRUE(equip.AddItem(0xFFFFFFFF));
    equip.Execute(0.0f, false);
    EXPECT_EQ(TakeSent(), Join({{0xEC}, U16(12), {2}, U32(0x10), U32(0xFFFFFFFF)}));
    cursorKind = kTargetingCursorKind;
    equip.Execute(0.0f, false);
    EXPECT_TRUE(TakeSent().empty()) << "not while the target cursor shows";

    TiXmlElement element("UserAction");
    equip.Save(element);
    const TiXmlElement* first = element.FirstChildElement("EquipItem");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("targetId"), "16");
    EXPECT_STREQ(first->NextSiblingElement("EquipItem")->Attribute("targetId"), "-1");

    const auto loaded = Load<qm_actions::QMUserActionEquipItems>(
        R"(<UserAction type="EquipItems" id="0"><EquipItem targetId="16"/><EquipItem/>)"
        R"(<EquipItem targetId="-1"/><EquipItem targetId="abc"/><EquipItem targetId="16"/></UserAction>)");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetItems(), (std::vector<uint32_t>{16, 0xFFFFFFFF, 0}))
        << "a child without the id repeats the one before; no duplicates";
}

TEST_F(EquipmentActionsTest, AnEquipSetHoldsWhatOneRequestCanCarry)
{
    qm_actions::QMUserActionEquipItems equip;
    for (uint32_t id = 1; id <= 255; ++id)
        ASSERT_TRUE(equip.AddItem(id));
    EXPECT_FALSE(equip.AddItem(256));
    std::string xml = R"(<UserAction type="EquipItems" id="0">)";
    for (int id = 1; id <= 300; ++id)
        xml += "<EquipItem targetId=\"" + std::to_string(id) + "\"/>";
    xml += "</UserAction>";
    const auto loaded = Load<qm_actions::QMUserActionEquipItems>(xml.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetItems().size(), 255u);
    EXPECT_EQ(loaded->GetItems().back(), 255u);
}

TEST_F(EquipmentActionsTest, AddingTheWornItemsSkipsTheLayersThatAreNotClothes)
{
    const int32_t layers[] = {1, 2, 11, 13, 15, 16, 20, 24, 25};
    for (int32_t layer : layers)
        Wear(0x4000'0900 + static_cast<uint64_t>(layer), 0x1515, 0, layer);
    qm_actions::QMUserActionEquipItems equip;
    equip.AddItem(0x4000'0902);
    equip.AddEquippedItems();
    EXPECT_EQ(equip.GetItems(),
              (std::vector<uint32_t>{0x4000'0902, 0x4000'0901, static_cast<uint32_t>(kPouch), 0x4000'090D,
                                     0x4000'0914}));
}

TEST_F(EquipmentActionsTest, AnUnequipSetSendsItsLayersUpTo25)
{
    qm_actions::QMUserActionUnequipItems unequip;
    for (int i = 0; i < 25; ++i)
        unequip.AddSlot(static_cast<uint8_t>(i % 3 + 1));
    EXPECT_EQ(unequip.Execute(0.0f, false), kExecuteFinished);
    const Bytes sent = TakeSent();
    ASSERT_EQ(sent.size(), 4u + 50u);
    EXPECT_EQ(sent[3], 25);
    EXPECT_EQ((Bytes{sent[4], sent[5], sent[6], sent[7]}), (Bytes{0, 1, 0, 2}));
    unequip.AddSlot(4);
    unequip.Execute(0.0f, false);
    EXPECT_TRUE(TakeSent().empty()) << "26 layers are never sent";

    const auto loaded = Load<qm_actions::QMUserActionUnequipItems>(
        R"(<UserAction type="UnequipItems" id="0"><UnEquipSlot slot="5"/><UnEquipSlot/>)"
        R"(<UnEquipSlot slot="258"/></UserAction>)");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSlots(), (std::vector<uint8_t>{5, 5, 2}));
    loaded->RemoveSlot(5);
    EXPECT_EQ(loaded->GetSlots(), (std::vector<uint8_t>{5, 2}));
    EXPECT_TRUE(loaded->FindSlot(2));
    TiXmlElement element("UserAction");
    loaded->Save(element);
    EXPECT_STREQ(element.FirstChildElement("UnEquipSlot")->Attribute("slot"), "5");
}

TEST_F(EquipmentActionsTest, ArmAndDisarmAlternates)
{
    Wear(kSword, kSwordType, 0, 1);
    qm_actions::QMUserActionArmDisarm arm;
    arm.SetSlot(1);
    EXPECT_EQ(arm.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), Join({{0xED}, U16(6), {1}, U16(1)})) << "taken off";
    EXPECT_EQ(arm.GetObjectId(), static_cast<uint32_t>(kSword));
    equipment->SetLayerItem(0, 1);
    EXPECT_EQ(arm.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), Join({{0xEC}, U16(8), {1}, U32(static_cast<uint32_t>(kSword))})) << "put back on";

    qm_actions::QMUserActionArmDisarm layerZero;
    Wear(0x4000'0990, 0x1000, 0, 0);
    EXPECT_EQ(layerZero.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(layerZero.GetObjectId(), 0x4000'0990u) << "remembered";
    EXPECT_TRUE(TakeSent().empty()) << "layer 0 is never taken off";

    TiXmlElement element("UserAction");
    arm.Save(element);
    EXPECT_STREQ(element.Attribute("armDisarmSlot"), "1");
    EXPECT_STREQ(element.Attribute("armDisarmObjectId"), std::to_string(int32_t(kSword)).c_str());
}

TEST_F(EquipmentActionsTest, ASavedSlotPastTheLayersReadsAsEmpty)
{
    const auto arm = Load<qm_actions::QMUserActionArmDisarm>(
        R"(<UserAction type="ArmDisarm" id="0" armDisarmSlot="200" armDisarmObjectId="4660"/>)");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->GetSlot(), 200);
    EXPECT_EQ(arm->Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), Join({{0xEC}, U16(8), {1}, U32(4660)}))
        << "an empty layer: the remembered item goes on";
    const auto wrapped = Load<qm_actions::QMUserActionArmDisarm>(
        R"(<UserAction type="ArmDisarm" id="0" armDisarmSlot="-255"/>)");
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->GetSlot(), 1) << "cut to 8 bits";
    EXPECT_EQ(wrapped->GetObjectId(), 0u);
}

TEST_F(EquipmentActionsTest, TargetByResourceUsesTheNextCarriedToolOfItsKind)
{
    constexpr uint32_t kPickaxe = 0x0E86;
    qm_actions::QMUserActionTargetByResource resource;
    resource.useObjectId = qm_actions::MakeSpecialId(kPickaxe, 0);
    resource.resourceType = 2;
    EXPECT_EQ(resource.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), General(0x30, Join({U32(0), U16(2)}))) << "no tool: object 0 all the same";
    Put(0x4000'0A01, kPickaxe, 0, 1, backpack);
    resource.Execute(0.0f, false);
    EXPECT_EQ(TakeSent(), General(0x30, Join({U32(0x4000'0A01), U16(2)})));
    resource.useObjectId = 0;
    resource.Execute(0.0f, false);
    EXPECT_TRUE(TakeSent().empty()) << "no kind, nothing";

    resource.SetUseObjectInstance(0x4000'0A01);
    EXPECT_EQ(resource.useObjectId, qm_actions::MakeSpecialId(kPickaxe, 0));
    hasDragSlot = true;
    dragType = 0x0F39;
    dragHue = 7;
    resource.SetUseObjectInstance(0x999);
    EXPECT_EQ(resource.useObjectId, qm_actions::MakeSpecialId(0x0F39, 7)) << "the dragged item's kind";
    hasDragSlot = false;
    resource.SetUseObjectInstance(0x999);
    EXPECT_EQ(resource.useObjectId, 0u);

    const auto loaded = Load<qm_actions::QMUserActionTargetByResource>(
        R"(<UserAction type="TargetByResource" id="0" targetByResourceObjectId="-1")"
        R"( targetByResourceObjectType="65538" targetByResourceCategory="7"/>)");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->useObjectId, 0xFFFFFFFFu);
    EXPECT_EQ(loaded->resourceType, 2);
    EXPECT_EQ(loaded->resourceCategory, 7u);
    TiXmlElement element("UserAction");
    loaded->Save(element);
    EXPECT_STREQ(element.Attribute("targetByResourceObjectId"), "-1");
    EXPECT_STREQ(element.Attribute("targetByResourceObjectType"), "2");
}

TEST_F(EquipmentActionsTest, EquipLastWeaponNeedsThePlayer)
{
    qm_actions::QMUserActionEquipLastWeapon weapon;
    EXPECT_EQ(weapon.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), Join({{0xD7}, U16(9), U32(static_cast<uint32_t>(kPlayer)), U16(0x1E)}));
    fake.world.player.reset();
    EXPECT_EQ(weapon.Execute(0.0f, false), kExecuteNoEffect);
    EXPECT_TRUE(TakeSent().empty());
}
} // namespace
