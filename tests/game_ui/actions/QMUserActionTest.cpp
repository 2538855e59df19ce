// The common model of the user actions: the saved attributes and their reading, availability under
// the targeting mode and the resolution of a target type into an object id.
#include "game_ui/actions/QMUserAction.h"
#include "game/handlers/HandlerServices.h"
#include "game_ui/actions/QMUserActionFactory.h"
#include "tests/support/game_ui/RecordingUserActions.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using namespace useractiontest;
using qm_actions::QMUserAction;

// The saved attributes in their order, "name=value" joined with spaces.
std::string SavedAttributes(const QMUserAction& action)
{
    TiXmlElement element("UserAction");
    EXPECT_TRUE(action.Save(element));
    std::string text;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
        text += std::string(text.empty() ? "" : " ") + attribute->Name() + "=" + attribute->Value();
    return text;
}

struct ActionSaveCase
{
    const char* what;
    int32_t type;
    uint32_t id;
    uint32_t iconId;
    int32_t targetType;
    uint32_t targetId;
    const char* saved;
};

TEST(UserActionSaving, TheCommonAttributesAreWrittenInOrderAndOnlyWhereTheyMean)
{
    const ActionSaveCase cases[] = {
        {"no target type: neither targetType nor targetId", 1, 5, 7, 0, 99, "type=CastSpell id=5 iconId=7"},
        {"ObjectId with targetId 0", 4, 5, 7, 4, 0,
         "type=UseSkill id=5 iconId=7 targetType=ObjectId targetId=0"},
        {"Current: no targetId", 77, 5, 7, 1, 99, "type=Stop id=5 iconId=7 targetType=Current"},
        {"Cursor and Self by name", 91, 1, 0, 3, 0, "type=Stop id=1 iconId=0 targetType=Self"},
        {"ids above 2^31 are written signed", 118, 4294967295u, 2147483648u, 2, 0,
         "type=GChat id=-1 iconId=-2147483648 targetType=Cursor"},
        {"a target type stored out of range is not written", 5, 3, 0, 7, 9, "type=UseItem id=3 iconId=0"},
        {"nor is a negative one", 5, 3, 0, -1, 9, "type=UseItem id=3 iconId=0"},
    };
    for (const ActionSaveCase& c : cases)
    {
        RecordingAction action(c.type);
        action.SetId(c.id);
        action.SetIconId(c.iconId);
        action.SetTargetType(c.targetType);
        action.SetTargetId(c.targetId);
        EXPECT_EQ(SavedAttributes(action), c.saved) << c.what;
    }
}

struct ActionLoadCase
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> attributes;
    bool loads;
    uint32_t id;
    uint32_t iconId;
    int32_t targetType;
    uint32_t targetId;
};

TEST(UserActionLoading, TheBaseReadingTakesWholeNumbersAndExactNames)
{
    const ActionLoadCase cases[] = {
        {"only an id", {{"id", "5"}}, true, 5, 0, 0, 0},
        {"every attribute",
         {{"id", "5"}, {"iconId", "7"}, {"targetType", "ObjectId"}, {"targetId", "9"}},
         true,
         5,
         7,
         4,
         9},
        {"a name in lower case is None", {{"id", "5"}, {"targetType", "current"}}, true, 5, 0, 0, 0},
        {"Current", {{"id", "5"}, {"targetType", "Current"}}, true, 5, 0, 1, 0},
        {"an unknown name is None", {{"id", "5"}, {"targetType", "Everyone"}}, true, 5, 0, 0, 0},
        {"targetId without ObjectId is ignored",
         {{"id", "5"}, {"targetType", "Self"}, {"targetId", "9"}},
         true,
         5,
         0,
         3,
         0},
        {"a bad targetId leaves 0",
         {{"id", "5"}, {"targetType", "ObjectId"}, {"targetId", "9 "}},
         true,
         5,
         0,
         4,
         0},
        {"iconId with characters after its digits", {{"id", "5"}, {"iconId", "7x"}}, true, 5, 0, 0, 0},
        {"-1 wraps",
         {{"id", "-1"}, {"iconId", "-2"}, {"targetType", "ObjectId"}, {"targetId", "-1"}},
         true,
         4294967295u,
         4294967294u,
         4,
         4294967295u},
        {"too large a number is all bits set", {{"id", "99999999999"}}, true, 4294967295u, 0, 0, 0},
        {"no id", {{"iconId", "7"}}, false, 0, 0, 0, 0},
        {"an empty id", {{"id", ""}}, false, 0, 0, 0, 0},
        {"an id without digits", {{"id", "abc"}}, false, 0, 0, 0, 0},
        {"an id with characters after its digits", {{"id", "12x"}}, false, 0, 0, 0, 0},
        {"a sign alone", {{"id", "-"}}, false, 0, 0, 0, 0},
    };
    const RecordingFactory factory(1);
    for (const ActionLoadCase& c : cases)
    {
        TiXmlElement element("UserAction");
        element.SetAttribute("type", "CastSpell");
        for (const auto& [name, value] : c.attributes)
            element.SetAttribute(name, value);
        const UserActionPtr action = factory.CreateFromSettings(element);
        ASSERT_EQ(action != nullptr, c.loads) << c.what;
        if (action == nullptr)
            continue;
        EXPECT_EQ(action->GetType(), 1) << c.what;
        EXPECT_EQ(action->GetId(), c.id) << c.what;
        EXPECT_EQ(action->GetIconId(), c.iconId) << c.what;
        EXPECT_EQ(action->GetTargetType(), c.targetType) << c.what;
        EXPECT_EQ(action->GetTargetId(), c.targetId) << c.what;
    }
    EXPECT_EQ(factory.made.size(), std::size(cases)) << "every refused action was made and dropped";
    for (const std::weak_ptr<RecordingAction>& made : factory.made)
        EXPECT_TRUE(made.expired());
}

TEST(UserActionLoading, EveryThirtyTwoBitValueSurvivesASaveAndALoad)
{
    for (const uint32_t value : {0u, 1u, 2147483647u, 2147483648u, 4294967295u})
    {
        RecordingAction saved(1);
        saved.SetId(value);
        saved.SetIconId(value);
        saved.SetTargetType(qm_actions::kTargetObjectId);
        saved.SetTargetId(value);
        TiXmlElement element("UserAction");
        saved.Save(element);
        const UserActionPtr loaded = RecordingFactory(1).CreateFromSettings(element);
        ASSERT_NE(loaded, nullptr) << value;
        EXPECT_EQ(loaded->GetId(), value);
        EXPECT_EQ(loaded->GetIconId(), value);
        EXPECT_EQ(loaded->GetTargetId(), value);
    }
}

// The current target, the player and one more object (0x200); "LegacyTargeting" as the test says.
class UserActionTargeting : public ::testing::Test, public ITargetingService
{
protected:
    static constexpr uint64_t kPlayer = 0x100;
    static constexpr uint64_t kObject = 0x200;
    static constexpr uint64_t kCurrent = 0x4000'0300;

    void SetUp() override
    {
        ServiceSlot<ITargetingService>::Install(this);
        auto player = std::make_shared<QMObject>();
        player->SetId(kPlayer);
        fake.world.player = player;
        auto object = std::make_shared<QMObject>();
        object->SetId(kObject);
        fake.world.objects[kObject] = object;
    }
    void TearDown() override { ServiceSlot<ITargetingService>::Install(nullptr); }

    void BeginServerTargetCursor(uint32_t, uint8_t, uint8_t) override {}
    void CancelTargetCursor() override {}
    uint32_t GetServerCursorId() override { return 0; }
    bool IsObjectInRange(int32_t, uint64_t) override { return false; }
    void MarkAttackedMobile(uint64_t) override {}
    void SetCurrentTarget(uint64_t, int32_t) override {}
    uint64_t GetCurrentTarget() override { return kCurrent; }
    void ClearCurrentTarget() override {}
    void ResetActiveAbility(bool) override {}

    ScopedFakeObjectWorld fake;
    TestTargetingSetting setting;
    ScopedService<qm_interface::IInterfaceSettings> settingSlot{&setting};
};

TEST_F(UserActionTargeting, AvailabilityFollowsTheTargetingModeAtEachCall)
{
    RecordingAction both(1);
    RecordingAction standardOnly(18);
    standardOnly.AllowOnlyStandardTargeting();
    EXPECT_TRUE(both.IsEnabled());
    EXPECT_TRUE(standardOnly.IsEnabled());
    setting.legacy = true;
    EXPECT_TRUE(both.IsEnabled());
    EXPECT_FALSE(standardOnly.IsEnabled());
    setting.legacy = false;
    EXPECT_TRUE(standardOnly.IsEnabled()) << "read again, not kept";
}

struct TargetResolveCase
{
    const char* what;
    bool legacy;
    bool force;
    int32_t targetType;
    uint32_t targetId;
    uint64_t expected;
};

TEST_F(UserActionTargeting, TargetTypesResolveToTheirObjectOrToNone)
{
    const TargetResolveCase cases[] = {
        {"None", false, false, 0, kObject, 0},
        {"Cursor goes without a target", false, false, 2, kObject, 0},
        {"a value outside the five", false, false, 7, kObject, 0},
        {"a negative value", true, true, -3, kObject, 0},
        {"Current", false, false, 1, 0, kCurrent},
        {"Self", false, false, 3, 0, kPlayer},
        {"ObjectId of a known object", false, false, 4, kObject, kObject},
        {"ObjectId of an unknown object", false, false, 4, 0x300, 0},
        {"legacy: Current", true, false, 1, 0, 0},
        {"legacy: Self", true, false, 3, 0, 0},
        {"legacy: ObjectId", true, false, 4, kObject, 0},
        {"legacy, forced: Current", true, true, 1, 0, kCurrent},
        {"legacy, forced: Self", true, true, 3, 0, kPlayer},
        {"legacy, forced: ObjectId", true, true, 4, kObject, kObject},
    };
    for (const TargetResolveCase& c : cases)
    {
        setting.legacy = c.legacy;
        RecordingAction action(1);
        action.SetForceTarget(c.force);
        action.SetTargetId(c.targetId);
        EXPECT_EQ(qm_actions::ResolveTargetId(c.targetType, action), c.expected) << c.what;
    }
}

TEST_F(UserActionTargeting, SelfWithoutAPlayerAndAVanishedObjectResolveToNone)
{
    RecordingAction action(1);
    action.SetTargetId(kObject);
    ASSERT_EQ(qm_actions::ResolveTargetId(qm_actions::kTargetObjectId, action), kObject);
    fake.world.objects.erase(kObject);
    EXPECT_EQ(qm_actions::ResolveTargetId(qm_actions::kTargetObjectId, action), 0u);
    fake.world.player.reset();
    EXPECT_EQ(qm_actions::ResolveTargetId(qm_actions::kTargetSelf, action), 0u);
    const ScopedService<ITargetingService> none(nullptr);
    EXPECT_EQ(qm_actions::ResolveTargetId(qm_actions::kTargetCurrent, action), 0u)
        << "no targeting, no target";
}
} // namespace

namespace
{
class LogOutLike final : public qm_actions::QMUserAction
{
public:
    static constexpr int32_t kTypeId = 105;
    bool HasTargetType() const override { return false; }
    int32_t GetType() const override { return kTypeId; }
    int32_t Execute(float, bool) override { return qm_actions::kExecuteFinished; }
};

TEST(UserActionFactories, APlainClassIsMadeWithTheDefaultFieldsUnderTheTablesName)
{
    const qm_actions::UserActionFactoryFor<LogOutLike> factory;
    EXPECT_STREQ(factory.GetName(), "LogOut");
    const UserActionPtr made = factory.Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), 105);
    EXPECT_EQ(made->GetId(), 0u);
    EXPECT_EQ(made->GetIconId(), 0u);
    EXPECT_EQ(made->GetTargetType(), 0);
    EXPECT_EQ(made->GetTargetId(), 0u);
    EXPECT_EQ(made->GetAvailableModes(), 3u);
    EXPECT_FALSE(made->GetForceTarget());
    EXPECT_FALSE(made->HasSubActions());
    EXPECT_EQ(made->GetSubAction(1), nullptr);
}

TEST(UserActionTypeTable, IdsAscendWithoutFiftyEightAndOnlyStopIsNamedTwice)
{
    const auto table = qm_actions::GetUserActionTypeTable();
    ASSERT_EQ(table.size(), 106u);
    std::map<std::string, int> names;
    for (size_t i = 0; i < table.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_LT(table[i - 1].id, table[i].id) << "the look-up relies on the order";
        }
        EXPECT_EQ(qm_actions::FindUserActionType(table[i].id), &table[i]);
        if (table[i].factoryName != nullptr)
            ++names[table[i].factoryName];
        EXPECT_EQ(table[i].constant == nullptr, table[i].id == 69) << table[i].id;
    }
    EXPECT_EQ(qm_actions::FindUserActionType(58), nullptr);
    EXPECT_EQ(qm_actions::FindUserActionType(106), nullptr);
    EXPECT_EQ(qm_actions::FindUserActionType(-1), nullptr);
    EXPECT_EQ(qm_actions::GetUserActionFactoryName(0), nullptr);
    EXPECT_STREQ(qm_actions::GetUserActionFactoryName(20), "WaitForTargetCursor");
    EXPECT_STREQ(qm_actions::GetUserActionFactoryName(118), "GChat");
    EXPECT_EQ(names.size(), 104u);
    EXPECT_EQ(names["Stop"], 2);
}
} // namespace
