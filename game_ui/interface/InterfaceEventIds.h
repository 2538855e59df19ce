// The event ids the interface's life cycle subscribes to, binds or raises, with their
// SystemData.Events names where they have one.
#pragma once

#include <cstdint>

namespace qm_interface
{
struct NamedEventId
{
    const char* name;
    uint32_t id;
};

constexpr uint32_t kEventCharacterInput = 0x30001;
constexpr uint32_t kEventDeviceLost = 0x10003;
constexpr uint32_t kEventRadarCentre = 0x20020;
constexpr uint32_t kEventTextArrived = 0x30005;
constexpr uint32_t kEventChatEnterStart = 0x1000D;
constexpr uint32_t kEventTextEntryUnicodeArrived = 0x3000E;
constexpr uint32_t kEventTargetSendIdClient = 0x1002C;
constexpr uint32_t kEventGenericGumpDataReady = 0x3001A;
constexpr uint32_t kEventReloadInterface = 0x40003;
constexpr uint32_t kEventKeyboardTaken = (4u << 16) | 6u;
constexpr uint32_t kEventKeyboardReleased = (4u << 16) | 7u;

// What the interface event processor hears, in its subscription order: the ids of step 3 of
// RegisterInterfaceEventHandlers, then those of step 5.
constexpr NamedEventId kInterfaceProcessorEvents[] = {
    {"INTERFACE_RECORD_KEY", 0x2000E},
    {nullptr, kEventKeyboardTaken},
    {nullptr, kEventKeyboardReleased},
    {"RELOAD_INTERFACE", kEventReloadInterface},
    {"EXIT_GAME", 0x10003},
    {"LOG_OUT", 0x10004},
    {"RESET_SETTINGS_TO_DEFAULT", 0x10006},
    {"RESET_CHAT_TO_DEFAULT", 0x10007},
    {"KEYBINDINGS_UPDATED", 0x10008},
    {nullptr, 0x2002A},
    {nullptr, 0x2002B},
    {nullptr, 0x2002C},
    {"CHARACTER_SETTINGS_UPDATED", 0x20012},
    {"BUG_REPORT_SCREEN", 0x1001C},
    {"CONTEXT_MENU_SELECTED", 0x1001F},
    {"REQUEST_OPEN_QUEST_LOG", 0x10020},
    {"REQUEST_OPEN_HELP_MENU", 0x10021},
    {"REQUEST_OPEN_VIRTUES_LIST", 0x10022},
    {"REQUEST_OPEN_GUILD_WINDOW", 0x10023},
    {"REQUEST_OPEN_CHAR_PROFILE", 0x10024},
    {"TARGET_SEND_ID_SERVER", 0x1002B},
    {"RENAME_MOBILE", 0x10034},
    {"QUERY_WINDOW_PROCESS_SELECTIONS", 0x10039},
    {"QM_STORE_REQUEST", 0x10044},
    {"TOGGLE_GLOBAL_CHAT_PRESENCE", 0x10045},
    {"ADD_GLOBAL_CHAT_FRIEND", 0x10046},
    {"REMOVE_GLOBAL_CHAT_FRIEND", 0x10047},
};
// Index of the first id of step 5 in the table above.
constexpr int kFirstLateProcessorEvent = 23;
} // namespace qm_interface
