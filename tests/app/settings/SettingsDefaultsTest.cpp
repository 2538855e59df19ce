// The defaults, the per-character flavours and the first-run choice by hardware.
#include "app/settings/SettingsDefaults.h"

#include "SettingsFixture.h"

namespace
{
class SettingsDefaultsTest : public SettingsFixture
{
};

constexpr uint64_t kMegabyte = uint64_t{1} << 20;
} // namespace

TEST_F(SettingsDefaultsTest, HardwareTableOnAFirstRun)
{
    struct Case
    {
        const char* name;
        uint64_t memoryMegabytes;
        uint32_t clockKHz;
        uint64_t videoMegabytes;
        uint32_t pixelShaderMajor;
        uint32_t cacheSize;
        bool idleAnimation;
        bool lowered; // 800 × 600, no shadows, lowest particles, display re-applied
    };
    const Case cases[] = {
        {"capable machine", 2048, 2400000, 256, 3, 256, true, false},
        {"1024 MB is not below 1024", 1024, 2400000, 256, 3, 256, true, false},
        {"768 MB of memory", 768, 2400000, 256, 3, 64, true, false},
        {"512 MB is not below 512", 512, 500000, 256, 3, 64, true, false},
        {"384 MB and a slow processor", 384, 800000, 256, 3, 32, false, false},
        {"384 MB and a fast processor", 384, 1000000, 256, 3, 32, true, false},
        {"64 MB of video memory", 2048, 2400000, 64, 3, 256, false, true},
        {"no video memory reported", 2048, 2400000, 0, 3, 256, false, true},
        {"128 MB of video memory is enough", 2048, 2400000, 128, 2, 256, true, false},
        {"pixel shader 1", 2048, 2400000, 256, 1, 256, false, true},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        GetUserSettings() = UserSettings{};
        GraphicsSettings& g = GetGraphicsSettings();
        g.cacheSize = 1;
        g.framerateMax = 5;
        g.showShadows = false;
        g.particleLOD = 0;
        services.displayApplies = 0;

        HardwareFacts hardware;
        hardware.physicalMemoryBytes = item.memoryMegabytes * kMegabyte;
        hardware.processorClockKHz = item.clockKHz;
        hardware.videoMemoryBytes = item.videoMegabytes * kMegabyte;
        hardware.pixelShaderMajor = item.pixelShaderMajor;
        ChooseSettingsByHardware(hardware);

        EXPECT_EQ(g.cacheSize, item.cacheSize);
        EXPECT_EQ(g.idleAnimation, item.idleAnimation);
        EXPECT_EQ(g.framerateMax, 30u);
        EXPECT_EQ(g.showShadows, !item.lowered);
        EXPECT_EQ(g.particleLOD, item.lowered ? 1u : 3u);
        EXPECT_EQ(g.particleFilter, item.lowered ? 0u : 3u);
        EXPECT_EQ(g.windowed.width, item.lowered ? 800u : 1024u);
        EXPECT_EQ(g.windowed.height, item.lowered ? 600u : 768u);
        EXPECT_EQ(g.fullScreen.width, item.lowered ? 800u : 1024u);
        EXPECT_EQ(g.fullScreen.height, item.lowered ? 600u : 768u);
        EXPECT_EQ(services.displayApplies, item.lowered ? 1 : 0);
    }
}

TEST_F(SettingsDefaultsTest, TheDefaultAdapterFactsLowerNothing)
{
    HardwareFacts hardware;
    hardware.physicalMemoryBytes = 4096 * kMegabyte;
    ChooseSettingsByHardware(hardware);
    EXPECT_TRUE(GetGraphicsSettings().showShadows);
    EXPECT_EQ(GetGraphicsSettings().windowed.width, 1024u);
}

TEST_F(SettingsDefaultsTest, ResetSetsEveryDefaultButKeepsChatWindowsAndWaypoints)
{
    UserSettings& s = GetUserSettings();
    s.graphics.framerateMax = 90;
    s.graphics.cacheSize = 1024;
    s.graphics.lastUserName = "someone";
    s.graphics.effectsFilter = 0xFF;
    s.graphics.gamma = 0.9f;
    s.profanity.BadWordFilter = false;
    s.language = {3, true};
    s.interface.customUiName = "Other";
    s.interface.mapMode = "radar";
    s.interface.queriedLegacySettings = true;
    s.gameOptions.alwaysRun = true;
    s.gameOptions.enableChatLog = true;
    s.chat.visibleTime = 100.0f;
    s.chat.windows.resize(2);
    s.waypointDisplay.resize(3);
    services.currentLanguage = 2;

    ResetSettingsToDefaults(false);

    EXPECT_EQ(s.graphics.framerateMax, 30u);
    EXPECT_EQ(s.graphics.cacheSize, 256u);
    EXPECT_EQ(s.graphics.lastUserName, "");
    EXPECT_EQ(s.graphics.effectsFilter, 0u);
    EXPECT_FLOAT_EQ(s.graphics.gamma, 0.5f);
    EXPECT_TRUE(s.profanity.BadWordFilter);
    EXPECT_EQ(s.language.type, 2);
    EXPECT_FALSE(s.language.englishNames);
    EXPECT_EQ(s.interface.customUiName, "UserInterface");
    EXPECT_EQ(s.interface.mapMode, "hidden");
    EXPECT_TRUE(s.interface.queriedLegacySettings); // a one-time question stays answered
    EXPECT_FALSE(s.gameOptions.alwaysRun);
    EXPECT_FALSE(s.gameOptions.enableChatLog);
    EXPECT_FLOAT_EQ(s.chat.visibleTime, 30.0f);
    EXPECT_EQ(s.chat.windows.size(), 2u);
    EXPECT_EQ(s.waypointDisplay.size(), 3u);
    EXPECT_EQ(s.keyBindings[0].keys[0], 0x1E); // the modern flavour
    EXPECT_EQ(services.scriptPushes, 0);
    EXPECT_TRUE(services.gammas.empty());
}

TEST_F(SettingsDefaultsTest, ApplyingResetsReappliesOnlyWhatChanged)
{
    ResetSettingsToDefaults(true);
    EXPECT_EQ(services.scriptPushes, 1);
    EXPECT_EQ(services.displayApplies, 0);
    EXPECT_EQ(services.viewportApplies, 0);
    EXPECT_EQ(services.soundApplies, 0);
    EXPECT_EQ(services.interfaceRefreshes, 0);
    EXPECT_TRUE(services.gammas.empty());

    GraphicsSettings& g = GetGraphicsSettings();
    g.windowed.width = 800;
    g.viewportPos.x = 0.1f;
    g.music.volume = 0.5f;
    g.gamma = 0.2f;
    GetUserSettings().interface.customUiScale = 0.7f;
    ResetSettingsToDefaults(true);
    EXPECT_EQ(services.scriptPushes, 2);
    EXPECT_EQ(services.displayApplies, 1);
    EXPECT_EQ(services.viewportApplies, 1);
    EXPECT_EQ(services.soundApplies, 1);
    EXPECT_EQ(services.interfaceRefreshes, 1);
    EXPECT_EQ(services.gammas, std::vector<float>{0.5f});
    EXPECT_EQ(g.windowed.width, 1024u);
}

TEST_F(SettingsDefaultsTest, CharacterFlavoursChooseChatTargetingAndKeyBindings)
{
    UserSettings& s = GetUserSettings();
    s.interface.chatChannel = "Trade";
    s.interface.openWindows = {"Backpack"};
    s.interface.scannedLegacyMacros = true;
    s.gameOptions.mouseScrollUpAction = 7;
    s.gameOptions.circleOfTransEnabled = true;

    ResetCharacterSettingsToDefaults(true);
    EXPECT_TRUE(s.interface.LegacyChat);
    EXPECT_TRUE(s.gameOptions.legacyTargeting);
    EXPECT_EQ(s.keyBindings[0].keys[0], 0x11);
    EXPECT_EQ(s.gameOptions.mouseScrollUpAction, 0u);
    EXPECT_EQ(s.gameOptions.mouseScrollDownAction, 1u);
    EXPECT_FALSE(s.gameOptions.circleOfTransEnabled);
    EXPECT_EQ(services.circles, std::vector<bool>{false});
    EXPECT_TRUE(s.interface.openWindows.empty());
    EXPECT_EQ(s.interface.chatChannel, "Trade");
    EXPECT_TRUE(s.interface.scannedLegacyMacros);
    EXPECT_EQ(services.keyBindingApplies, 1);

    ResetCharacterSettingsToDefaults(false);
    EXPECT_FALSE(s.interface.LegacyChat);
    EXPECT_FALSE(s.gameOptions.legacyTargeting);
    EXPECT_EQ(s.keyBindings[0].keys[0], 0x1E);
}
