// The language settings and the game data in the start-up and shutdown states, the string-table
// factory's registration, and the settings' language passing through the application.
#include "app/settings/ScriptVar.h"
#include "app/shell/AppLanguageServices.h"
#include "app/shell/ShellSettingsServices.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StartUpState.h"
#include "files/assets/AssetManager.h"
#include "files/assets/LocalizedStringFactory.h"
#include "files/gamedata/GameData.h"
#include "files/strings/LanguageSettings.h"
#include "script/LuaScriptHost.h"
#include "tests/support/AssetTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(LanguageWiringTest, RegistrationPutsTheStringTableFactoryOnTypeFifteen)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(CreateAssetManager());
    StartUpState startUp;
    startUp.RegisterResourceTypes();
    const ResourceTypeRegistry& registry = GetAssetManager()->GetRegistry();
    EXPECT_EQ(registry.HandlerCount(kResourceLocalizedString), 1u);
    EXPECT_NE(dynamic_cast<LocalizedStringFactory*>(registry.Get(kResourceLocalizedString)), nullptr);
    EXPECT_EQ(registry.GetFormat(kResourceLocalizedString), kFormatRaw);
}

TEST(LanguageWiringTest, WithoutALoginOrAConnectionNothingIsSent)
{
    AppLanguageServices services;
    EXPECT_FALSE(services.IsLoginConfirmed());
    services.SendClientLanguage("JPN"); // no game connection: nothing to send on
}

TEST(LanguageWiringTest, TokenTextIdsReachTheScriptVariable)
{
    LuaScriptHost host;
    host.SetMessageSink([](int, std::string_view) {});
    ASSERT_TRUE(host.OpenState());
    SetScriptVarHost(&host);
    LanguageSettings settings;
    AppLanguageServices services;
    settings.SetServices(&services);
    settings.SetTableLoader([](uint32_t) { return LanguageSettings::TablePtr(); });

    std::u16string text = u"~1~ ~2~";
    settings.ReplaceTokens(text, {u"#500", u"#1044"});
    LuaVariablePath path;
    ASSERT_TRUE(ScriptVarPathFromName(path, "SystemData.TextIDToks"));
    std::vector<double> ids;
    EXPECT_TRUE(ScriptVarGetNumberTable(path, ids));
    EXPECT_EQ(ids, (std::vector<double>{500, 1044}));

    text = u"none";
    settings.ReplaceTokens(text, {});
    EXPECT_TRUE(ScriptVarGetNumberTable(path, ids));
    EXPECT_TRUE(ids.empty());
    SetScriptVarHost(nullptr);
}

TEST(LanguageWiringTest, SettingsLanguageReachesTheLanguageSettings)
{
    ShellSettingsServices services;
    EXPECT_EQ(services.GetCurrentLanguage(), 1) << "English without language settings";
    services.SetLanguage(4, true); // no language settings: nothing happens
    CreateAppLanguageSettings();
    services.SetLanguage(4, true);
    EXPECT_EQ(GetLanguageSettings()->GetCurrentLanguage(), 4u);
    EXPECT_TRUE(GetLanguageSettings()->GetUseEnglishItemNames());
    EXPECT_EQ(services.GetCurrentLanguage(), 4);
    DestroyLanguageSettings();
}

TEST(LanguageWiringTest, ShutdownUnloadsTheGameDataAndDropsTheLanguageSettings)
{
    const std::string table = "h\n5,1,2\n";
    ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::LegacyTerrainMap, table.data(), table.size()));
    CreateAppLanguageSettings();
    ShutdownState shutdown;
    shutdown.Enter(nullptr);
    EXPECT_EQ(FindLegacyTerrainRecord(5), nullptr);
    EXPECT_EQ(GetLanguageSettings(), nullptr);
}
} // namespace
