// Spell, skill, ability, item, virtue, repeat, dismount and bandage actions: the requests they
// send, byte for byte, and what they publish and remember.
#include "game_ui/actions/ActingActions.h"

#include "tests/game_ui/actions/ActingActionsFixture.h"

#include <functional>
#include <vector>

namespace
{
using namespace actingtest;
using qm_actions::kExecuteFinished;
using qm_actions::kExecuteNoEffect;

constexpr uint64_t kOgre = 0x5000;
constexpr uint64_t kLantern = 0x4000'0300;

class ActingActionsTest : public ActingFixture
{
public:
    // A mobile the player may use or attack.
    void AddOgre()
    {
        std::shared_ptr<QMObject> ogre = AddObject(kOgre, 10'000'001);
        ogre->SetCountsAsMobile(true);
        world.AddMobile(kOgre, 1, 0, 5);
    }
    template <typename Action> int32_t Run(uint32_t id, int32_t targetType = 0, bool force = false)
    {
        Action action;
        action.SetId(id);
        action.SetTargetType(targetType);
        action.SetForceTarget(force);
        return action.Execute(0.0f, false);
    }
};

struct SentCase
{
    const char* what;
    std::function<void(ActingActionsTest&)> setUp;
    std::function<int32_t(ActingActionsTest&)> run;
    Bytes sent;
    int32_t result;
};

TEST_F(ActingActionsTest, RequestsAreSentInTheirPlainOrTargetedForm)
{
    using qm_actions::kCharacterListTargetedRequests;
    const SentCase cases[] = {
        {"legacy targeting: a spell on Self goes without a target",
         [](ActingActionsTest& t)
         {
             t.setting.legacy = true;
             t.characterListFlags = kCharacterListTargetedRequests;
         },
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionCastSpell>(kMendRow, 3); },
         General(0x1C, Join({U16(2), U16(2)})), kExecuteFinished},
        {"a forced object target with targeted requests",
         [](ActingActionsTest& t)
         {
             t.setting.legacy = true;
             t.characterListFlags = kCharacterListTargetedRequests;
             t.AddOgre();
         },
         [](ActingActionsTest&)
         {
             qm_actions::QMUserActionCastSpell spell;
             spell.SetId(9);
             spell.SetTargetType(4);
             spell.SetTargetId(static_cast<uint32_t>(kOgre));
             spell.SetForceTarget(true);
             return spell.Execute(0.0f, false);
         },
         General(0x2D, Join({U16(300), U32(static_cast<uint32_t>(kOgre))})), kExecuteFinished},
        {"a spell missing from the table sends nothing",
         nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionCastSpell>(8, 3); },
         {},
         kExecuteNoEffect},
        {"a skill on a target without targeted requests is the text command", nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionUseSkill>(35, 3); },
         TextCommand(0x24, "35 0"), kExecuteFinished},
        {"a skill on a target with targeted requests",
         [](ActingActionsTest& t) { t.characterListFlags = kCharacterListTargetedRequests; },
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionUseSkill>(35, 3); },
         General(0x2E, Join({U16(35), U32(static_cast<uint32_t>(kPlayer))})), kExecuteFinished},
        {"the racial ability always carries a target field", nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionRacialAbility>(3); },
         General(0x32, Join({U16(3), U32(0)})), kExecuteFinished},
        {"racial ability 0 does nothing",
         nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionRacialAbility>(0); },
         {},
         kExecuteNoEffect},
        {"using oneself unmounted opens the paperdoll", nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionUseItem>(kPlayer); },
         UseObject(static_cast<uint32_t>(kPlayer) | 0x80000000u), kExecuteFinished},
        {"using oneself mounted dismounts",
         [](ActingActionsTest& t) { t.fake.world.mounted.insert(kPlayer); },
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionUseItem>(kPlayer); },
         UseObject(static_cast<uint32_t>(kPlayer)), kExecuteFinished},
        {"a direct use of oneself mounted still opens the paperdoll",
         [](ActingActionsTest& t) { t.fake.world.mounted.insert(kPlayer); },
         [](ActingActionsTest&)
         {
             qm_actions::QMUserActionUseItem use;
             use.SetId(static_cast<uint32_t>(kPlayer));
             use.SetDirectUse(true);
             return use.Execute(0.0f, false);
         },
         UseObject(static_cast<uint32_t>(kPlayer) | 0x80000000u), kExecuteFinished},
        {"an object on a target with targeted requests",
         [](ActingActionsTest& t)
         {
             t.characterListFlags = kCharacterListTargetedRequests;
             t.AddObject(kLantern, 0x0A22);
         },
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionUseItem>(kLantern, 3); },
         General(0x2C, Join({U32(static_cast<uint32_t>(kLantern)), U32(static_cast<uint32_t>(kPlayer))})),
         kExecuteFinished},
        {"an unknown object",
         nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionUseItem>(0x777); },
         {},
         kExecuteNoEffect},
        {"no war-mode state",
         [](ActingActionsTest& t) { t.world.hasWarMode = false; },
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionUseItem>(kPlayer); },
         {},
         kExecuteNoEffect},
        {"a virtue is its number and a blank", nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionInvokeVirtue>(0xFFFFFFFF); },
         TextCommand(0xF4, "-1 "), kExecuteFinished},
        {"dismount while mounted", [](ActingActionsTest& t) { t.fake.world.mounted.insert(kPlayer); },
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionDismount>(0); },
         UseObject(static_cast<uint32_t>(kPlayer)), kExecuteFinished},
        {"dismount on foot",
         nullptr,
         [](ActingActionsTest& t) { return t.Run<qm_actions::QMUserActionDismount>(0); },
         {},
         kExecuteFinished},
    };
    for (const SentCase& c : cases)
    {
        TearDown();
        SetUp();
        setting.legacy = false;
        characterListFlags = 0;
        world.ClearRecords();
        world.hasWarMode = true;
        world.warMode = 0;
        if (c.setUp)
            c.setUp(*this);
        EXPECT_EQ(c.run(*this), c.result) << c.what;
        EXPECT_EQ(TakeSent(), c.sent) << c.what;
    }
}

TEST_F(ActingActionsTest, UsingTheSameActionAgainSendsTheSameRequest)
{
    qm_actions::QMUserActionUseItem use;
    use.SetId(static_cast<uint32_t>(kPlayer));
    ASSERT_EQ(use.Execute(0.0f, false), kExecuteFinished);
    const Bytes first = TakeSent();
    ASSERT_EQ(use.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), first);
    EXPECT_EQ(use.GetId(), kPlayer) << "the bit is only in the request";
    EXPECT_EQ(Number("GameData.UseRequests.UseItem"), double(uint32_t(kPlayer) | 0x80000000u));
    EXPECT_EQ(world.events,
              (std::vector<uint32_t>{qm_actions::kEventItemUseRequest, qm_actions::kEventItemUseRequest}));
    EXPECT_EQ(mountCandidate, kPlayer);
}

TEST_F(ActingActionsTest, UsingAMobileInWarModeAttacksItInstead)
{
    AddOgre();
    world.warMode = 1;
    EXPECT_EQ(Run<qm_actions::QMUserActionUseItem>(kOgre), kExecuteFinished);
    EXPECT_TRUE(TakeSent().empty()) << "no use request";
    EXPECT_EQ(qm_actions::GetTargeting().GetCurrentTarget(), kOgre);
    EXPECT_EQ(world.attacks, (std::vector<uint32_t>{static_cast<uint32_t>(kOgre)}));
    EXPECT_EQ(world.events, (std::vector<uint32_t>{qm_actions::kEventItemUseRequest}));
    EXPECT_EQ(qm_actions::GetLastUsedState().objectId, kOgre);
    EXPECT_EQ(mountCandidate, 0xDEADu) << "the mount bookkeeping is only for uses";

    world.ClearRecords();
    world.warMode = 0;
    EXPECT_EQ(Run<qm_actions::QMUserActionUseItem>(kOgre), kExecuteFinished);
    EXPECT_EQ(TakeSent(), UseObject(static_cast<uint32_t>(kOgre))) << "in peace it is used";
    EXPECT_TRUE(world.attacks.empty());
}

TEST_F(ActingActionsTest, SpellsAndSkillsPublishTheirUseAndRememberIt)
{
    characterListFlags = qm_actions::kCharacterListTargetedRequests;
    ASSERT_EQ(Run<qm_actions::QMUserActionCastSpell>(kMendRow, 3), kExecuteFinished);
    EXPECT_EQ(Number("GameData.UseRequests.UseSpellcast"), kMendRow);
    EXPECT_EQ(Number("GameData.UseRequests.UseTarget"), double(kPlayer));
    ASSERT_EQ(Run<qm_actions::QMUserActionUseSkill>(21), kExecuteFinished);
    EXPECT_EQ(Number("GameData.UseRequests.UseSkill"), 21);
    EXPECT_EQ(Number("GameData.UseRequests.UseTarget"), 0) << "no target type";
    EXPECT_EQ(world.events,
              (std::vector<uint32_t>{qm_actions::kEventSpellUseRequest, qm_actions::kEventSkillUseRequest}));
    EXPECT_EQ(qm_actions::GetLastUsedState().spellId, kMendRow);
    EXPECT_EQ(qm_actions::GetLastUsedState().skillId, 21u);

    ASSERT_EQ(Run<qm_actions::QMUserActionInvokeVirtue>(4), kExecuteFinished);
    EXPECT_EQ(Number("GameData.UseRequests.UseVirtue"), double(kPlayer));
    EXPECT_EQ(world.events.size(), 2u) << "the virtue raises nothing itself";
}

TEST_F(ActingActionsTest, SkillAvailabilityFollowsTheReducedSkillList)
{
    struct Case
    {
        uint32_t skill;
        bool reduced;
        bool available;
    };
    const Case cases[] = {{6, false, true}, {50, false, true},  {6, true, false},  {50, true, true},
                          {0, true, true},  {49, true, false},  {51, true, false}, {36, true, false},
                          {35, true, true}, {4000, false, true}};
    for (const Case& c : cases)
    {
        characterListFlags = c.reduced ? qm_actions::kCharacterListReducedSkills : 0;
        EXPECT_EQ(qm_actions::IsSkillAvailable(c.skill), c.available) << c.skill << " " << c.reduced;
    }
    characterListFlags = qm_actions::kCharacterListReducedSkills;
    qm_actions::RequestUseSkill(6);
    RunRegistry();
    EXPECT_TRUE(TakeSent().empty());
    qm_actions::RequestUseSkill(50);
    RunRegistry();
    EXPECT_EQ(TakeSent(), TextCommand(0x24, "50 0"));
}

TEST_F(ActingActionsTest, LastSpellOfAMissingRowHasNoEffectUntilAValidSpellIsCast)
{
    qm_actions::QMUserActionLastSpell last;
    EXPECT_EQ(last.Execute(0.0f, false), kExecuteNoEffect) << "nothing cast yet";
    qm_actions::GetLastUsedState().spellId = 8;
    EXPECT_EQ(last.Execute(0.0f, false), kExecuteNoEffect);
    EXPECT_EQ(last.Execute(0.0f, false), kExecuteNoEffect);
    EXPECT_TRUE(TakeSent().empty());

    ASSERT_EQ(Run<qm_actions::QMUserActionCastSpell>(9), kExecuteFinished);
    TakeSent();
    EXPECT_EQ(last.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), General(0x1C, Join({U16(2), U16(300)})));
}

TEST_F(ActingActionsTest, LastObjectAndLastSkillRepeatWithTheirOwnTargetType)
{
    AddObject(kLantern, 0x0A22);
    ASSERT_EQ(Run<qm_actions::QMUserActionUseItem>(kLantern), kExecuteFinished);
    ASSERT_EQ(Run<qm_actions::QMUserActionUseSkill>(35), kExecuteFinished);
    TakeSent();
    characterListFlags = qm_actions::kCharacterListTargetedRequests;
    qm_actions::QMUserActionLastObject lastObject;
    lastObject.SetTargetType(3);
    EXPECT_EQ(lastObject.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), General(0x2C, Join({U32(static_cast<uint32_t>(kLantern)),
                                              U32(static_cast<uint32_t>(kPlayer))})));
    qm_actions::QMUserActionLastSkill lastSkill;
    EXPECT_EQ(lastSkill.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), TextCommand(0x24, "35 0"));
}

TEST_F(ActingActionsTest, UseTargetedObjectUsesTheCurrentTargetExceptUnderLegacyTargeting)
{
    AddOgre();
    qm_actions::GetTargeting().SetCurrentTarget(kOgre, qm_actions::kCurrentTargetMobile);
    qm_actions::QMUserActionUseTargetedObject use;
    setting.legacy = true;
    EXPECT_EQ(use.Execute(0.0f, false), kExecuteNoEffect);
    EXPECT_TRUE(TakeSent().empty());
    setting.legacy = false;
    EXPECT_EQ(use.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(TakeSent(), UseObject(static_cast<uint32_t>(kOgre)));
}

TEST_F(ActingActionsTest, BandagesComeFromTheLastOneThenTheBackpackThenTheLayer12Container)
{
    constexpr uint32_t kBandage = qm_actions::kBandageType;
    Put(0x601, kBandage, 0, 5, pouch);
    qm_actions::QMUserActionBandageSelf bandage;
    const auto used = [&]
    {
        EXPECT_EQ(bandage.Execute(0.0f, false), kExecuteFinished);
        RunRegistry();
        return TakeSent();
    };
    const Bytes self = U32(static_cast<uint32_t>(kPlayer));
    characterListFlags = qm_actions::kCharacterListTargetedRequests;
    EXPECT_EQ(used(), General(0x2C, Join({U32(0x601), self}))) << "only the pouch holds one";

    Put(0x501, 0x0F0E, 0, 1, backpack);
    Put(0x502, kBandage, 0, 3, backpack);
    Put(0x503, kBandage, 0, 3, backpack);
    qm_actions::GetLastUsedState().bandageId = 0;
    EXPECT_EQ(used(), General(0x2C, Join({U32(0x502), self}))) << "the backpack's first bandage";
    EXPECT_EQ(qm_actions::GetLastUsedState().bandageId, 0x502u);

    qm_actions::GetLastUsedState().bandageId = 0x503;
    EXPECT_EQ(used(), General(0x2C, Join({U32(0x503), self}))) << "the last bandage while it is there";

    backpack->RemoveItem(0x502);
    backpack->RemoveItem(0x503);
    qm_actions::GetLastUsedState().bandageId = 0x601;
    EXPECT_EQ(used(), General(0x2C, Join({U32(0x601), self})));
    EXPECT_TRUE(world.chatTexts.empty());

    pouch->RemoveItem(0x601);
    EXPECT_TRUE(used().empty());
    EXPECT_EQ(world.chatTexts, (std::vector<std::pair<uint32_t, int32_t>>{{qm_actions::kTextNoBandage, 1}}));
}

TEST_F(ActingActionsTest, BandagingTheTargetUsesTheCurrentTarget)
{
    AddOgre();
    qm_actions::GetTargeting().SetCurrentTarget(kOgre, qm_actions::kCurrentTargetMobile);
    characterListFlags = qm_actions::kCharacterListTargetedRequests;
    Put(0x502, qm_actions::kBandageType, 0, 3, backpack);
    qm_actions::QMUserActionBandageSelectedTarget bandage;
    EXPECT_EQ(bandage.Execute(0.0f, false), kExecuteFinished);
    RunRegistry();
    EXPECT_EQ(TakeSent(), General(0x2C, Join({U32(0x502), U32(static_cast<uint32_t>(kOgre))})));

    player->RemoveComponent(kComponentEquipment);
    EXPECT_EQ(bandage.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(world.chatTexts.size(), 1u) << "no equipment, no bandage";
}

TEST_F(ActingActionsTest, RequestUseItemIgnoresIdZeroAndPassesTheDirectFlag)
{
    fake.world.mounted.insert(kPlayer);
    qm_actions::RequestUseItem(0, true);
    RunRegistry();
    EXPECT_TRUE(TakeSent().empty());
    qm_actions::RequestUseItem(static_cast<uint32_t>(kPlayer), true);
    RunRegistry();
    EXPECT_EQ(TakeSent(), UseObject(static_cast<uint32_t>(kPlayer) | 0x80000000u));
    qm_actions::RequestInvokeVirtue(2);
    RunRegistry();
    EXPECT_EQ(TakeSent(), TextCommand(0xF4, "2 "));
}
} // namespace

namespace
{
TEST_F(ActingActionsTest, TheDragSlotUsesAnObjectAsGiven)
{
    AddObject(kLantern, 0x0A22);
    qm_actions::TargetingDragSlotServices dragSlot;
    dragSlot.UseObject(kLantern);
    RunRegistry();
    EXPECT_EQ(TakeSent(), UseObject(static_cast<uint32_t>(kLantern)));
    EXPECT_EQ(qm_actions::GetLastUsedState().objectId, kLantern);
}
} // namespace

namespace
{
TEST_F(ActingActionsTest, ADoubleClickOnAnObjectInTheWorldUsesIt)
{
    AddObject(kLantern, 0x0A22);
    qm_actions::TargetingObject lantern;
    lantern.id = kLantern;
    lantern.dynamic = true;
    world.pick.objects = {lantern};
    EXPECT_TRUE(qm_actions::GetTargeting().UseObjectUnderCursor());
    RunRegistry();
    EXPECT_EQ(TakeSent(), UseObject(static_cast<uint32_t>(kLantern)));
    EXPECT_EQ(world.events, (std::vector<uint32_t>{qm_actions::kEventItemUseRequest}));
}
} // namespace
