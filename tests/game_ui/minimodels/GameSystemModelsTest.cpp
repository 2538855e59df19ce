// The buff, house-change, party, pet, waypoint, highlight, health-bar colour, carried-quantity
// and custom-house models against recording sources.
#include "MiniModelTestSupport.h"

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/PartyPacketHandler.h"
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/Entitlements.h"
#include "game/systems/PartyList.h"
#include "game/systems/PartySystemServices.h"
#include "game_ui/minimodels/GameSystemModels.h"
#include "game_ui/minimodels/GameSystemSources.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "world/objects/StatusAccessors.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace MiniModelTest
{
namespace
{
using namespace qm_minimodels;

class RecordingHousing final : public IMiniModelHousing
{
public:
    void GetHouseInfoChange(uint32_t& user, uint32_t& house, uint16_t& command, uint32_t& value) override
    {
        user = userId;
        house = houseId;
        command = commandId;
        value = commandValue;
    }
    uint32_t GetComponentCount() override
    {
        std::lock_guard lock(mutex);
        return components;
    }
    uint32_t GetFixtureCount() override
    {
        std::lock_guard lock(mutex);
        return fixtures;
    }
    int32_t GetNumberOfStories() override { return stories; }
    void GetMaxComponentsAndFixtures(uint32_t& maxC, uint32_t& maxF) override
    {
        ++maximaAsked;
        maxC = maxComponents;
        maxF = maxFixtures;
    }
    bool GetEyedropperPick(uint32_t& tile, int32_t& kind, int32_t& group, int32_t& category,
                           bool& multi) override
    {
        tile = pickTile;
        kind = pickKind;
        group = pickFound ? pickGroup : -1;
        category = pickFound ? pickCategory : -1;
        multi = pickMulti;
        return pickFound;
    }

    std::mutex mutex;
    uint32_t userId = 0, houseId = 0, commandValue = 0;
    uint16_t commandId = 0;
    uint32_t components = 0, fixtures = 0, maxComponents = 0, maxFixtures = 0;
    int32_t stories = 0;
    int maximaAsked = 0;
    uint32_t pickTile = 0;
    int32_t pickKind = 0, pickGroup = 0, pickCategory = 0;
    bool pickMulti = false, pickFound = false;
};

class RecordingWaypoints final : public IMiniModelWaypoints
{
public:
    size_t GetListedWaypointCount() override
    {
        std::lock_guard lock(mutex);
        return displayed.size();
    }
    bool GetListedWaypoint(uint32_t position, MiniModelWaypoint& waypoint) override
    {
        const auto found = waypoints.find(position);
        if (found == waypoints.end())
            return false;
        waypoint = found->second;
        return true;
    }
    int32_t GetMapFacet() override { return mapFacet; }
    uint32_t GetDisplayMode() override { return mode; }
    std::map<uint16_t, WaypointTypeDisplay> GetDisplayTable(uint32_t m) override { return tables[m]; }
    std::vector<uint32_t> GetIconIds() override { return iconIds; }
    std::vector<uint32_t> GetIconNameIds() override { return iconNameIds; }
    std::vector<uint32_t> GetEffectNameIds() override { return effectNameIds; }
    std::vector<uint32_t> GetTypeNameIds() override { return typeNameIds; }

    std::mutex mutex;
    std::vector<uint32_t> displayed;
    std::map<uint32_t, MiniModelWaypoint> waypoints;
    int32_t mapFacet = -1;
    uint32_t mode = 0;
    std::map<uint16_t, WaypointTypeDisplay> tables[kWaypointDisplayModeCount];
    std::vector<uint32_t> iconIds;
    std::vector<uint32_t> iconNameIds, effectNameIds, typeNameIds;
};

class RecordingHighlight final : public IMiniModelHighlight
{
public:
    bool TakePendingHighlight(std::string& name, float& seconds) override
    {
        if (!pending)
            return false;
        pending = false;
        name = windowName;
        seconds = time;
        return true;
    }
    bool pending = false;
    std::string windowName;
    float time = 0.0f;
};

class RecordingObjectTypes final : public IMiniModelObjectTypes
{
public:
    uint32_t GetQuantity(uint32_t key) override
    {
        ++asked;
        return quantities[key];
    }
    uint64_t GetRepresentativeObject(uint32_t key) override { return representatives[key]; }
    std::map<uint32_t, uint32_t> quantities;
    std::map<uint32_t, uint64_t> representatives;
    int asked = 0;
};

class GameSystemModels : public MiniModelFixture
{
protected:
    void SetUp() override
    {
        MiniModelFixture::SetUp();
        CreateBuffDebuffSystem();
        CreatePartyList();
        CreatePetList();
    }
    void TearDown() override
    {
        SetGameSystemSources({});
        DestroyPetList();
        DestroyPartyList();
        DestroyBuffDebuffSystem();
        Entitlements::SetMask(0);
        MiniModelFixture::TearDown();
    }
    void Install()
    {
        GameSystemSources sources;
        sources.housing = &housing;
        sources.waypoints = &waypoints;
        sources.highlight = &highlight;
        sources.objectTypes = &objectTypes;
        SetGameSystemSources(sources);
    }
    void Register(uint32_t type, uint32_t id = 0)
    {
        ASSERT_TRUE(Run("RegisterWindowData(" + std::to_string(type) + ", " + std::to_string(id) + ")"));
    }
    void Push(uint32_t type, uint32_t id = 0) { UpdateMiniModel(&Table(), type, id); }
    // A wide string at the expression, as UTF-8 bytes of its code units below 0x80.
    std::string Text(const std::string& expression)
    {
        const double length = Number("wstring.len(" + expression + ")");
        std::string text;
        for (int i = 1; i <= static_cast<int>(length); ++i)
            text += static_cast<char>(Number("wstring.byte(" + expression + ", " + std::to_string(i) + ")"));
        return text;
    }

    RecordingHousing housing;
    RecordingWaypoints waypoints;
    RecordingHighlight highlight;
    RecordingObjectTypes objectTypes;
};

BuffDebuffRecord Buff(int32_t id, int32_t seconds, std::vector<std::u16string> names,
                      std::vector<std::u16string> tooltips)
{
    BuffDebuffRecord record;
    record.buffId = id;
    record.timerSeconds = seconds;
    record.hasTimer = seconds >= 0;
    record.names = std::move(names);
    record.tooltips = std::move(tooltips);
    return record;
}

// ---- buffs -------------------------------------------------------------------------------------

TEST_F(GameSystemModels, TheCurrentBuffIsPublishedWithItsTimerAndTexts)
{
    Listen(kModelBuffDebuff);
    Register(kModelBuffDebuff);
    GetBuffDebuffSystem()->AddOrUpdateBuff(Buff(1040, 90, {u"Bless", u"Aid"}, {u"Tip"}));
    Push(kModelBuffDebuff);
    EXPECT_EQ(Heard(), "18:0");
    EXPECT_EQ(Number("WindowData.BuffDebuff.TimerSeconds"), 90.0);
    EXPECT_EQ(String("WindowData.BuffDebuff.HasTimer"), "true");
    EXPECT_EQ(Number("WindowData.BuffDebuff.NameVectorSize"), 2.0);
    EXPECT_EQ(Number("WindowData.BuffDebuff.ToolTipVectorSize"), 1.0);
    EXPECT_EQ(Text("WindowData.BuffDebuff.NameWStringVector[2]"), "Aid");
    EXPECT_EQ(Text("WindowData.BuffDebuff.ToolTipWStringVector[1]"), "Tip");
    EXPECT_EQ(String("WindowData.BuffDebuff.IsBeingRemoved"), "false");
}

TEST_F(GameSystemModels, ARemovedBuffKeepsTheLastTextsWithSizesZero)
{
    Register(kModelBuffDebuff);
    GetBuffDebuffSystem()->AddOrUpdateBuff(Buff(1041, -1, {u"Curse"}, {u"Weak"}));
    Push(kModelBuffDebuff);
    GetBuffDebuffSystem()->RemoveBuff(1041);
    Listen(kModelBuffDebuff);
    Push(kModelBuffDebuff);
    EXPECT_EQ(Heard(), "18:0");
    EXPECT_EQ(String("WindowData.BuffDebuff.IsBeingRemoved"), "true");
    EXPECT_EQ(Number("WindowData.BuffDebuff.NameVectorSize"), 0.0);
    EXPECT_EQ(Number("WindowData.BuffDebuff.ToolTipVectorSize"), 0.0);
    EXPECT_EQ(Number("WindowData.BuffDebuff.TimerSeconds"), 0.0);
    EXPECT_EQ(String("WindowData.BuffDebuff.HasTimer"), "false");
    EXPECT_EQ(Text("WindowData.BuffDebuff.NameWStringVector[1]"), "Curse");
    EXPECT_EQ(Text("WindowData.BuffDebuff.ToolTipWStringVector[1]"), "Weak");
    EXPECT_EQ(Number("#WindowData.BuffDebuff.NameWString"), 0.0);
    EXPECT_EQ(Number("#WindowData.BuffDebuff.ToolTipWString"), 0.0);
}

// ---- party and pets ----------------------------------------------------------------------------

TEST_F(GameSystemModels, PartyEntriesFollowTheMemberCount)
{
    struct PartyCase
    {
        size_t members;
        bool lootable;
    };
    Register(kModelPartyMember);
    for (const PartyCase test : {PartyCase{12, true}, PartyCase{3, false}, PartyCase{0, false}})
    {
        SCOPED_TRACE(test.members);
        PartyList& party = *GetPartyList();
        party.Clear();
        for (size_t i = 0; i < test.members; ++i)
            party.Append(0x700000000ull + 0x100 + i); // high words are dropped
        party.SetAmLootable(test.lootable ? 1 : 0);
        Push(kModelPartyMember);
        for (int n = 1; n <= 10; ++n)
        {
            const double expected = static_cast<size_t>(n) <= test.members ? 0x100 + n - 1 : 0;
            EXPECT_EQ(Number("WindowData.PartyMember[" + std::to_string(n) + "].memberId"), expected) << n;
        }
        EXPECT_TRUE(IsNil("WindowData.PartyMember[11]"));
        EXPECT_EQ(Number("WindowData.PartyMember.NUM_PARTY_MEMBERS"), static_cast<double>(test.members));
        EXPECT_EQ(Number("WindowData.PartyMember.partyLeaderId"), test.members != 0 ? 0x100 : 0);
        EXPECT_EQ(String("WindowData.PartyMember.amLootable"), test.lootable ? "true" : "false");
    }
}

TEST_F(GameSystemModels, PetIdsAreTheLowWordsAsSignedNumbers)
{
    Listen(kModelPets);
    Register(kModelPets);
    EXPECT_EQ(Number("#WindowData.Pets.PetId"), 0.0) << "an empty list is an empty table";
    GetPetList()->Append(0x12);
    GetPetList()->Append(0x1FFFFFFFEull);
    Push(kModelPets);
    EXPECT_EQ(Heard(), "21:0");
    EXPECT_EQ(Number("#WindowData.Pets.PetId"), 2.0);
    EXPECT_EQ(Number("WindowData.Pets.PetId[1]"), 18.0);
    EXPECT_EQ(Number("WindowData.Pets.PetId[2]"), -2.0);
    EXPECT_EQ(Number("WindowData.Pets.RenameId"), 0.0);
    EXPECT_EQ(String("WindowData.Pets.Name"), "");
    GetPetList()->Clear();
    Push(kModelPets);
    EXPECT_EQ(Number("#WindowData.Pets.PetId"), 0.0);
}

// ---- house info change and custom house --------------------------------------------------------

TEST_F(GameSystemModels, HouseInfoChangeCarriesTheLastCommand)
{
    Register(kModelHouseInfoChange);
    EXPECT_EQ(Number("WindowData.HouseInfoChange.UserId"), 0.0) << "no housing system";
    Install();
    housing.userId = 0x1001;
    housing.houseId = 0x40000123;
    housing.commandId = 0xBEEF;
    housing.commandValue = 0xFFFFFFFF;
    Listen(kModelHouseInfoChange);
    Push(kModelHouseInfoChange);
    EXPECT_EQ(Heard(), "19:0");
    EXPECT_EQ(Number("WindowData.HouseInfoChange.UserId"), 0x1001);
    EXPECT_EQ(Number("WindowData.HouseInfoChange.HouseId"), 0x40000123);
    EXPECT_EQ(Number("WindowData.HouseInfoChange.Command"), 0xBEEF);
    EXPECT_EQ(Number("WindowData.HouseInfoChange.Value"), 4294967295.0);
}

TEST_F(GameSystemModels, CustomHouseInfoCostsFiveHundredPerComponent)
{
    Install();
    Entitlements::SetMask(0x2C0);
    housing.components = 120;
    housing.fixtures = 7;
    housing.maxComponents = 600;
    housing.maxFixtures = 90;
    housing.stories = 3;
    Register(kModelCustomHouseInfo);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.NumOfComponents"), 120.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.NumOfFixtures"), 7.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.MaxComponents"), 600.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.MaxFixtures"), 90.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.Cost"), 60000.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.NumberOfStories"), 3.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.Entitlement"), 0x2C0);
    EXPECT_EQ(housing.maximaAsked, 1);
}

TEST_F(GameSystemModels, EyedropperPicksInAndOutOfTheCatalogue)
{
    struct PickCase
    {
        bool found;
        const char* valid;
        double group;
        double category;
    };
    Install();
    Register(kModelCustomHouseEyedropper);
    housing.pickTile = 0x3A5;
    housing.pickKind = 2;
    housing.pickGroup = 4;
    housing.pickCategory = 0;
    housing.pickMulti = true;
    for (const PickCase test : {PickCase{true, "true", 5, 1}, PickCase{false, "false", 0, 0}})
    {
        SCOPED_TRACE(test.found);
        housing.pickFound = test.found;
        Push(kModelCustomHouseEyedropper);
        EXPECT_EQ(String("WindowData.CustomHouseEyedropper.IsValid"), test.valid);
        EXPECT_EQ(Number("WindowData.CustomHouseEyedropper.TileId"), 0x3A5);
        EXPECT_EQ(Number("WindowData.CustomHouseEyedropper.TileType"), 2.0);
        EXPECT_EQ(Number("WindowData.CustomHouseEyedropper.TileGroup"), test.group);
        EXPECT_EQ(Number("WindowData.CustomHouseEyedropper.TileCategory"), test.category);
        EXPECT_EQ(String("WindowData.CustomHouseEyedropper.IsMulti"), "true");
    }
}

TEST_F(GameSystemModels, WithoutAHousingSystemBothPanelsReadZeros)
{
    Entitlements::SetMask(0x10);
    Listen(kModelCustomHouseInfo);
    Listen(kModelCustomHouseEyedropper);
    Register(kModelCustomHouseInfo);
    Register(kModelCustomHouseEyedropper);
    Push(kModelCustomHouseInfo);
    Push(kModelCustomHouseEyedropper);
    EXPECT_EQ(Heard(), "28:0,29:0");
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.Cost"), 0.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.MaxComponents"), 0.0);
    EXPECT_EQ(Number("WindowData.CustomHouseInfo.Entitlement"), 0x10);
    EXPECT_EQ(String("WindowData.CustomHouseEyedropper.IsValid"), "false");
    EXPECT_EQ(Number("WindowData.CustomHouseEyedropper.TileId"), 0.0);
    EXPECT_EQ(Number("WindowData.CustomHouseEyedropper.TileGroup"), 1.0);
    EXPECT_EQ(Number("WindowData.CustomHouseEyedropper.TileCategory"), 1.0);
    EXPECT_EQ(String("WindowData.CustomHouseEyedropper.IsMulti"), "false");
}

// ---- waypoints ---------------------------------------------------------------------------------

TEST_F(GameSystemModels, AWaypointIsPublishedWithItsPositionAndFacet)
{
    Install();
    MiniModelWaypoint& mark = waypoints.waypoints[77];
    mark.x = 1500;
    mark.y = 2100;
    mark.z = -12;
    mark.facet = 1;
    mark.type = 9;
    mark.flags = 0x8001;
    mark.name = u"Camp";
    Listen(kModelWaypoint);
    Register(kModelWaypoint, 77);
    EXPECT_EQ(Number("WindowData.Waypoint[77].facet"), 1.0);
    EXPECT_EQ(String("WindowData.Waypoint[77].onFacet"), "false") << "the world shows facet 0";
    EXPECT_EQ(Number("WindowData.Waypoint[77].type"), 9.0);
    EXPECT_EQ(Text("WindowData.Waypoint[77].name"), "Camp");
    EXPECT_EQ(Number("WindowData.Waypoint[77].flags"), 0x8001);
    EXPECT_EQ(Number("WindowData.Waypoint[77].mapx"), 1500.0);
    EXPECT_EQ(Number("WindowData.Waypoint[77].mapy"), 2100.0);
    EXPECT_EQ(Number("WindowData.Waypoint[77].mapz"), -12.0);

    waypoints.mapFacet = 1;
    Push(kModelWaypoint, 77);
    EXPECT_EQ(Heard(), "23:77");
    EXPECT_EQ(String("WindowData.Waypoint[77].onFacet"), "true");
}

TEST_F(GameSystemModels, WaypointDisplayNamesAreResolvedInTheCurrentLanguage)
{
    const bool ownsLanguage = GetLanguageSettings() == nullptr;
    LanguageSettings* language = CreateLanguageSettings();
    auto table = std::make_shared<LocalizedStringTableAsset>();
    table->SetString(500200, u"Shrine");
    table->SetString(500300, u"Glow");
    table->SetString(500400, u"Town");
    language->SetTableLoader([table](uint32_t) { return table; });
    Install();
    waypoints.iconNameIds = {500200};
    waypoints.effectNameIds = {500300, 500400};
    waypoints.typeNameIds = {500400};
    Register(kModelWaypointDisplay);
    EXPECT_EQ(Text("WindowData.WaypointDisplay.iconNames[1]"), "Shrine");
    EXPECT_EQ(Number("#WindowData.WaypointDisplay.effectNames"), 2.0);
    EXPECT_EQ(Text("WindowData.WaypointDisplay.effectNames[2]"), "Town");
    EXPECT_EQ(Text("WindowData.WaypointDisplay.typeNames[1]"), "Town");
    language->SetTableLoader(nullptr);
    if (ownsLanguage)
        DestroyLanguageSettings();
}

TEST_F(GameSystemModels, AnUnknownWaypointIsLeftUntouchedWithoutAnEvent)
{
    Install();
    waypoints.waypoints[6].x = 44;
    Listen(kModelWaypoint);
    Register(kModelWaypoint, 6);
    waypoints.waypoints.erase(6);
    Push(kModelWaypoint, 6);
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(Number("WindowData.Waypoint[6].mapx"), 44.0);
}

TEST_F(GameSystemModels, TheWaypointListCountsTheDisplayedWaypoints)
{
    Register(kModelWaypointList);
    EXPECT_EQ(Number("WindowData.WaypointList.waypointCount"), 0.0);
    Install();
    waypoints.displayed = {4, 8, 15};
    Listen(kModelWaypointList);
    Push(kModelWaypointList);
    EXPECT_EQ(Heard(), "22:0");
    EXPECT_EQ(Number("WindowData.WaypointList.waypointCount"), 3.0);
}

TEST_F(GameSystemModels, TheDisplayTablesGiveIconsWithinTheIconList)
{
    Install();
    waypoints.iconIds = {700, 701};
    for (uint32_t mode = 0; mode < kWaypointDisplayModeCount; ++mode)
    {
        waypoints.tables[mode][0] = {0, true}; // type 0 is never published
        waypoints.tables[mode][3] = {1, true};
        waypoints.tables[mode][12] = {2, false}; // past the icon list
        waypoints.tables[mode][14] = {-1, true}; // before it
    }
    waypoints.mode = 1;
    Register(kModelWaypointDisplay);
    for (const std::string mode : {"ATLAS", "RADAR"})
    {
        SCOPED_TRACE(mode);
        const std::string at = "WindowData.WaypointDisplay.displayTypes." + mode;
        EXPECT_TRUE(IsNil(at + "[0]"));
        EXPECT_EQ(Number(at + "[3].displayIndex"), 2.0);
        EXPECT_EQ(Number(at + "[3].iconId"), 701.0);
        EXPECT_EQ(String(at + "[3].isDisplayed"), "true");
        EXPECT_EQ(Number(at + "[12].displayIndex"), 3.0);
        EXPECT_EQ(Number(at + "[12].iconId"), 0.0);
        EXPECT_EQ(String(at + "[12].isDisplayed"), "false");
        EXPECT_EQ(Number(at + "[14].displayIndex"), 0.0);
        EXPECT_EQ(Number(at + "[14].iconId"), 0.0);
    }
    EXPECT_EQ(Number("WindowData.WaypointDisplay.displayTypes.GAMEVIEW[3].displayIndex"), 2.0);
    EXPECT_TRUE(IsNil("WindowData.WaypointDisplay.displayTypes.GAMEVIEW[3].iconId"));
    EXPECT_EQ(Number("#WindowData.WaypointDisplay.iconIds"), 2.0);
    EXPECT_EQ(Number("WindowData.WaypointDisplay.iconIds[2]"), 701.0);
    EXPECT_EQ(String("WindowData.WaypointDisplay.currentDisplayMode"), "RADAR");

    // A type that left a table goes with the rewrite.
    waypoints.tables[0].erase(12);
    Push(kModelWaypointDisplay);
    EXPECT_TRUE(IsNil("WindowData.WaypointDisplay.displayTypes.ATLAS[12]"));
    EXPECT_EQ(Number("WindowData.WaypointDisplay.displayTypes.RADAR[12].displayIndex"), 3.0);
}

TEST_F(GameSystemModels, DisplayModeNames)
{
    Install();
    Register(kModelWaypointDisplay);
    const std::pair<uint32_t, const char*> cases[] = {{0, "ATLAS"},
                                                      {1, "RADAR"},
                                                      {2, "GAMEVIEW"},
                                                      {3, "illegalDisplayMode"},
                                                      {0xFFFFFFFF, "illegalDisplayMode"}};
    for (const auto& [mode, name] : cases)
    {
        waypoints.mode = mode;
        Push(kModelWaypointDisplay);
        EXPECT_EQ(String("WindowData.WaypointDisplay.currentDisplayMode"), name) << mode;
    }
}

TEST_F(GameSystemModels, WaypointAndHousingModelsReadWhileOwnerThreadsChangeTheData)
{
    Install();
    Register(kModelWaypointList);
    Register(kModelCustomHouseInfo);
    std::atomic<bool> stop{false};
    std::thread owner(
        [&]
        {
            for (uint32_t i = 0; !stop.load(); ++i)
            {
                {
                    std::lock_guard lock(waypoints.mutex);
                    waypoints.displayed.assign(i % 7, i);
                }
                std::lock_guard lock(housing.mutex);
                housing.components = i % 50;
                housing.fixtures = i % 9;
            }
        });
    for (int i = 0; i < 300; ++i)
    {
        Push(kModelWaypointList);
        Push(kModelCustomHouseInfo);
        const double count = Number("WindowData.WaypointList.waypointCount");
        ASSERT_LT(count, 7.0);
        ASSERT_EQ(static_cast<int>(Number("WindowData.CustomHouseInfo.Cost")) % 500, 0);
    }
    stop = true;
    owner.join();
}

// ---- highlight, health-bar colour, carried quantities ------------------------------------------

TEST_F(GameSystemModels, AHighlightIsPublishedOnceAndItsFieldsStay)
{
    Install();
    Listen(kModelHighlightEffect);
    Register(kModelHighlightEffect);
    EXPECT_TRUE(IsNil("WindowData.HighlightEffect.startHighlight"));
    highlight.pending = true;
    highlight.windowName = "BackpackWindow";
    highlight.time = 2.5f;
    Push(kModelHighlightEffect);
    EXPECT_FALSE(highlight.pending);
    EXPECT_EQ(String("WindowData.HighlightEffect.startHighlight"), "true");
    EXPECT_EQ(Number("WindowData.HighlightEffect.highlightTime"), 2.5);
    EXPECT_EQ(String("WindowData.HighlightEffect.windowToHighlight"), "BackpackWindow");
    Push(kModelHighlightEffect);
    EXPECT_EQ(Heard(), "25:0,25:0") << "true is answered with nothing pending too";
    EXPECT_EQ(String("WindowData.HighlightEffect.startHighlight"), "true");
    EXPECT_EQ(String("WindowData.HighlightEffect.windowToHighlight"), "BackpackWindow");
}

TEST_F(GameSystemModels, HealthBarColourPerKindOfObject)
{
    auto poisoned = AddMobile(0x2101, 5, 10);
    SetHealthBarFlag(Block(poisoned), 1, 1);
    SetHealthBarFlag(Block(poisoned), 2, 1);
    auto blessed = AddMobile(0x2102, 5, 10);
    SetHealthBarFlag(Block(blessed), 2, 1);
    AddMobile(0x2103, 5, 10);
    AddObject(0x4001, 3821, nullptr);
    const std::pair<uint32_t, double> cases[] = {
        {0x2101, 1}, {0x2102, 2}, {0x2103, 0}, {0x4001, 0}, {0x9999, 0}};
    Listen(kModelHealthBarColor);
    for (const auto& [id, state] : cases)
    {
        Register(kModelHealthBarColor, id);
        Push(kModelHealthBarColor, id);
        EXPECT_EQ(Number("WindowData.HealthBarColor[" + std::to_string(id) + "].VisualStateId"), state) << id;
    }
    EXPECT_EQ(Heard(), "27:8449,27:8450,27:8451,27:16385,27:39321");
}

TEST_F(GameSystemModels, CarriedQuantityHoldsOneIconPerKey)
{
    Install();
    neighbours.icons[0x0EED] = {"Icon_Gold", 90, 30};
    neighbours.names[0x4000AA] = u"gold coins";
    constexpr uint32_t kKey = (0x0EED << 16) | 0x0035;
    objectTypes.quantities[kKey] = 3;
    objectTypes.representatives[kKey] = 0x4000AA;
    Listen(kModelObjectTypeQuantity);
    Register(kModelObjectTypeQuantity, kKey);
    const std::string at = "WindowData.ObjectTypeQuantity[" + std::to_string(kKey) + "]";
    EXPECT_EQ(Number(at + ".quantity"), 3.0);
    EXPECT_EQ(Number(at + ".objectType"), 0x0EED);
    EXPECT_EQ(Number(at + ".hueId"), 0x35);
    EXPECT_FALSE(IsNil(at + ".hue.r"));
    EXPECT_EQ(Number(at + ".iconId"), 0x0EED);
    EXPECT_EQ(String(at + ".iconName"), "Icon_Gold");
    EXPECT_EQ(Number(at + ".iconScale"), 0.5);
    EXPECT_EQ(Number(at + ".newWidth"), 45.0);
    EXPECT_EQ(Number(at + ".newHeight"), 15.0);
    EXPECT_EQ(Text(at + ".name"), "gold coins");
    EXPECT_EQ(neighbours.iconReferences[0x0EED], 1);

    // Unchanged icon id: no new reference, the icon fields stay.
    objectTypes.quantities[kKey] = 4;
    ASSERT_TRUE(Run(at + ".iconName = 'kept'"));
    Push(kModelObjectTypeQuantity, kKey);
    EXPECT_EQ(Heard(), "30:" + std::to_string(kKey));
    EXPECT_EQ(Number(at + ".quantity"), 4.0);
    EXPECT_EQ(String(at + ".iconName"), "kept");
    EXPECT_EQ(neighbours.iconReferences[0x0EED], 1);

    ASSERT_TRUE(Run("UnregisterWindowData(30, " + std::to_string(kKey) + ")"));
    EXPECT_EQ(neighbours.iconReferences[0x0EED], 0);
}

TEST_F(GameSystemModels, ADisplayTypeChangeSwapsTheIcon)
{
    Install();
    // A pile whose art follows its amount.
    auto pile = objects.world.AddDefinition(0x0EED);
    pile->SetArtId(0x0EED);
    pile->AddArtForAmount(6, 0x0EEF);
    neighbours.icons[0x0EED] = {"Small", 20, 20};
    neighbours.icons[0x0EEF] = {"Large", 40, 40};
    constexpr uint32_t kKey = 0x0EED0000;
    objectTypes.quantities[kKey] = 2;
    Register(kModelObjectTypeQuantity, kKey);
    const std::string at = "WindowData.ObjectTypeQuantity[" + std::to_string(kKey) + "]";
    EXPECT_EQ(String(at + ".iconName"), "Small");
    objectTypes.quantities[kKey] = 50;
    Push(kModelObjectTypeQuantity, kKey);
    EXPECT_EQ(Number(at + ".iconId"), 0x0EEF);
    EXPECT_EQ(String(at + ".iconName"), "Large");
    EXPECT_EQ(neighbours.iconReferences[0x0EED], 0);
    EXPECT_EQ(neighbours.iconReferences[0x0EEF], 1);
    EXPECT_EQ(Text(at + ".name"), "") << "no representative object";
}

TEST_F(GameSystemModels, AKeyWithoutTypeOrIconPublishesZeros)
{
    Install();
    objectTypes.quantities[0x0042] = 9;
    Register(kModelObjectTypeQuantity, 0x0042);
    EXPECT_EQ(Number("WindowData.ObjectTypeQuantity[66].quantity"), 0.0);
    EXPECT_EQ(Number("WindowData.ObjectTypeQuantity[66].objectType"), 0.0);
    EXPECT_EQ(String("WindowData.ObjectTypeQuantity[66].iconName"), "");
    EXPECT_EQ(Number("WindowData.ObjectTypeQuantity[66].iconScale"), 0.0);
    EXPECT_EQ(Number("WindowData.ObjectTypeQuantity[66].newWidth"), 0.0);
    EXPECT_EQ(objectTypes.asked, 0);
    EXPECT_EQ(static_cast<CMM_ObjectTypeQuantity&>(Model(kModelObjectTypeQuantity)).GetHeldIcon(0x0042), 0);
}

// ---- the party and pet messages through their handler ------------------------------------------

// The handlers' pushes reach the mini-model table, as the shell routes them.
class TableRoutes final : public IGameInterfaceAccess
{
public:
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        qm_minimodels::UpdateMiniModel(FindMiniModelTable(), static_cast<uint32_t>(type),
                                       static_cast<uint32_t>(id));
    }
    void QueueMiniModelUpdate(int32_t type, uint64_t id) override
    {
        qm_minimodels::QueueMiniModelUpdate(FindMiniModelTable(), static_cast<uint32_t>(type),
                                            static_cast<uint32_t>(id));
    }
    bool HasFreeformContainerTexture(uint64_t) override { return false; }
    void AddToFreeformContainer(uint64_t, uint64_t) override {}
    void RemoveFromFreeformContainer(uint64_t, uint64_t) override {}
};

TEST_F(GameSystemModels, PartyAndPetMessagesFillTheirTables)
{
    FakeHandlerServices handlerServices;
    TableRoutes routes;
    ScopedService<IGameInterfaceAccess> installedRoutes(&routes);
    AddPlayer(0xA001);
    InstallPartySystemServices();
    Listen(kModelPartyMember);
    Listen(kModelPets);
    Register(kModelPartyMember);
    Register(kModelPets);
    PartyPacketHandler handler;

    Writer members;
    members.U8(1).U8(3).U32(0xB002).U32(0xA001).U32(0xC003);
    handler.HandlePartyCommand(Received(0xBF, members.bytes, true, 0x06));
    handler.HandlePetList(
        Received(0x31, Writer().U32(9).U8(2).U32(0x3101).U8(1).U32(0xFFFFFFF0).U8(0).bytes, true));

    EXPECT_EQ(Number("WindowData.PartyMember.NUM_PARTY_MEMBERS"), 3.0);
    EXPECT_EQ(Number("WindowData.PartyMember.partyLeaderId"), 0xB002);
    EXPECT_EQ(Number("WindowData.PartyMember[3].memberId"), 0xC003);
    EXPECT_EQ(Number("WindowData.PartyMember[4].memberId"), 0.0);
    EXPECT_EQ(Number("#WindowData.Pets.PetId"), 2.0);
    EXPECT_EQ(Number("WindowData.Pets.PetId[1]"), 0x3101);
    EXPECT_EQ(Number("WindowData.Pets.PetId[2]"), -16.0);
    EXPECT_EQ(Heard(), "20:0,21:0");

    ServiceSlot<IPartySystemServices>::Install(nullptr);
}
} // namespace
} // namespace MiniModelTest
