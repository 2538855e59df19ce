// The key-binding slot table and its two default flavours.
#include "app/input/KeyBindingSlots.h"

#include "core/text/StringCompare.h"

namespace input
{
namespace
{
// Key codes of the default chords.
constexpr uint16_t kEscape = 1;
constexpr uint16_t kQ = 16;
constexpr uint16_t kW = 17;
constexpr uint16_t kE = 18;
constexpr uint16_t kR = 19;
constexpr uint16_t kI = 23;
constexpr uint16_t kP = 25;
constexpr uint16_t kTab = 15;
constexpr uint16_t kLeftControl = 29;
constexpr uint16_t kA = 30;
constexpr uint16_t kD = 32;
constexpr uint16_t kG = 34;
constexpr uint16_t kK = 37;
constexpr uint16_t kL = 38;
constexpr uint16_t kLeftShift = 42;
constexpr uint16_t kC = 46;
constexpr uint16_t kN = 49;
constexpr uint16_t kM = 50;
constexpr uint16_t kMultiply = 55;
constexpr uint16_t kLeftAlt = 56;
constexpr uint16_t kF1 = 59;
constexpr uint16_t kNumPadMinus = 74;
constexpr uint16_t kNumPadPlus = 78;
constexpr uint16_t kPrintScreen = 183;
constexpr uint16_t kUp = 200;
constexpr uint16_t kLeft = 203;
constexpr uint16_t kRight = 205;
constexpr uint16_t kDown = 208;

constexpr KeyBindingSlotInfo kSlots[UserSettings::kKeyBindingCount] = {
    {"CANCEL", 28, 0, 1, {kEscape}, 1, {kEscape}},
    {"FORWARD", 5, 2, 1, {kUp}, 1, {kUp}},
    {"BACKWARD", 6, 2, 1, {kDown}, 1, {kDown}},
    {"LEFT", 3, 2, 1, {kLeft}, 1, {kLeft}},
    {"RIGHT", 4, 2, 1, {kRight}, 1, {kRight}},
    {"MELEE_ATTACK", 62, 0, 1, {kW}, 1, {kTab}},
    {"USE_PRIMARY_ATTACK", 85, 0, 1, {kE}, 2, {kLeftAlt, kE}},
    {"USE_SECONDARY_ATTACK", 86, 0, 1, {kR}, 2, {kLeftAlt, kD}},
    {"NEXT_GROUP_TARGET", 39, 0, 1, {kG}, 0, {}},
    {"NEXT_ENEMY_TARGET", 40, 0, 1, {kTab}, 0, {}},
    {"NEXT_FRIENDLY_TARGET", 41, 0, 2, {kLeftControl, kTab}, 0, {}},
    {"NEXT_FOLLOWER_TARGET", 42, 0, 0, {}, 0, {}},
    {"NEXT_OBJECT_TARGET", 43, 0, 0, {}, 0, {}},
    {"NEXT_TARGET", 44, 0, 0, {}, 0, {}},
    {"PREVIOUS_GROUP_TARGET", 45, 0, 0, {}, 0, {}},
    {"PREVIOUS_ENEMY_TARGET", 46, 0, 0, {}, 0, {}},
    {"PREVIOUS_FRIENDLY_TARGET", 47, 0, 0, {}, 0, {}},
    {"PREVIOUS_FOLLOWER_TARGET", 48, 0, 0, {}, 0, {}},
    {"PREVIOUS_OBJECT_TARGET", 49, 0, 0, {}, 0, {}},
    {"PREVIOUS_TARGET", 50, 0, 0, {}, 0, {}},
    {"NEAREST_GROUP_TARGET", 51, 0, 0, {}, 0, {}},
    {"NEAREST_ENEMY_TARGET", 52, 0, 1, {kN}, 0, {}},
    {"NEAREST_FRIENDLY_TARGET", 53, 0, 2, {kLeftControl, kN}, 0, {}},
    {"NEAREST_FOLLOWER_TARGET", 54, 0, 0, {}, 0, {}},
    {"NEAREST_OBJECT_TARGET", 55, 0, 0, {}, 0, {}},
    {"NEAREST_TARGET", 56, 0, 0, {}, 0, {}},
    {"TARGET_SELF", 29, 0, 2, {kLeftControl, kF1}, 0, {}},
    {"TARGET_GROUP_MEMBER_1", 30, 0, 2, {kLeftControl, kF1 + 1}, 0, {}},
    {"TARGET_GROUP_MEMBER_2", 31, 0, 2, {kLeftControl, kF1 + 2}, 0, {}},
    {"TARGET_GROUP_MEMBER_3", 32, 0, 2, {kLeftControl, kF1 + 3}, 0, {}},
    {"TARGET_GROUP_MEMBER_4", 33, 0, 2, {kLeftControl, kF1 + 4}, 0, {}},
    {"TARGET_GROUP_MEMBER_5", 34, 0, 2, {kLeftControl, kF1 + 5}, 0, {}},
    {"TARGET_GROUP_MEMBER_6", 35, 0, 2, {kLeftControl, kF1 + 6}, 0, {}},
    {"TARGET_GROUP_MEMBER_7", 36, 0, 2, {kLeftControl, kF1 + 7}, 0, {}},
    {"TARGET_GROUP_MEMBER_8", 37, 0, 2, {kLeftControl, kF1 + 8}, 0, {}},
    {"TARGET_GROUP_MEMBER_9", 38, 0, 2, {kLeftControl, kF1 + 9}, 0, {}},
    {"CURSOR_TARGET_CURRENT", 57, 0, 0, {}, 0, {}},
    {"CURSOR_TARGET_LAST", 58, 0, 0, {}, 0, {}},
    {"CURSOR_TARGET_SELF", 59, 0, 0, {}, 0, {}},
    {"CYCLE_LAST_CURSOR_TARGET", 60, 0, 0, {}, 0, {}},
    {"CLEAR_TARGET_QUEUE", 61, 0, 0, {}, 0, {}},
    {"PAPERDOLL_CHARACTER_WINDOW", 21, 0, 1, {kC}, 2, {kLeftAlt, kP}},
    {"BACKPACK_WINDOW", 20, 0, 1, {kI}, 2, {kLeftAlt, kI}},
    {"SKILLS_WINDOW", 82, 0, 1, {kK}, 2, {kLeftAlt, kK}},
    {"WORLD_MAP_WINDOW", 22, 0, 1, {kM}, 2, {kLeftAlt, kR}},
    {"QUEST_LOG_WINDOW", 23, 0, 1, {kL}, 2, {kLeftAlt, kL}},
    {"TOGGLE_ALWAYS_RUN", 27, 0, 0, {}, 0, {}},
    {"ZOOM_IN", 7, 2, 1, {kNumPadPlus}, 2, {kLeftAlt, kNumPadPlus}},
    {"ZOOM_OUT", 8, 2, 1, {kNumPadMinus}, 2, {kLeftAlt, kNumPadMinus}},
    {"ZOOM_RESET", 9, 0, 1, {kMultiply}, 2, {kLeftAlt, kMultiply}},
    {"SCREENSHOT", 63, 0, 1, {kPrintScreen}, 1, {kPrintScreen}},
    {"TOGGLE_UI", 66, 0, 2, {kLeftShift, kA}, 3, {kLeftAlt, kLeftShift, kA}},
    {"RELOAD_UI", 68, 0, 2, {kLeftControl, kR}, 2, {kLeftControl, kR}},
    {"TOGGLE_CIRCLE_OF_TRANSPARENCY", 18, 0, 2, {kLeftControl, kC}, 2, {kLeftControl, kC}},
    {"FORWARD_TURN", 93, 2, 2, {kLeftControl, kUp}, 2, {kLeftControl, kUp}},
    {"BACKWARD_TURN", 94, 2, 2, {kLeftControl, kDown}, 2, {kLeftControl, kDown}},
    {"LEFT_TURN", 91, 2, 2, {kLeftControl, kLeft}, 2, {kLeftControl, kLeft}},
    {"RIGHT_TURN", 92, 2, 2, {kLeftControl, kRight}, 2, {kLeftControl, kRight}},
    {"CYCLE_CHAT_FORWARD", 89, 0, 2, {kLeftControl, kW}, 2, {kLeftControl, kW}},
    {"CYCLE_CHAT_BACKWARD", 90, 0, 2, {kLeftControl, kQ}, 2, {kLeftControl, kQ}},
    {"QUIT_GAME", 95, 0, 0, {}, 0, {}},
    {"LOG_OUT", 96, 0, 0, {}, 0, {}},
};

// Movement, turns, chat cycles, windows, always-run, cancel, self and group targets, cursor
// targets, next, previous and nearest targets, attacks, zoom, interface toggles, screenshot,
// reload, quit and log-out.
constexpr uint8_t kApplyOrder[UserSettings::kKeyBindingCount] = {
    1,  2,  3,  4,  54, 55, 56, 57, 58, 59, 41, 42, 43, 44, 45, 46, 0,  26, 27, 28, 29,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 5,  6,  7,  47, 48, 49, 51, 53, 50, 52, 60, 61,
};
} // namespace

std::span<const KeyBindingSlotInfo> GetKeyBindingSlotTable()
{
    return kSlots;
}

std::span<const uint8_t> GetKeyBindingApplyOrder()
{
    return kApplyOrder;
}

int FindKeyBindingSlot(const char* actionName)
{
    if (actionName == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < std::size(kSlots); ++i)
    {
        if (StrIEquals(actionName, kSlots[i].actionName))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CopyDefaultKeyBindings(bool legacy, KeyBindingSlots& slots)
{
    for (size_t i = 0; i < std::size(kSlots); ++i)
    {
        const KeyBindingSlotInfo& info = kSlots[i];
        KeyBinding binding;
        binding.index = static_cast<uint32_t>(i);
        binding.device = KeyBinding::kKeyboard;
        binding.keyCount = legacy ? info.legacyCount : info.modernCount;
        const uint16_t* codes = legacy ? info.legacy : info.modern;
        for (uint8_t k = 0; k < binding.keyCount; ++k)
        {
            binding.keys[k] = codes[k];
        }
        slots[i] = binding;
    }
}

} // namespace input
