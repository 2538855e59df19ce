// Reading and writing "UserSettings.xml": the round trip of every field, the version gate, missing
// and damaged parts, bad numbers and the mended language and cache rules.
#include "app/settings/UserSettingsFile.h"

#include "SettingsFixture.h"

#include <tinyxml.h>

#include <string>

namespace
{
class UserSettingsFileTest : public SettingsFixture
{
};

// Every field the file holds, away from its default.
void FillEveryFileField(UserSettings& settings)
{
    GraphicsSettings& g = settings.graphics;
    g.fullScreen = {1600, 900, 32};
    g.windowed = {1280, 720, 32};
    g.useFullScreen = true;
    g.showWindowFrame = false;
    g.showShadows = false;
    g.enableVSync = true;
    g.viewportSize = {0.75f, 0.5f};
    g.viewportPos = {0.25f, 0.4f};
    g.gamma = 0.75f;
    g.particleLOD = 2;
    g.particleFilter = 4;
    g.effectsFilter = 0xA6; // footsteps stay on: bit 0 clear
    g.useHardwareDeathEffect = false;
    g.displayFoliage = false;
    g.framerateMax = 60;
    g.master = {false, 0.25f};
    g.effects = {false, 0.5f};
    g.music = {true, 0.75f};
    g.lastShardSelected = 7;
    g.lastCharacterSelected = -3;
    g.lastUserName = "Ab<c>&\"d'e";
    g.idleAnimation = false;
    g.frameSetRestriction = 5;
    g.cacheSize = 512;
    g.bEnableFlyingAnimation = false;
    g.bDisplayAllHouseContents = true;
    settings.interface.customUiName = "MyUi";
    settings.language = {3, true};
    settings.profanity = {false, true, false};
    settings.waypointDisplay = {{{5, true}}, {}, {{0, false}, {9, true}, {12, false}}, {}};
}
} // namespace

TEST_F(UserSettingsFileTest, FullFileRoundTripsEveryField)
{
    UserSettings& settings = GetUserSettings();
    FillEveryFileField(settings);
    const UserSettings written = settings;
    ASSERT_TRUE(SaveUserSettings());

    settings = UserSettings{};
    ASSERT_TRUE(LoadUserSettings());
    const GraphicsSettings& g = settings.graphics;
    const GraphicsSettings& w = written.graphics;
    EXPECT_EQ(g.fullScreen.width, w.fullScreen.width);
    EXPECT_EQ(g.fullScreen.height, w.fullScreen.height);
    EXPECT_EQ(g.windowed.width, w.windowed.width);
    EXPECT_EQ(g.windowed.height, w.windowed.height);
    EXPECT_EQ(g.useFullScreen, w.useFullScreen);
    EXPECT_EQ(g.showWindowFrame, w.showWindowFrame);
    EXPECT_EQ(g.showShadows, w.showShadows);
    EXPECT_EQ(g.enableVSync, w.enableVSync);
    EXPECT_FLOAT_EQ(g.viewportSize.x, w.viewportSize.x);
    EXPECT_FLOAT_EQ(g.viewportSize.y, w.viewportSize.y);
    EXPECT_FLOAT_EQ(g.viewportPos.x, w.viewportPos.x);
    EXPECT_FLOAT_EQ(g.viewportPos.y, w.viewportPos.y);
    EXPECT_FLOAT_EQ(g.gamma, w.gamma);
    EXPECT_EQ(g.particleLOD, w.particleLOD);
    EXPECT_EQ(g.particleFilter, w.particleFilter);
    EXPECT_EQ(g.effectsFilter, w.effectsFilter);
    EXPECT_EQ(g.useHardwareDeathEffect, w.useHardwareDeathEffect);
    EXPECT_EQ(g.displayFoliage, w.displayFoliage);
    EXPECT_EQ(g.framerateMax, w.framerateMax);
    EXPECT_EQ(g.master.enabled, w.master.enabled);
    EXPECT_FLOAT_EQ(g.master.volume, w.master.volume);
    EXPECT_EQ(g.effects.enabled, w.effects.enabled);
    EXPECT_FLOAT_EQ(g.effects.volume, w.effects.volume);
    EXPECT_EQ(g.music.enabled, w.music.enabled);
    EXPECT_FLOAT_EQ(g.music.volume, w.music.volume);
    EXPECT_EQ(g.lastShardSelected, w.lastShardSelected);
    EXPECT_EQ(g.lastCharacterSelected, w.lastCharacterSelected);
    EXPECT_EQ(g.lastUserName, w.lastUserName);
    EXPECT_EQ(g.idleAnimation, w.idleAnimation);
    EXPECT_EQ(g.frameSetRestriction, w.frameSetRestriction);
    EXPECT_EQ(g.cacheSize, w.cacheSize);
    EXPECT_EQ(g.bEnableFlyingAnimation, w.bEnableFlyingAnimation);
    EXPECT_EQ(g.bDisplayAllHouseContents, w.bDisplayAllHouseContents);
    EXPECT_EQ(settings.interface.customUiName, written.interface.customUiName);
    EXPECT_EQ(settings.language.type, written.language.type);
    EXPECT_EQ(settings.language.englishNames, written.language.englishNames);
    EXPECT_EQ(settings.profanity.BadWordFilter, written.profanity.BadWordFilter);
    EXPECT_EQ(settings.profanity.IgnoreListFilter, written.profanity.IgnoreListFilter);
    EXPECT_EQ(settings.profanity.IgnoreConfListFilter, written.profanity.IgnoreConfListFilter);
    ASSERT_EQ(settings.waypointDisplay.size(), written.waypointDisplay.size());
    for (size_t type = 0; type < written.waypointDisplay.size(); ++type)
    {
        ASSERT_EQ(settings.waypointDisplay[type].size(), written.waypointDisplay[type].size()) << type;
        for (size_t mode = 0; mode < written.waypointDisplay[type].size(); ++mode)
        {
            EXPECT_EQ(settings.waypointDisplay[type][mode].icon, written.waypointDisplay[type][mode].icon);
            EXPECT_EQ(settings.waypointDisplay[type][mode].toggle,
                      written.waypointDisplay[type][mode].toggle);
        }
    }
    EXPECT_FALSE(settings.firstRun);
    EXPECT_EQ(services.events, std::vector<uint32_t>{0x20011});
}

TEST_F(UserSettingsFileTest, WrittenFileHasTheDeclarationAndSectionOrder)
{
    ASSERT_TRUE(SaveUserSettings());
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(SettingsPath().c_str()));
    const TiXmlDeclaration* declaration = document.FirstChild()->ToDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->Version(), "1.0");
    EXPECT_STREQ(declaration->Encoding(), "UTF-8");
    EXPECT_STREQ(declaration->Standalone(), "yes");

    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "UserSettings");
    std::vector<std::string> names;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        names.emplace_back(child->Value());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Version", "Graphics", "Interface", "Audio", "Options",
                                               "Login", "Profanity", "Waypoint", "Optimization"}));
    EXPECT_STREQ(root->FirstChildElement("Version")->Attribute("Value"), "1.3");

    std::vector<std::string> graphics;
    for (const TiXmlElement* child = root->FirstChildElement("Graphics")->FirstChildElement(); child;
         child = child->NextSiblingElement())
    {
        graphics.emplace_back(child->Value());
    }
    EXPECT_EQ(graphics,
              (std::vector<std::string>{"Mode", "FullScreen", "Windowed", "Shadows", "VSync", "Viewport",
                                        "Gamma", "Particles", "Effects", "Art", "Framerate"}));
    const TiXmlElement* viewport = root->FirstChildElement("Graphics")->FirstChildElement("Viewport");
    EXPECT_STREQ(viewport->Attribute("sizex"), "0.83");
    EXPECT_STREQ(root->FirstChildElement("Graphics")->FirstChildElement("Mode")->Attribute("window_frame"),
                 "true");
    EXPECT_STREQ(root->FirstChildElement("Options")->FirstChildElement("Language")->Attribute("type"),
                 "English");
}

TEST_F(UserSettingsFileTest, EveryLanguageTheWriterWritesIsReadBack)
{
    for (int language = 1; language <= 8; ++language)
    {
        GetUserSettings() = UserSettings{};
        GetUserSettings().language.type = language;
        ASSERT_TRUE(SaveUserSettings());
        services.currentLanguage = language == 1 ? 2 : 1;
        ASSERT_TRUE(LoadUserSettings());
        EXPECT_EQ(GetUserSettings().language.type, language) << GetLanguageFileName(language);
        ASSERT_FALSE(services.languages.empty());
        EXPECT_EQ(services.languages.back().first, language);
    }
}

TEST_F(UserSettingsFileTest, LanguageNamesIgnoreCaseAndUnknownNamesKeepTheLanguage)
{
    services.currentLanguage = 2;
    WriteSettingsFile(
        Document("<Options><Language type=\"korean\" useEnglishItemNames=\"TRUE\" /></Options>"));
    ASSERT_TRUE(LoadUserSettings());
    EXPECT_EQ(GetUserSettings().language.type, 3);
    EXPECT_FALSE(GetUserSettings().language.englishNames); // only exactly "true"

    WriteSettingsFile(
        Document("<Options><Language type=\"Klingon\" useEnglishItemNames=\"true\" /></Options>"));
    ASSERT_TRUE(LoadUserSettings());
    EXPECT_EQ(GetUserSettings().language.type, 2);
    EXPECT_TRUE(GetUserSettings().language.englishNames);
}

TEST_F(UserSettingsFileTest, OptionsWithoutLanguageStillHandTheLanguageOn)
{
    services.currentLanguage = 8;
    WriteSettingsFile(Document("<Options />"));
    ASSERT_TRUE(LoadUserSettings());
    ASSERT_EQ(services.languages.size(), 2u); // once after the reset, once by the section
    EXPECT_EQ(services.languages.back(), std::make_pair(int32_t{8}, false));
}

TEST_F(UserSettingsFileTest, MissingFileKeepsDefaultsAndTheFirstRunFlag)
{
    GetUserSettings().graphics.framerateMax = 99;
    EXPECT_FALSE(LoadUserSettings());
    EXPECT_EQ(GetUserSettings().graphics.framerateMax, 30u);
    EXPECT_TRUE(GetUserSettings().firstRun);
    EXPECT_TRUE(GetUserSettings().hasPendingKeyBindings);
    EXPECT_TRUE(services.events.empty());
}

TEST_F(UserSettingsFileTest, InvalidDocumentsAreIgnoredAsAWhole)
{
    const std::string graphics = "<Graphics><Framerate max=\"75\" /></Graphics>";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"older version", "<UserSettings><Version Value=\"1.2\" />" + graphics + "</UserSettings>"},
        {"longer version", "<UserSettings><Version Value=\"1.30\" />" + graphics + "</UserSettings>"},
        {"no version", "<UserSettings>" + graphics + "</UserSettings>"},
        {"version without value", "<UserSettings><Version />" + graphics + "</UserSettings>"},
        {"parse error", "<UserSettings><Version Value=\"1.3\" />" + graphics},
        {"empty", ""},
        {"no root", "<?xml version=\"1.0\" ?>"},
        {"binary", std::string("\x00\xff\xfe<<>>", 7)},
    };
    for (const auto& item : cases)
    {
        GetUserSettings() = UserSettings{};
        services.events.clear();
        WriteSettingsFile(item.text);
        EXPECT_FALSE(LoadUserSettings()) << item.name;
        EXPECT_EQ(GetUserSettings().graphics.framerateMax, 30u) << item.name;
        EXPECT_TRUE(GetUserSettings().firstRun) << item.name;
        EXPECT_TRUE(services.events.empty()) << item.name;
    }
}

TEST_F(UserSettingsFileTest, DeeplyNestedElementsAreRefusedWithoutCrashing)
{
    std::string nested;
    for (int i = 0; i < 200000; ++i)
    {
        nested += "<a>";
    }
    WriteSettingsFile(Document("<Graphics><Framerate max=\"75\" /></Graphics>" + nested));
    EXPECT_FALSE(LoadUserSettings());
    EXPECT_EQ(GetUserSettings().graphics.framerateMax, 30u);

    // Moderate nesting in a section nobody reads is still a valid file.
    std::string shallow;
    for (int i = 0; i < 50; ++i)
    {
        shallow += "<Extra>";
    }
    for (int i = 0; i < 50; ++i)
    {
        shallow += "</Extra>";
    }
    WriteSettingsFile(Document(shallow + "<Graphics><Framerate max=\"75\" /></Graphics>"));
    EXPECT_TRUE(LoadUserSettings());
    EXPECT_EQ(GetUserSettings().graphics.framerateMax, 75u);
}

TEST_F(UserSettingsFileTest, OnlyTheVersionIsAValidFileOfDefaults)
{
    WriteSettingsFile(Document(""));
    EXPECT_TRUE(LoadUserSettings());
    EXPECT_FALSE(GetUserSettings().firstRun);
    EXPECT_EQ(services.events, std::vector<uint32_t>{0x20011});
    EXPECT_EQ(GetGraphicsSettings().cacheSize, 256u);
    EXPECT_EQ(GetUserSettings().interface.customUiName, "UserInterface");
}

TEST_F(UserSettingsFileTest, ElementsWithoutAttributesLeaveTheDefaults)
{
    WriteSettingsFile(
        Document("<Graphics><Mode /><FullScreen width=\"640\" /><Windowed height=\"480\" /><Shadows />"
                 "<VSync /><Viewport /><Gamma /><Particles /><Effects /><Art /><Framerate /></Graphics>"
                 "<Interface /><Audio><Effects /><Music /><Footsteps /></Audio>"
                 "<Options><Language /></Options>"
                 "<Login><LastShard /><LastCharacter /><LastUserName /></Login>"
                 "<Profanity><BadWordFilter /><IgnoreListFilter /><IgnoreChannelListFilter /></Profanity>"
                 "<Waypoint version=\"1\"><Type><Mode /></Type></Waypoint><Optimization />"));
    ASSERT_TRUE(LoadUserSettings());
    const UserSettings defaults;
    const UserSettings& s = GetUserSettings();
    const GraphicsSettings& g = s.graphics;
    EXPECT_EQ(g.fullScreen.width, 1024u); // one of the two sizes is not enough
    EXPECT_EQ(g.windowed.height, 768u);
    EXPECT_EQ(g.showWindowFrame, true);
    EXPECT_EQ(g.useFullScreen, false);
    EXPECT_EQ(g.showShadows, true);
    EXPECT_FLOAT_EQ(g.viewportSize.x, 0.83f);
    EXPECT_FLOAT_EQ(g.gamma, 0.5f);
    EXPECT_EQ(g.particleLOD, 3u);
    EXPECT_EQ(g.particleFilter, 3u);
    EXPECT_EQ(g.effectsFilter, 0u);
    EXPECT_EQ(g.framerateMax, 30u);
    EXPECT_TRUE(g.master.enabled);
    EXPECT_FLOAT_EQ(g.music.volume, 1.0f);
    EXPECT_TRUE(g.IsFootstepsEnabled());
    EXPECT_EQ(g.lastShardSelected, 42);
    EXPECT_EQ(g.lastCharacterSelected, 0);
    EXPECT_EQ(g.lastUserName, "");
    EXPECT_TRUE(s.profanity.BadWordFilter);
    EXPECT_TRUE(s.profanity.IgnoreListFilter);
    EXPECT_TRUE(s.profanity.IgnoreConfListFilter);
    EXPECT_TRUE(s.waypointDisplay.empty());
    EXPECT_EQ(g.cacheSize, 256u);
    EXPECT_EQ(s.interface.customUiName, "UserInterface");
}

TEST_F(UserSettingsFileTest, MissingAttributesLeaveWhatWasThereExceptParticleFilterAndEffects)
{
    UserSettings& s = GetUserSettings();
    s.graphics.particleFilter = 1;
    s.graphics.effectsFilter = 0xF0;
    s.graphics.lastShardSelected = 9;
    s.profanity.BadWordFilter = false;
    ASSERT_TRUE(ReadUserSettingsText(
        Document("<Graphics><Particles lod=\"1\" /></Graphics><Login><LastShard /></Login>"
                 "<Profanity><BadWordFilter /></Profanity>")));
    EXPECT_EQ(s.graphics.particleLOD, 1u);
    EXPECT_EQ(s.graphics.particleFilter, 3u);
    EXPECT_EQ(s.graphics.effectsFilter, 0u);
    EXPECT_EQ(s.graphics.lastShardSelected, 9);
    EXPECT_FALSE(s.profanity.BadWordFilter);
    EXPECT_TRUE(services.deathShaders.empty()); // only an Effects element chooses again
}

TEST_F(UserSettingsFileTest, BadAndOutOfRangeNumbers)
{
    struct Case
    {
        const char* name;
        const char* sections;
        void (*check)(const UserSettings&);
    };
    const Case cases[] = {
        {"gamma not a number", "<Graphics><Gamma Value=\"abc\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_FLOAT_EQ(s.graphics.gamma, 0.5f); }},
        {"gamma with trailing text", "<Graphics><Gamma Value=\"0.7x\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_FLOAT_EQ(s.graphics.gamma, 0.5f); }},
        {"gamma above range", "<Graphics><Gamma Value=\"1e300\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_FLOAT_EQ(s.graphics.gamma, 1.0f); }},
        {"viewport size zero and above one", "<Graphics><Viewport sizex=\"0\" sizey=\"1.7\" /></Graphics>",
         [](const UserSettings& s)
         {
             EXPECT_FLOAT_EQ(s.graphics.viewportSize.x, 1.0f);
             EXPECT_FLOAT_EQ(s.graphics.viewportSize.y, 1.0f);
         }},
        {"viewport size not a number", "<Graphics><Viewport sizex=\"nan\" sizey=\"-3\" /></Graphics>",
         [](const UserSettings& s)
         {
             EXPECT_FLOAT_EQ(s.graphics.viewportSize.x, 1.0f);
             EXPECT_FLOAT_EQ(s.graphics.viewportSize.y, 1.0f);
         }},
        {"viewport position partly a number", "<Graphics><Viewport posx=\"0.5x\" posy=\"7\" /></Graphics>",
         [](const UserSettings& s)
         {
             EXPECT_FLOAT_EQ(s.graphics.viewportPos.x, 0.0f);
             EXPECT_FLOAT_EQ(s.graphics.viewportPos.y, 1.0f);
         }},
        {"particle lod out of range", "<Graphics><Particles lod=\"7\" /></Graphics>",
         [](const UserSettings& s)
         {
             EXPECT_EQ(s.graphics.particleLOD, 3u);
             EXPECT_EQ(s.graphics.particleFilter, 3u);
         }},
        {"effects filter in hexadecimal", "<Graphics><Effects filter=\"ff\" /></Graphics>",
         [](const UserSettings& s)
         {
             EXPECT_EQ(s.graphics.effectsFilter, 255u);
             EXPECT_FALSE(s.graphics.IsFootstepsEnabled());
         }},
        {"framerate with trailing text", "<Graphics><Framerate max=\"12abc\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.framerateMax, 12u); }},
        {"framerate negative", "<Graphics><Framerate max=\"-5\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.framerateMax, 0u); }},
        {"framerate not a number", "<Graphics><Framerate max=\"fast\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.framerateMax, 0u); }},
        {"window size not a number", "<Graphics><Windowed width=\"wide\" height=\"600\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.windowed.width, 1024u); }},
        {"window size too large", "<Graphics><FullScreen width=\"99999999\" height=\"600\" /></Graphics>",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.fullScreen.width, 1024u); }},
        {"volume out of range", "<Audio master_volume=\"-1\"><Music volume=\"3.5\" /></Audio>",
         [](const UserSettings& s)
         {
             EXPECT_FLOAT_EQ(s.graphics.master.volume, 0.0f);
             EXPECT_FLOAT_EQ(s.graphics.music.volume, 1.0f);
         }},
        {"cache size beyond 32 bits of bytes", "<Optimization cacheSize=\"100000\" />",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.cacheSize, kMaxCacheSize); }},
        {"cache size negative", "<Optimization cacheSize=\"-1\" />",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.cacheSize, kMaxCacheSize); }},
        {"cache size zero", "<Optimization cacheSize=\"0\" />",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.cacheSize, kMinCacheSize); }},
        {"cache size not a number", "<Optimization cacheSize=\"big\" />",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.cacheSize, kMinCacheSize); }},
        {"last shard with trailing text", "<Login><LastShard selected=\"12x\" /></Login>",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.lastShardSelected, 12); }},
        {"last shard beyond 32 bits", "<Login><LastShard selected=\"99999999999\" /></Login>",
         [](const UserSettings& s) { EXPECT_EQ(s.graphics.lastShardSelected, INT32_MAX); }},
        {"bool-T text unknown", "<Optimization idleAnimation=\"maybe\" flying_animations=\"NO\" />",
         [](const UserSettings& s)
         {
             EXPECT_TRUE(s.graphics.idleAnimation);
             EXPECT_FALSE(s.graphics.bEnableFlyingAnimation);
         }},
        {"bool-A text unknown",
         "<Graphics><Shadows environment=\"maybe\" /><VSync enabled=\"0\" /></Graphics>",
         [](const UserSettings& s)
         {
             EXPECT_TRUE(s.graphics.showShadows);
             EXPECT_FALSE(s.graphics.enableVSync);
         }},
        {"waypoint indices not full numbers",
         "<Waypoint version=\"1\"><Type type=\"1x\"><Mode mode=\"0\" icon=\"4\" /></Type>"
         "<Type type=\"-1\"><Mode mode=\"0\" icon=\"4\" /></Type>"
         "<Type type=\"2\"><Mode mode=\"x\" icon=\"4\" /><Mode mode=\"1\" icon=\"6\" toggle=\"yes\" /></Type>"
         "<Type type=\"999999\"><Mode mode=\"0\" /></Type><Type type=\"3\"><Mode mode=\"1000\" "
         "/></Type></Waypoint>",
         [](const UserSettings& s)
         {
             ASSERT_EQ(s.waypointDisplay.size(), 4u);
             EXPECT_TRUE(s.waypointDisplay[3].empty());
             EXPECT_TRUE(s.waypointDisplay[0].empty());
             EXPECT_TRUE(s.waypointDisplay[1].empty());
             ASSERT_EQ(s.waypointDisplay[2].size(), 2u);
             EXPECT_EQ(s.waypointDisplay[2][0].icon, 0u);
             EXPECT_EQ(s.waypointDisplay[2][1].icon, 6u);
             EXPECT_TRUE(s.waypointDisplay[2][1].toggle);
         }},
        {"waypoint section of another version",
         "<Waypoint version=\"2\"><Type type=\"0\"><Mode mode=\"0\" icon=\"4\" /></Type></Waypoint>",
         [](const UserSettings& s) { EXPECT_TRUE(s.waypointDisplay.empty()); }},
        {"custom UI naming a path", "<Interface CustomUI=\"../../etc\" />",
         [](const UserSettings& s) { EXPECT_EQ(s.interface.customUiName, "UserInterface"); }},
        {"allowed web hosts",
         "<Interface><WebLinks allowedHosts=\"help.example.org, shop.example.net\" /></Interface>",
         [](const UserSettings& s)
         { EXPECT_EQ(s.interface.allowedWebHosts, "help.example.org, shop.example.net"); }},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        GetUserSettings() = UserSettings{};
        WriteSettingsFile(Document(item.sections));
        ASSERT_TRUE(LoadUserSettings());
        item.check(GetUserSettings());
    }
}

TEST_F(UserSettingsFileTest, SectionNamesIgnoreCaseAndLaterSectionsWin)
{
    WriteSettingsFile(Document("<GRAPHICS><Framerate max=\"40\" /><Art foliage=\"false\" /></GRAPHICS>"
                               "<graphics><Framerate max=\"50\" /></graphics>"
                               "<audio><footsteps enabled=\"false\" /><MUSIC volume=\"0.5\" /></audio>"));
    ASSERT_TRUE(LoadUserSettings());
    const GraphicsSettings& g = GetGraphicsSettings();
    EXPECT_EQ(g.framerateMax, 50u);
    EXPECT_FALSE(g.displayFoliage); // the second section has no Art and leaves it
    EXPECT_FLOAT_EQ(g.music.volume, 0.5f);
    EXPECT_FALSE(g.IsFootstepsEnabled());
}

TEST_F(UserSettingsFileTest, FootstepsInTheAudioSectionOverrideTheEffectsFilterBit)
{
    WriteSettingsFile(Document("<Graphics><Effects filter=\"ff\" /></Graphics>"
                               "<Audio><Footsteps enabled=\"true\" /></Audio>"));
    ASSERT_TRUE(LoadUserSettings());
    EXPECT_EQ(GetGraphicsSettings().effectsFilter, 0xFEu);
    EXPECT_TRUE(GetGraphicsSettings().IsFootstepsEnabled());
}

TEST_F(UserSettingsFileTest, ReadingFitsBothDisplayModesAndChoosesTheDeathShader)
{
    services.fitModes = true;
    WriteSettingsFile(Document("<Graphics><FullScreen width=\"1\" height=\"1\" />"
                               "<Effects hardware_death=\"false\" /></Graphics>"));
    ASSERT_TRUE(LoadUserSettings());
    const GraphicsSettings& g = GetGraphicsSettings();
    EXPECT_EQ(services.modeChecks, 2);
    EXPECT_EQ(g.fullScreen.width, 1280u);
    EXPECT_EQ(g.fullScreen.depth, 16u);
    EXPECT_EQ(g.windowed.width, 1024u);
    EXPECT_EQ(services.deathShaders, std::vector<bool>{false});
}

TEST_F(UserSettingsFileTest, LongUserNamesAreCutToFortyNineBytesOnACharacterBoundary)
{
    GetGraphicsSettings().lastUserName = std::string(60, 'u');
    ASSERT_TRUE(SaveUserSettings());
    ASSERT_TRUE(LoadUserSettings());
    EXPECT_EQ(GetGraphicsSettings().lastUserName, std::string(49, 'u'));

    // 48 ASCII bytes then a two-byte character that would straddle the cut.
    GetGraphicsSettings().lastUserName = std::string(48, 'a') + "\xC3\xA9" + "zz";
    ASSERT_TRUE(SaveUserSettings());
    ASSERT_TRUE(LoadUserSettings());
    EXPECT_EQ(GetGraphicsSettings().lastUserName, std::string(48, 'a'));
}

TEST_F(UserSettingsFileTest, NothingIsWrittenAfterAFailedStartUpOrWithoutAFolder)
{
    services.startUpFailure = 1;
    EXPECT_FALSE(SaveUserSettings());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));

    services.startUpFailure = 0;
    services.folder.clear();
    EXPECT_FALSE(SaveUserSettings());
}

TEST_F(UserSettingsFileTest, SavingReplacesTheOldFileWhole)
{
    WriteSettingsFile(std::string(100000, 'x'));
    ASSERT_TRUE(SaveUserSettings());
    EXPECT_LT(std::filesystem::file_size(SettingsPath()), 10000u);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath().string() + ".tmp"));
    EXPECT_TRUE(LoadUserSettings());
}
