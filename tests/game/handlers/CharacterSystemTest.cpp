// The character system: the creation request from the screen's table, the creation and
// race-change paperdolls, the body table, the race-change window's messages and the server's
// paperdoll opening.
#include "game/handlers/QMCharacterSystemEvent.h"

#include "core/events/Event.h"
#include "game/handlers/CChangeRaceManager.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/PaperdollTextureSource.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/login/CharacterCreationData.h"
#include "net/login/LoginManager.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

class CountingPicture final : public PaperdollTextures::ICreationPicture
{
public:
    bool Rebuild() override
    {
        ++rebuilds;
        return true;
    }
    void SetBodyId(int32_t body) override { m_bodyId = body; }
    int32_t GetBodyId() const { return m_bodyId; }
    void SetSkinHue(uint16_t hue) override { m_skinHue = hue; }
    uint16_t GetSkinHue() const { return m_skinHue; }
    void SetEquipment(const CharacterCreationData::EquipSlots* slots) override { m_equipment = slots; }
    const CharacterCreationData::EquipSlots* GetEquipment() const { return m_equipment; }
    int rebuilds = 0;

private:
    int32_t m_bodyId = 0;
    uint16_t m_skinHue = 0;
    const CharacterCreationData::EquipSlots* m_equipment = nullptr;
};

class TestTextureCache final : public PaperdollTextures::ITextureCache
{
public:
    std::shared_ptr<PaperdollTextures::IPaperdollPicture> GetCharacterCreationTexture() override
    {
        ++made;
        if (picture == nullptr)
            picture = std::make_shared<CountingPicture>();
        return picture;
    }
    void ReleaseCharacterCreationTextureIfUnused() override
    {
        if (picture != nullptr && picture.use_count() == 1)
            picture.reset();
    }
    std::shared_ptr<CountingPicture> picture;
    int made = 0;
};

constexpr const char* kCurrent = "WindowData.CharacterCreation.Current.";
constexpr const char* kNumberFields[] = {
    "gender",          "race",         "skinColor",  "hairStyle",  "hairColor",         "facialHairStyle",
    "facialHairColor", "shirtColor",   "pantsColor", "locationId", "characterTemplate", "strength",
    "dexterity",       "intelligence", "skill1Id",   "skill1val",  "skill2Id",          "skill2val",
    "skill3Id",        "skill3val",    "skill4Id",   "skill4val"};
constexpr const char* kTableFields[] = {"equipSlotNum", "equipSlotType", "equipSlotHue"};

// 0x8D: id, length, pattern, slot, name, second text; then the fields from offset 71.
constexpr size_t kTemplateOffset = 71;
constexpr size_t kSkillsOffset = 80;
constexpr size_t kEquipOffset = 88;

class CharacterSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetCharacterCreationData().Reset();
        ASSERT_TRUE(host.OpenState());
        Register((std::string(kCurrent) + "name").c_str(),
                 [&](const LuaVariablePath& p) { return host.RegisterString(p, 0, ""); });
        for (const char* field : kNumberFields)
            Register((std::string(kCurrent) + field).c_str(),
                     [&](const LuaVariablePath& p) { return host.RegisterNumber(p, 0, 0.0); });
        for (const char* field : kTableFields)
            Register((std::string(kCurrent) + field).c_str(),
                     [&](const LuaVariablePath& p) { return host.RegisterNumberTable(p, 0, {}); });
        Register("SystemData.Login.currentShard",
                 [&](const LuaVariablePath& p) { return host.RegisterNumber(p, 0, 0.0); });
        services.inPlay = false;
        ServiceSlot<PaperdollTextures::ITextureCache>::Install(&cache);
        ASSERT_TRUE(CreateGameServerConnection());
        ASSERT_TRUE(CreateLoginManager());
        CreateGenericCommandDispatcher();
        QMCharacterSystemEvent::Initialize(&host);
    }
    void TearDown() override
    {
        QMCharacterSystemEvent::Shutdown();
        QMCharacterSystemEvent::DetachScriptHost();
        HandlerInstance<CChangeRaceManager>::Destroy();
        ServiceSlot<PaperdollTextures::ITextureCache>::Install(nullptr);
        DestroyGenericCommandDispatcher();
        DestroyLoginManager();
        DestroyGameServerConnection();
        GetCharacterCreationData().Reset();
    }

    template <typename Make> void Register(const char* name, Make make)
    {
        LuaVariablePath path;
        ASSERT_TRUE(host.MakeVariablePath(0, path, name));
        ASSERT_TRUE(make(path)) << name;
    }
    void SetNumber(const std::string& name, double value)
    {
        LuaVariablePath path;
        ASSERT_TRUE(host.MakeVariablePath(0, path, name.c_str()));
        ASSERT_TRUE(host.SetNumber(path, value)) << name;
    }
    void SetCurrent(const char* field, double value) { SetNumber(std::string(kCurrent) + field, value); }
    void SetTable(const char* field, std::vector<double> values)
    {
        LuaVariablePath path;
        ASSERT_TRUE(host.MakeVariablePath(0, path, (std::string(kCurrent) + field).c_str()));
        ASSERT_TRUE(host.SetNumberTable(path, std::move(values)));
    }
    void SetName(const std::string& name)
    {
        LuaVariablePath path;
        ASSERT_TRUE(host.MakeVariablePath(0, path, (std::string(kCurrent) + "name").c_str()));
        ASSERT_TRUE(host.SetString(path, name));
    }
    void Raise(uint32_t id)
    {
        Event event(id);
        QMCharacterSystemEvent::GetEventProcessor().HandleEvent(event);
    }
    Bytes TakeSent()
    {
        const Bytes sent = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        DestroyGameServerConnection();
        EXPECT_TRUE(CreateGameServerConnection());
        return sent;
    }
    int Rebuilds() const { return cache.picture != nullptr ? cache.picture->rebuilds : 0; }

    LuaScriptHost host;
    FakeHandlerServices services;
    TestTextureCache cache;
};

// The five creation slots Initialize leaves at (0, 0): 11, 12, 13, 15 and 16.
constexpr size_t kInitialRequestSize = kEquipOffset + 5 * 5;

TEST_F(CharacterSystemTest, TheTemplateEventSendsTheTemplateWithTheValuesTheRecordHolds)
{
    SetName("Aldric");
    SetCurrent("characterTemplate", 2);
    SetCurrent("strength", 60); // not read with a template
    SetCurrent("skill1Id", 9);
    SetCurrent("locationId", 3);
    SetCurrent("race", 2);
    SetCurrent("gender", 1);
    SetCurrent("skinColor", 0x83EA);
    Raise(QMCharacterSystemEvent::kRetrieveTemplateEvent);

    const Bytes sent = TakeSent();
    ASSERT_EQ(sent.size(), kInitialRequestSize);
    EXPECT_EQ(sent[0], 0x8D);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[11]), 6), "Aldric");
    EXPECT_EQ(Bytes(sent.begin() + kTemplateOffset, sent.begin() + kSkillsOffset),
              (Bytes{2, 3, 1, 2, 35, 35, 10, 0x83, 0xEA}));
    EXPECT_EQ(Bytes(sent.begin() + kSkillsOffset, sent.begin() + kEquipOffset),
              (Bytes{1, 0, 2, 0, 4, 0, 3, 0}))
        << "the record's first skills, skill 4 before skill 3";
    EXPECT_TRUE(GetCharacterCreationData().GetUseTemplate());
}

TEST_F(CharacterSystemTest, ThePlayerEventSendsTemplateZeroWithTheTablesStatsAndSkills)
{
    SetCurrent("characterTemplate", 2);
    SetCurrent("strength", 60);
    SetCurrent("dexterity", 50);
    SetCurrent("intelligence", 40);
    const double skills[8] = {10, 50, 20, 40, 30, 30, 40, 20};
    const char* names[8] = {"skill1Id", "skill1val", "skill2Id", "skill2val",
                            "skill3Id", "skill3val", "skill4Id", "skill4val"};
    for (int i = 0; i < 8; ++i)
        SetCurrent(names[i], skills[i]);
    Raise(QMCharacterSystemEvent::kRetrievePlayerEvent);

    const Bytes sent = TakeSent();
    ASSERT_EQ(sent.size(), kInitialRequestSize);
    EXPECT_EQ(sent[kTemplateOffset], 0);
    EXPECT_EQ(Bytes(sent.begin() + kTemplateOffset + 4, sent.begin() + kTemplateOffset + 7),
              (Bytes{60, 50, 40}));
    EXPECT_EQ(Bytes(sent.begin() + kSkillsOffset, sent.begin() + kEquipOffset),
              (Bytes{10, 50, 20, 40, 40, 20, 30, 30}));
    EXPECT_EQ(GetCharacterCreationData().GetCharacterTemplate(), 0);
}

TEST_F(CharacterSystemTest, OnlyTheCreationSlotsTheMapHoldsAreSentInSlotOrder)
{
    SetTable("equipSlotNum", {20, 15, 11, 0});
    SetTable("equipSlotType", {7, 0, 0x2044, 9});
    SetTable("equipSlotHue", {1, 0x83EA, 0x044E, 2});
    Raise(QMCharacterSystemEvent::kUpdatePaperdollEvent);
    Raise(QMCharacterSystemEvent::kRetrievePlayerEvent);

    const Bytes sent = TakeSent();
    ASSERT_EQ(sent.size(), 98u);
    EXPECT_EQ(Bytes(sent.begin() + kEquipOffset, sent.end()),
              (Bytes{11, 0x04, 0x4E, 0x20, 0x44, 15, 0x83, 0xEA, 0x00, 0x00}))
        << "slot, hue, item type";
}

TEST_F(CharacterSystemTest, ALongNameIsCutTo99CharactersAndMissingFieldsKeepTheirValues)
{
    SetName(std::string(120, 'n'));
    Raise(QMCharacterSystemEvent::kRetrievePlayerEvent);
    EXPECT_EQ(GetCharacterCreationData().GetName(), std::string(99, 'n'));
    EXPECT_EQ(GetCharacterCreationData().GetHairStyle(), 0) << "read from the table";

    // A table without the fields leaves the record as it was.
    GetCharacterCreationData().Reset();
    LuaScriptHost bare;
    ASSERT_TRUE(bare.OpenState());
    QMCharacterSystemEvent::Initialize(&bare);
    TakeSent();
    Raise(QMCharacterSystemEvent::kRetrievePlayerEvent);
    EXPECT_EQ(GetCharacterCreationData().GetName(), CharacterCreationData::kPlaceholderName);
    EXPECT_EQ(GetCharacterCreationData().GetHairStyle(), 0x203D);
    EXPECT_EQ(GetCharacterCreationData().GetStrength(), 35);
    EXPECT_EQ(TakeSent().size(), kInitialRequestSize);
    QMCharacterSystemEvent::Initialize(&host);
}

TEST_F(CharacterSystemTest, ScriptNumbersOutsideAnIntegerAreNotTaken)
{
    SetCurrent("strength", 1e20);
    SetCurrent("dexterity", -1e12);
    SetCurrent("intelligence", 300); // fits an integer: cut to the field's byte
    SetCurrent("gender", 1.9);       // truncated toward zero
    Raise(QMCharacterSystemEvent::kRetrievePlayerEvent);
    const CharacterCreationData& record = GetCharacterCreationData();
    EXPECT_EQ(record.GetStrength(), 35);
    EXPECT_EQ(record.GetDexterity(), 35);
    EXPECT_EQ(record.GetIntelligence(), 300 & 0xFF);
    EXPECT_EQ(record.GetGender(), 1);
}

TEST_F(CharacterSystemTest, BothCreationEventsAreIgnoredInPlayAndOtherCategoriesAltogether)
{
    services.inPlay = true;
    Raise(QMCharacterSystemEvent::kRetrieveTemplateEvent);
    Raise(QMCharacterSystemEvent::kRetrievePlayerEvent);
    EXPECT_TRUE(TakeSent().empty());
    services.inPlay = false;
    Raise(0x2001E); // same number, category 2
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(CharacterSystemTest, UnequalArraysChangeTheBodyButNotTheSlots)
{
    SetCurrent("gender", 1);
    SetCurrent("race", 3);
    SetCurrent("skinColor", 0x0421);
    SetTable("equipSlotNum", {1, 2, 3});
    SetTable("equipSlotType", {4, 5, 6});
    SetTable("equipSlotHue", {7, 8});
    Raise(QMCharacterSystemEvent::kUpdatePaperdollEvent);

    const CharacterCreationData& record = GetCharacterCreationData();
    EXPECT_EQ(record.GetGender(), 1);
    EXPECT_EQ(record.GetRace(), 3);
    EXPECT_EQ(record.GetSkinColor(), 0x0421);
    EXPECT_EQ(record.equipSlots.size(), 24u);
    EXPECT_EQ(QMCharacterSystemEvent::GetEquipSlotType(1), 0);
    EXPECT_TRUE(services.queued.empty());
    EXPECT_EQ(Rebuilds(), 0);
}

TEST_F(CharacterSystemTest, EmptyArraysEmptyTheSlotsAndRedrawTheBodyOfTheRaceAndGender)
{
    SetCurrent("gender", 1);
    SetCurrent("race", 2);
    SetCurrent("skinColor", 0x83EA);
    Raise(QMCharacterSystemEvent::kUpdatePaperdollEvent);

    EXPECT_TRUE(GetCharacterCreationData().equipSlots.empty());
    EXPECT_EQ(services.queued, std::vector<uint32_t>{0x10031});
    ASSERT_NE(cache.picture, nullptr);
    EXPECT_EQ(cache.picture->rebuilds, 1);
    EXPECT_EQ(cache.picture->GetBodyId(), 606);
    EXPECT_EQ(cache.picture->GetSkinHue(), 0x83EA);
    EXPECT_EQ(cache.picture->GetEquipment(), &GetCharacterCreationData().equipSlots);
}

TEST_F(CharacterSystemTest, ARaceChangeUpdateLeavesExactlyHairSkinAndFacialHair)
{
    CChangeRaceManager* manager = HandlerInstance<CChangeRaceManager>::Create();
    manager->RegisterHandlers(&host);
    const std::pair<const char*, double> values[] = {{"Gender", 1},
                                                     {"Race", 2},
                                                     {"SkinColor", 0x1234},
                                                     {"HairType", 0x2044},
                                                     {"HairColor", 0x0455},
                                                     {"FacialHairType", 0x70000},
                                                     {"FacialHairColor", 0x0456}};
    for (const auto& [field, value] : values)
        SetNumber(std::string("WindowData.RaceChange.") + field, value);
    Raise(QMCharacterSystemEvent::kTokenUpdatePaperdollEvent);

    const CharacterCreationData& record = GetCharacterCreationData();
    ASSERT_EQ(record.equipSlots.size(), 3u);
    EXPECT_EQ(record.equipSlots.at(11), (std::pair<int32_t, int32_t>{0x2044, 0x0455}));
    EXPECT_EQ(record.equipSlots.at(15), (std::pair<int32_t, int32_t>{0, 0x1234}));
    EXPECT_EQ(record.equipSlots.at(16), (std::pair<int32_t, int32_t>{0x70000, 0x0456}))
        << "the full value read";
    EXPECT_EQ(record.GetFacialHairStyle(), 0x0000) << "the field keeps its low 16 bits";
    EXPECT_EQ(services.queued, std::vector<uint32_t>{0x1003B});
    EXPECT_EQ(Rebuilds(), 1);
}

TEST_F(CharacterSystemTest, TheBodyTableAndItsFallbacks)
{
    struct Case
    {
        uint32_t gender, race;
        int32_t body;
    };
    const Case cases[] = {{0, 0, 400}, {1, 0, 401}, {0, 1, 400},    {1, 1, 401}, {0, 2, 605},
                          {1, 2, 606}, {0, 3, 666}, {1, 3, 667},    {1, 9, 401}, {0, 255, 400},
                          {5, 3, 666}, {2, 2, 605}, {200, 200, 400}};
    for (const Case& c : cases)
        EXPECT_EQ(QMCharacterSystemEvent::GetBodyId(c.gender, c.race), c.body) << c.gender << "/" << c.race;
}

TEST_F(CharacterSystemTest, AfterShutdownOnlyARaceChangeMakesThePictureAgain)
{
    QMCharacterSystemEvent::Shutdown();
    EXPECT_EQ(cache.picture, nullptr) << "nobody else held it";
    SetTable("equipSlotNum", {11});
    SetTable("equipSlotType", {0x2044});
    SetTable("equipSlotHue", {5});
    Raise(QMCharacterSystemEvent::kUpdatePaperdollEvent);
    EXPECT_EQ(QMCharacterSystemEvent::GetEquipSlotType(11), 0x2044);
    EXPECT_TRUE(services.queued.empty());
    EXPECT_EQ(cache.picture, nullptr);

    Raise(QMCharacterSystemEvent::kTokenUpdatePaperdollEvent);
    ASSERT_NE(cache.picture, nullptr);
    EXPECT_EQ(cache.picture->rebuilds, 1);
    EXPECT_EQ(services.queued, std::vector<uint32_t>{0x1003B});
}

class RaceChangeTest : public CharacterSystemTest
{
protected:
    void SetUp() override
    {
        CharacterSystemTest::SetUp();
        manager = HandlerInstance<CChangeRaceManager>::Create();
        manager->RegisterHandlers(&host);
    }
    void Message(uint8_t gender, uint8_t race)
    {
        manager->OnRaceChange(Received(0xBF, Bytes{gender, race}, true, kRaceChangeSubCommand));
    }
    double Number(const char* field)
    {
        LuaVariablePath path;
        double value = 0.0;
        EXPECT_TRUE(host.MakeVariablePath(0, path, (std::string("WindowData.RaceChange.") + field).c_str()));
        EXPECT_TRUE(host.ReadNumber(path, value));
        return value;
    }
    bool Run(const char* script) { return host.RunString(script, std::strlen(script), "test"); }

    CChangeRaceManager* manager = nullptr;
};

TEST_F(RaceChangeTest, TheNumbersReadMinusOneUntilTheFirstChangeAndACloseWithoutWindowDoesNothing)
{
    for (const char* field :
         {"Race", "Gender", "SkinColor", "HairType", "HairColor", "FacialHairType", "FacialHairColor"})
        EXPECT_EQ(Number(field), -1.0) << field;
    Message(0, kRaceChangeClose);
    EXPECT_TRUE(services.log.empty());
    EXPECT_EQ(GetCharacterCreationData().equipSlots.size(), 24u) << "the picture was not released";
    EXPECT_EQ(Number("Race"), -1.0);
}

TEST_F(RaceChangeTest, AnOpenFillsTheTableFromTheRecordAndASecondOpenReusesTheWindow)
{
    GetCharacterCreationData().SetHairStyle(0x2045);
    GetCharacterCreationData().SetFacialHairColor(0x0333);
    Message(1, 2);
    EXPECT_EQ(Number("Race"), 2.0);
    EXPECT_EQ(Number("Gender"), 1.0);
    EXPECT_EQ(Number("HairType"), 0x2045);
    EXPECT_EQ(Number("FacialHairColor"), 0x0333);
    EXPECT_EQ(services.log,
              (std::vector<std::string>{"create RaceChangeWindow_0", "show RaceChangeWindow_0"}));
    ASSERT_NE(manager->GetPicture(), nullptr);
    EXPECT_EQ(Rebuilds(), 1);

    Message(0, 3);
    EXPECT_EQ(Number("Race"), 3.0);
    EXPECT_EQ(Number("Gender"), 0.0);
    EXPECT_EQ(services.log.back(), "show RaceChangeWindow_0");
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "create RaceChangeWindow_0"), 1);

    Message(0, kRaceChangeClose);
    EXPECT_EQ(services.log.back(), "destroy RaceChangeWindow_0");
    EXPECT_TRUE(GetCharacterCreationData().equipSlots.empty()) << "the creation picture's slots are released";
    EXPECT_EQ(QMCharacterSystemEvent::GetPaperdollTexture(), nullptr);
    EXPECT_NE(manager->GetPicture(), nullptr) << "kept until the next response or open";
}

TEST_F(RaceChangeTest, AWindowThatCannotBeMadeShowsNothing)
{
    services.windowsCanBeMade = false;
    Message(1, 1);
    EXPECT_EQ(Number("Race"), 1.0) << "the table is filled first";
    EXPECT_TRUE(services.log.empty());
    EXPECT_EQ(manager->GetPicture(), nullptr);
}

TEST_F(RaceChangeTest, TheResponseCarriesItsValuesOnlyWhenTheFirstThreeAreSet)
{
    Message(1, 2);
    ASSERT_TRUE(Run("SendRaceChangeResponse(1, 2, 3, 4, 70000)"));
    EXPECT_EQ(TakeSent(), (Bytes{0xBF, 0x00, 0x0F, 0x00, 0x2A, 0, 1, 0, 2, 0, 3, 0, 4, 0x11, 0x70}));
    EXPECT_EQ(manager->GetPicture(), nullptr);

    ASSERT_TRUE(Run("SendRaceChangeResponse(1, 0, 3, 4, 5)"));
    EXPECT_EQ(TakeSent(), (Bytes{0xBF, 0x00, 0x05, 0x00, 0x2A}));

    EXPECT_FALSE(Run("SendRaceChangeResponse(1, 2, 3, 4)"));
    EXPECT_FALSE(Run("SendRaceChangeResponse(1, 2, 3, 4, 'five')"));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(RaceChangeTest, ARaceChangeMessageCutShortReadsZeroes)
{
    manager->OnRaceChange(Received(0xBF, Bytes{}, true, kRaceChangeSubCommand));
    EXPECT_EQ(Number("Race"), 0.0);
    EXPECT_EQ(Number("Gender"), 0.0);
}

TEST(OpenPaperdollTest, SerialZeroCallsNothingAndAFullTitleIsPassedWhole)
{
    FakeHandlerServices services;
    OpenPaperdollPacketHandler handler;
    handler.HandleOpenPaperdoll(Received(0x88, Writer().U32(0).Text("Nobody", 60).U8(1).bytes, false));
    EXPECT_TRUE(services.log.empty());

    const std::string title(60, 't');
    handler.HandleOpenPaperdoll(Received(0x88, Writer().U32(0x1234).Text(title, 60).U8(3).bytes, false));
    handler.HandleOpenPaperdoll(Received(0x88, Writer().U32(0x99).Text("Lord Ashby", 60).U8(0).bytes, false));
    EXPECT_EQ(services.log,
              (std::vector<std::string>{"paperdoll 4660 '" + title + "' 3", "paperdoll 153 'Lord Ashby' 0"}));

    handler.HandleOpenPaperdoll(Received(0x88, Writer().U32(0x77).Text("Cut", 20).bytes, false));
    EXPECT_EQ(services.log.size(), 2u) << "a message cut short opens nothing";
}
} // namespace
