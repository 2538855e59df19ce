// The one process-wide record of the user's and the current character's preferences. Game code
// reads its fields directly; the settings file, the defaults and the script mirror fill it.
// Main thread only; nothing locks it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DisplayModeSetting
{
    uint32_t width = 1024;
    uint32_t height = 768;
    uint32_t depth = 32;
};

struct ViewportFraction
{
    float x = 0.0f;
    float y = 0.0f;
};

struct VolumeSetting
{
    bool enabled = true;
    float volume = 1.0f;
};

// The display, graphics, performance, audio and login part; the application reads its display
// fields and framerateMax through GetGraphicsSettings.
struct GraphicsSettings
{
    DisplayModeSetting windowed;
    DisplayModeSetting fullScreen;
    bool useFullScreen = false;
    bool useHardwareDeathEffect = true;
    bool showWindowFrame = true;
    float gamma = 0.5f;
    uint32_t particleLOD = 3;
    uint32_t particleFilter = 3;
    // Effect categories the server effects do not play; bit 0 is the footstep sounds.
    uint32_t effectsFilter = 0;
    bool showShadows = true;
    bool displayFoliage = true;
    ViewportFraction viewportSize{0.83f, 0.93f};
    ViewportFraction viewportPos{0.0f, 0.0f};
    bool enableVSync = false;
    // Frames per second for the main loop's limiter; 0 switches the limiter off.
    uint32_t framerateMax = 30;
    bool idleAnimation = true;
    uint32_t frameSetRestriction = 2;
    bool bEnableFlyingAnimation = true;
    bool bDisplayAllHouseContents = false;
    // Megabytes shared by the asset cache and the animation texture cache.
    uint32_t cacheSize = 256;

    VolumeSetting master;
    VolumeSetting effects;
    VolumeSetting music;

    int32_t lastShardSelected = 42;
    int32_t lastCharacterSelected = 0;
    std::string lastUserName;
    uint32_t agreementStamp = 0;

    bool IsFootstepsEnabled() const { return (effectsFilter & 1u) == 0; }
    void SetFootstepsEnabled(bool enabled)
    {
        effectsFilter = enabled ? (effectsFilter & ~1u) : (effectsFilter | 1u);
    }
};

struct LanguageSetting
{
    // Language ids 1 ENU, 2 JPN, 3 KOR, 4 FRA, 5 DEU, 6 ESP, 7 CHS, 8 CHT.
    int32_t type = 1;
    bool englishNames = false;
};

struct ChatTabSettings
{
    std::string name;
    std::string font;
    std::vector<uint32_t> filters;
};

struct ChatWindowSettings
{
    std::string windowName;
    std::string rootWindowName;
    std::string tabName;
    std::vector<ChatTabSettings> tabs;
};

struct ChatSettings
{
    bool fadeText = true;
    float visibleTime = 30.0f;
    int32_t scrollLimit = 500;
    std::vector<ChatWindowSettings> windows;
};

struct InterfaceSettings
{
    std::string customUiName = "UserInterface";
    // The hosts whose web links may open, separated by commas or blanks; none by default. Kept
    // out of the scripts' reach: only the user's file sets it.
    std::string allowedWebHosts;
    float customUiScale = 1.0f;
    float customGenericGumpScale = 1.06f;
    bool showTooltips = true;
    bool partyInvitePopUp = true;
    bool showTipoftheDay = true;
    float OverheadChatFadeDelay = 2.0f;
    uint32_t SpeechHue = 52;
    bool ShowChatWindow = true;
    bool OverheadChat = true;
    bool LegacyChat = false;
    bool LegacyContainers = false;
    bool LegacyPaperdolls = false;
    // 0 "List", 1 "Grid", 2 "Freeform".
    uint32_t defaultContainerMode = 1;
    uint32_t defaultCorpseMode = 1;
    bool scannedLegacyMacros = false;
    bool queriedLegacySettings = false;
    std::string mapMode = "hidden";
    std::string menuMode = "maximized";
    bool SkillsWindowShowCaps = false;
    bool SkillsWindowShowModified = false;
    float cameraZoom = 16.0f;
    // UTF-8, as the character file keeps it.
    std::string chatChannel;
    std::vector<uint64_t> openContainers;
    std::vector<uint64_t> openPaperdolls;
    std::vector<std::string> openWindows;
};

struct GameOptions
{
    bool alwaysRun = false;
    bool enableAutorun = true;
    bool enablePathfinding = true;
    bool circleOfTransEnabled = false;
    bool queryBeforeCriminalAction = true;
    bool noWarOnPets = false;
    bool noWarOnParty = false;
    bool noWarOnFriendly = false;
    bool ignoreMouseActionsOnSelf = false;
    bool alwaysAttack = false;
    bool showCorpseNames = false;
    bool showStrLabel = false;
    bool holdShiftToUnstack = false;
    bool shiftRightClickContextMenus = false;
    bool targetQueueing = false;
    bool legacyTargeting = false;
    // 0 all, 1 approaching, 2 none.
    uint32_t showNames = 1;
    uint32_t objectHandleFilter = 0;
    int32_t objectHandleSize = -1;
    uint32_t mouseScrollUpAction = 0;
    uint32_t mouseScrollDownAction = 1;
    uint32_t myLegacyBackpackType = 0;
    bool enableChatLog = false;
};

struct ProfanitySettings
{
    bool BadWordFilter = true;
    bool IgnoreListFilter = true;
    bool IgnoreConfListFilter = true;
};

struct WaypointModeSetting
{
    uint32_t icon = 0;
    bool toggle = false;
};

struct KeyBinding
{
    static constexpr uint32_t kKeyboard = 1;
    static constexpr uint32_t kMouse = 2;
    static constexpr int kMaxKeys = 5;

    uint32_t index = 0;
    uint32_t device = 0;
    uint8_t keyCount = 0;
    uint16_t keys[kMaxKeys] = {};
};

// Where logins go: the two built-in login servers and the internal one of "gointernal". Not part
// of the settings file; loopback by default, where the test shard listens.
struct LoginEndpointSettings
{
    std::string builtIn[2] = {"127.0.0.1", "127.0.0.1"};
    std::string internal = "127.0.0.1";
    uint16_t internalPort = 7775;
};

// A binding read from a character's file: the slot's action name and the binding's text.
struct PendingKeyBinding
{
    std::string action;
    std::string key;
};

struct UserSettings
{
    static constexpr size_t kKeyBindingCount = 62;

    GraphicsSettings graphics;
    LanguageSetting language;
    InterfaceSettings interface;
    GameOptions gameOptions;
    ChatSettings chat;
    ProfanitySettings profanity;
    LoginEndpointSettings loginEndpoints;
    // Indexed by waypoint type, then by map mode.
    std::vector<std::vector<WaypointModeSetting>> waypointDisplay;
    std::array<KeyBinding, kKeyBindingCount> keyBindings{};
    // Bindings read from a character's file that still wait to be applied; created on the first
    // load of the settings file.
    bool hasPendingKeyBindings = false;
    std::vector<PendingKeyBinding> pendingKeyBindings;
    // Set while no valid settings file has been read: the start-up then chooses by hardware.
    bool firstRun = true;
};

UserSettings& GetUserSettings();
GraphicsSettings& GetGraphicsSettings();

struct CacheBudgets
{
    uint32_t assetCacheBytes = 0;
    uint32_t textureCacheBytes = 0;
};

// The cache sizes the settings allow, in megabytes. The top keeps cacheSize × 1 MiB within 32 bits;
// the bottom keeps both budgets above 0, which the caches would read as "no limit".
constexpr uint32_t kMinCacheSize = 16;
constexpr uint32_t kMaxCacheSize = 4095;
uint32_t ClampCacheSize(uint32_t megabytes);
// 90 % of the size to the asset cache and 10 % (whole megabytes) to the animation textures, in
// single precision as the caches have always been sized. The size is clamped first.
CacheBudgets ComputeCacheBudgets(uint32_t cacheSize);
// Clamps cacheSize in the record and hands the budgets to the caches.
void ApplyCacheSize();
