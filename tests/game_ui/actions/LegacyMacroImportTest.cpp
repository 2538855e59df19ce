// The legacy macro file taken into the macro list: the line format (a "+" byte, then UTF-16
// little-endian text), the macro runs closed by "#", and the conversion of each command.
#include "files/gamedata/GameData.h"
#include "game_ui/actions/EquipmentActions.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "game_ui/interface/InterfaceShell.h"
#include "net/login/LoginManager.h"
#include "net/login/LoginSettings.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/game_ui/FakeTargetingWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using qm_actions::QMUserActionMacro;

// One command line: "+", the text as UTF-16 little-endian, CR LF.
std::string CommandLine(std::u16string_view text)
{
    std::string bytes = "+";
    for (const char16_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes + "\r\n";
}

std::string Lines(std::initializer_list<std::u16string_view> commands, bool closed = true)
{
    std::string bytes;
    for (const std::u16string_view command : commands)
        bytes += CommandLine(command);
    return closed ? bytes + "#\r\n" : bytes;
}

class LegacyMacroImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_actions::CreateUserActionRegistry();
        qm_actions::CreateMacroSystem();
    }
    void TearDown() override
    {
        qm_actions::DestroyMacroSystem();
        qm_actions::DestroyUserActionRegistry();
    }
    static qm_actions::MacroSystem& System() { return *qm_actions::GetMacroSystem(); }
    static std::shared_ptr<QMUserActionMacro> MacroAt(uint32_t position)
    {
        return std::dynamic_pointer_cast<QMUserActionMacro>(System().GetMacroByIndex(position));
    }

    targetingtest::FakeTargetingObjects world;
    targetingtest::FakeTargetingScripts scripts;
};

TEST_F(LegacyMacroImport, TheFirstLineNamesTheMacroAndTheFirstStepGivesItsIcon)
{
    System().ImportLegacyMacroBytes(Lines({u"Say hello", u"Bow"}));
    ASSERT_EQ(System().GetNumMacros(), 1u);
    auto macro = MacroAt(1);
    EXPECT_EQ(macro->GetName(), u"Say hello");
    EXPECT_EQ(macro->GetIconId(), 632u);
    ASSERT_EQ(macro->GetNumActions(), 2u);
    auto say = std::dynamic_pointer_cast<qm_actions::QMUserActionSpeech>(macro->GetSubAction(1));
    ASSERT_NE(say, nullptr);
    EXPECT_EQ(say->GetType(), 52);
    EXPECT_EQ(say->GetText(), u"hello");
    EXPECT_EQ(say->GetIconId(), 632u);
    EXPECT_EQ(macro->GetSubAction(2)->GetType(), 22);
    EXPECT_EQ(macro->GetSubAction(2)->GetIconId(), 622u);
    EXPECT_EQ(scripts.events, std::vector<uint32_t>{qm_actions::kEventMacroChanged})
        << "the icon is announced";
}

TEST_F(LegacyMacroImport, EachCommandBecomesOneStep)
{
    struct Case
    {
        std::u16string_view line;
        int32_t type; // -1: no step
        uint32_t id;
        uint32_t icon;
    };
    const Case cases[] = {
        {u"UseSkill Hiding", 4, 21, 2025},
        {u"UseSkill Throwing", 4, 57, 2058},
        {u"UseSkill Juggling", 4, 0, 0},
        {u"CastSpell Summ. Creature", 1, 40, 40},
        {u"CastSpell summ. creature", 1, 0, 0},
        {u"CastSpell Exorcism", 1, 117, 117},
        {u"CastSpell Rising Colossus", 1, 693, 693},
        {u"SelectNearest Party", 48, 0, 785},
        {u"SelectNext Mobile", 39, 0, 708},
        {u"SelectPrevious Hostile", 41, 0, 778},
        {u"SelectNext Nobody", -1, 0, 0},
        {u"InvokeVirtue Valor", 13, 3, 700},
        {u"InvokeVirtue Greed", -1, 0, 0},
        {u"TargetNext", 32, 0, 772},
        {u"War/Peace", 10, 0, 635},
        {u"PrimaryAbility", 2, 1, 0},
        {u"SecondaryAbility", 2, 2, 0},
        {u"ToggleGargoyleFlying", 3, 1, 0},
        {u"BandageTarget", 103, 0, 794},
        {u"Fly", -1, 0, 0},
        {u"say hello", -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        QMUserActionMacro macro;
        const std::u16string text(c.line);
        const size_t space = std::min(text.find(u' '), text.size());
        qm_actions::MacroSystem::ConvertLegacyMacroLine(
            std::u16string_view(text).substr(0, space),
            space < text.size() ? std::u16string_view(text).substr(space + 1) : u"", macro);
        const std::string label(text.begin(), text.end());
        if (c.type < 0)
        {
            EXPECT_EQ(macro.GetNumActions(), 0u) << label;
            continue;
        }
        ASSERT_EQ(macro.GetNumActions(), 1u) << label;
        const qm_actions::UserActionPtr& step = macro.GetSubAction(1);
        EXPECT_EQ(step->GetType(), c.type) << label;
        EXPECT_EQ(step->GetId(), c.id) << label;
        EXPECT_EQ(step->GetIconId(), c.icon) << label;
    }
}

// The ability commands take the icons the abilities table gives the player's abilities: the
// weapon in hand picks the weapon abilities, the race the racial one.
TEST_F(LegacyMacroImport, AbilityCommandsTakeThePlayersAbilityIcons)
{
    const std::string weapons = "id,name,kind,primary,secondary\n0,fists,0,31,32\n5049,sword,1,11,12\n";
    ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::WeaponAbility, weapons.data(), weapons.size()));
    const std::string abilities = "id,internal,text,name,1,2,3,4,5,6,7,8,mode\nsecond header\n"
                                  "11,x,Cuts,Gash,901,0,0,0,0,0,0,0,Current\n"
                                  "12,x,Spins,Whirl,902,0,0,0,0,0,0,0,Current\n"
                                  "21,x,Flies,Glide,921,0,0,0,0,0,0,0,Self\n"
                                  "31,x,Punches,Jab,931,0,0,0,0,0,0,0,Current\n";
    ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::Abilities, abilities.data(), abilities.size()));
    struct Case
    {
        const char* what;
        std::u16string_view command;
        uint32_t weapon;
        int32_t race;
        bool player;
        uint32_t icon;
    };
    const Case cases[] = {
        {"a sword's primary", u"PrimaryAbility", 0x13B9, 1, true, 901},
        {"a sword's secondary", u"SecondaryAbility", 0x13B9, 1, true, 902},
        {"bare hands' primary", u"PrimaryAbility", 0, 1, true, 931},
        {"bare hands' secondary has no row", u"SecondaryAbility", 0, 1, true, 0},
        {"racial ability 1 of race 3", u"ToggleGargoyleFlying", 0, 3, true, 921},
        {"racial ability 1 of race 1 has no row", u"ToggleGargoyleFlying", 0, 1, true, 0},
        {"no player", u"PrimaryAbility", 0x13B9, 3, false, 0},
    };
    for (const Case& c : cases)
    {
        world.handItems[targetingtest::FakeTargetingObjects::kPlayer] = c.weapon;
        world.races[targetingtest::FakeTargetingObjects::kPlayer] = c.race;
        world.playerId = c.player ? targetingtest::FakeTargetingObjects::kPlayer : 0;
        QMUserActionMacro macro;
        qm_actions::MacroSystem::ConvertLegacyMacroLine(c.command, u"", macro);
        ASSERT_EQ(macro.GetNumActions(), 1u) << c.what;
        EXPECT_EQ(macro.GetSubAction(1)->GetIconId(), c.icon) << c.what;
    }
    ClearGameDataTable(GameDataTable::WeaponAbility);
    ClearGameDataTable(GameDataTable::Abilities);
}

TEST_F(LegacyMacroImport, ParametersOfDelaysHandsAndTexts)
{
    System().ImportLegacyMacroBytes(
        Lines({u"Delay 1.5", u"Delay x", u"Say  hi", u"Arm/Disarm Left Hand", u"Arm/Disarm Right Hand",
               u"Arm/Disarm Both", u"Command script x()"}));
    auto macro = MacroAt(1);
    ASSERT_NE(macro, nullptr);
    ASSERT_EQ(macro->GetNumActions(), 7u);
    const auto delayOf = [&](int32_t i)
    { return std::dynamic_pointer_cast<qm_actions::QMUserActionDelay>(macro->GetSubAction(i))->GetDelay(); };
    EXPECT_FLOAT_EQ(delayOf(1), 1.5f);
    EXPECT_FLOAT_EQ(delayOf(2), 0.0f);
    EXPECT_EQ(macro->GetIconId(), 623u);
    EXPECT_EQ(std::dynamic_pointer_cast<qm_actions::QMUserActionSpeech>(macro->GetSubAction(3))->GetText(),
              u" hi");
    const auto slotOf = [&](int32_t i) {
        return std::dynamic_pointer_cast<qm_actions::QMUserActionArmDisarm>(macro->GetSubAction(i))
            ->GetSlot();
    };
    EXPECT_EQ(slotOf(4), 2);
    EXPECT_EQ(slotOf(5), 1);
    EXPECT_EQ(slotOf(6), 0);
    auto command = std::dynamic_pointer_cast<qm_actions::QMUserActionSpeech>(macro->GetSubAction(7));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetType(), 61);
    EXPECT_EQ(command->GetText(), u"script x()")
        << "kept as text; it runs only when the player runs the macro";
}

TEST_F(LegacyMacroImport, FilesAsBytes)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        std::vector<std::u16string> names;
        std::vector<uint32_t> icons;
    };
    const std::string hexFixture("\x2B\x53\x00\x61\x00\x79\x00\x20\x00\x68\x00\x69\x00\x0D\x0A\x23\x0D\x0A",
                                 18);
    const Case cases[] = {
        {"two macros",
         Lines({u"Bow"}) + "junk\n" + Lines({u"Salute", u"Fly"}),
         {u"Bow", u"Salute"},
         {622, 631}},
        {"an empty macro is dropped", Lines({u"Fly"}) + Lines({u"Bow"}), {u"Bow"}, {622}},
        {"no final end line", Lines({u"Bow"}) + Lines({u"Salute"}, false), {u"Bow", u"Salute"}, {622, 0}},
        {"an end line with no macro", "#\n#\r\n" + Lines({u"Bow"}), {u"Bow"}, {622}},
        {"the hex fixture", hexFixture, {u"Say hi"}, {632}},
        {"an 8-bit file", "+Say hello\r\n+Bow\r\n#\r\n", {}, {}},
        {"no plus line", "Say hello\nBow\n#\n", {}, {}},
        {"an odd byte count", std::string("+B\0o\0w", 6) + "\n#", {u"Bow"}, {622}},
        {"LF only, no terminator", std::string("+B\0o\0w\0", 7) + "\n#", {u"Bow"}, {622}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases)
    {
        System().Clear();
        System().ImportLegacyMacroBytes(c.bytes);
        ASSERT_EQ(System().GetNumMacros(), c.names.size()) << c.label;
        for (size_t i = 0; i < c.names.size(); ++i)
        {
            auto macro = MacroAt(static_cast<uint32_t>(i + 1));
            EXPECT_EQ(macro->GetName(), c.names[i]) << c.label;
            EXPECT_EQ(macro->GetIconId(), c.icons[i]) << c.label;
        }
    }
}

TEST_F(LegacyMacroImport, ALongLineIsCutAt259Bytes)
{
    // "Say " and 200 characters: 409 bytes after the "+"; 258 survive, 129 characters.
    const std::u16string text = u"Say " + std::u16string(200, u'a');
    System().ImportLegacyMacroBytes(Lines({text, u"Bow"}));
    auto macro = MacroAt(1);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetName().size(), 129u);
    ASSERT_EQ(macro->GetNumActions(), 2u) << "the rest of the long line is not a line of its own";
    EXPECT_EQ(std::dynamic_pointer_cast<qm_actions::QMUserActionSpeech>(macro->GetSubAction(1))->GetText(),
              std::u16string(125, u'a'));
}

TEST_F(LegacyMacroImport, WithoutALoginThereIsNoLegacyFile)
{
    EXPECT_FALSE(System().DoLegacyMacrosExist());
    System().ImportLegacyMacros();
    EXPECT_EQ(System().GetNumMacros(), 0u);
}
} // namespace

namespace
{
// User folder 7 in a temporary folder.
class FolderSevenApplication final : public qm_interface::IInterfaceApplication
{
public:
    std::string GetDirectory(int index) override { return index == 7 ? folder.Path() : std::string(); }
    ScopedTempFolder folder;
};

class LegacyMacroFile : public LegacyMacroImport
{
protected:
    void SetUp() override
    {
        LegacyMacroImport::SetUp();
        ServiceSlot<ILoginSettings>::Install(&loginSettings);
        ASSERT_TRUE(CreateLoginManager());
    }
    void TearDown() override
    {
        DestroyLoginManager();
        ServiceSlot<ILoginSettings>::Install(nullptr);
        LegacyMacroImport::TearDown();
    }
    bool WriteLegacyFile(const std::string& folders, const std::string& bytes)
    {
        return application.folder.WriteFile(folders + "/macros2d.txt",
                                            std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

    FolderSevenApplication application;
    ScopedService<qm_interface::IInterfaceApplication> installedApplication{&application};
    LoginSettingsValues loginSettings;
};

TEST_F(LegacyMacroFile, TheCharactersFileIsReadFromItsOwnFolderWithSafeNames)
{
    EXPECT_FALSE(System().DoLegacyMacrosExist()) << "no account or character yet";
    GetLoginManager()->SetCredentials("../acct", "pw");
    GetLoginManager()->SelectCharacter("Bea/Two", "", 0);
    EXPECT_FALSE(System().DoLegacyMacrosExist()) << "no file";
    ASSERT_TRUE(WriteLegacyFile(".._acct/" + GetLoginManager()->GetShardName() + "/Bea_Two",
                                Lines({u"Say hello", u"Bow"}) + Lines({u"Salute"})));
    EXPECT_TRUE(System().DoLegacyMacrosExist());
    System().ImportLegacyMacros();
    System().ImportLegacyMacros();
    ASSERT_EQ(System().GetNumMacros(), 4u) << "each import appends again";
    EXPECT_EQ(MacroAt(1)->GetName(), u"Say hello");
    EXPECT_EQ(MacroAt(4)->GetName(), u"Salute");
    EXPECT_EQ(MacroAt(4)->GetId(), 4u);
}
} // namespace
