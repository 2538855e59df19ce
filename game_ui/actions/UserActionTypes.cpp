// The user action type table.
#include "game_ui/actions/UserActionTypes.h"

#include <algorithm>
#include <iterator>

namespace qm_actions
{
namespace
{
constexpr UserActionTypeRow kUserActionTypes[] = {
    {0, "TYPE_NONE", nullptr},
    {1, "TYPE_SPELL", "CastSpell"},
    {2, "TYPE_WEAPON_ABILITY", "WeaponAbility"},
    {3, "TYPE_RACIAL_ABILITY", "RacialAbility"},
    {4, "TYPE_SKILL", "UseSkill"},
    {5, "TYPE_USE_ITEM", "UseItem"},
    {6, "TYPE_USE_OBJECTTYPE", "UseObjectType"},
    {7, "TYPE_DELAY", "Delay"},
    {8, "TYPE_EQUIP_ITEMS", "EquipItems"},
    {9, "TYPE_UNEQUIP_ITEMS", "UnequipItems"},
    {10, "TYPE_TOGGLE_WAR_MODE", "ToggleWarMode"},
    {11, "TYPE_WAR_MODE", "WarMode"},
    {12, "TYPE_PEACE_MODE", "PeaceMode"},
    {13, "TYPE_INVOKE_VIRTUE", "InvokeVirtue"},
    {14, "TYPE_LAST_SKILL", "LastSkill"},
    {15, "TYPE_LAST_SPELL", "LastSpell"},
    {16, "TYPE_LAST_OBJECT", "LastObject"},
    {17, "TYPE_USE_TARGETED_OBJECT", "UseTargetedObject"},
    {18, "TYPE_ATTACK_CURRENT_TARGET", "AttackCurrentTarget"},
    {19, "TYPE_ATTACK_LAST_CURSOR_TARGET", "AttackLastCursorTarget"},
    {20, "TYPE_WAIT_FOR_TARGET", "WaitForTargetCursor"},
    {21, "TYPE_ALL_NAMES", "ShowAllNames"},
    {22, "TYPE_BOW", "Bow"},
    {23, "TYPE_SALUTE", "Salute"},
    {24, "TYPE_OPEN_DOOR", "OpenDoor"},
    {25, "TYPE_ARM_DISARM", "ArmDisarm"},
    {26, "TYPE_DISMOUNT", "Dismount"},
    {27, "TYPE_TARGET_BY_RESOURCE", "TargetByResource"},
    {28, "TYPE_TARGET_BY_OBJECT_ID", "TargetByObjectId"},
    {29, "TYPE_CURSOR_TARGET_SELF", "CursorTargetSelf"},
    {30, "TYPE_CURSOR_TARGET_CURRENT", "CursorTargetCurrent"},
    {31, "TYPE_CURSOR_TARGET_LAST", "CursorTargetLast"},
    {32, "TYPE_CYCLE_CURSOR_TARGET", "CycleCursorTarget"},
    {33, "TYPE_CLEAR_TARGET_QUEUE", "ClearTargetQueue"},
    {34, "TYPE_TARGET_NEXT_FRIENDLY", "TargetNextFriendly"},
    {35, "TYPE_TARGET_NEXT_ENEMY", "TargetNextEnemy"},
    {36, "TYPE_TARGET_NEXT_GROUPMEMBER", "TargetNextGroupMember"},
    {37, "TYPE_TARGET_NEXT_FOLLOWER", "TargetNextFollower"},
    {38, "TYPE_TARGET_NEXT_OBJECT", "TargetNextObject"},
    {39, "TYPE_TARGET_NEXT", "TargetNext"},
    {40, "TYPE_TARGET_PREVIOUS_FRIENDLY", "TargetPreviousFriendly"},
    {41, "TYPE_TARGET_PREVIOUS_ENEMY", "TargetPreviousEnemy"},
    {42, "TYPE_TARGET_PREVIOUS_GROUPMEMBER", "TargetPreviousGroupMember"},
    {43, "TYPE_TARGET_PREVIOUS_FOLLOWER", "TargetPreviousFollower"},
    {44, "TYPE_TARGET_PREVIOUS_OBJECT", "TargetPreviousObject"},
    {45, "TYPE_TARGET_PREVIOUS", "TargetPrevious"},
    {46, "TYPE_TARGET_NEAREST_FRIENDLY", "TargetNearestFriendly"},
    {47, "TYPE_TARGET_NEAREST_ENEMY", "TargetNearestEnemy"},
    {48, "TYPE_TARGET_NEAREST_GROUPMEMBER", "TargetNearestGroupMember"},
    {49, "TYPE_TARGET_NEAREST_FOLLOWER", "TargetNearestFollower"},
    {50, "TYPE_TARGET_NEAREST_OBJECT", "TargetNearestObject"},
    {51, "TYPE_TARGET_NEAREST", "TargetNearest"},
    {52, "TYPE_SPEECH_SAY", "Say"},
    {53, "TYPE_SPEECH_EMOTE", "Emote"},
    {54, "TYPE_SPEECH_WHISPER", "Whisper"},
    {55, "TYPE_SPEECH_YELL", "Yell"},
    {56, "TYPE_SPEECH_BROADCAST", "Broadcast"},
    {57, "TYPE_SPEECH_TELL", "Tell"},
    {59, "TYPE_SPEECH_TALK", "Talk"},
    {60, "TYPE_SPEECH_GM_COMMAND", "GMCommand"},
    {61, "TYPE_SPEECH_USER_COMMAND", "UserCommand"},
    {62, "TYPE_SPEECH_ECHO", "Echo"},
    {63, "TYPE_SPEECH_EBARK", "EBark"},
    {64, "TYPE_SPEECH_REQSAY", "ReqSay"},
    {65, "TYPE_SPEECH_PARTY", "Party"},
    {66, "TYPE_SPEECH_GESTURE", "Gesture"},
    {67, "TYPE_SPEECH_GUILD", "Guild"},
    {68, "TYPE_SPEECH_ALLIANCE", "Alliance"},
    {69, nullptr, "Faction"},
    {70, "TYPE_SPEECH_CONF", "Conf"},
    {71, "TYPE_PET_COMMAND_ALLKILL", "AllKill"},
    {72, "TYPE_PET_COMMAND_COME", "Come"},
    {73, "TYPE_PET_COMMAND_FOLLOW", "Follow"},
    {74, "TYPE_PET_COMMAND_FOLLOWME", "FollowMe"},
    {75, "TYPE_PET_COMMAND_GUARDME", "GuardMe"},
    {76, "TYPE_PET_COMMAND_STAY", "Stay"},
    {77, "TYPE_PET_COMMAND_STOP", "Stop"},
    {78, "TYPE_BOAT_COMMAND_FORWARD_LEFT", "ForwardLeft"},
    {79, "TYPE_BOAT_COMMAND_FORWARD_RIGHT", "ForwardRight"},
    {80, "TYPE_BOAT_COMMAND_BACKWARD_LEFT", "BackwardLeft"},
    {81, "TYPE_BOAT_COMMAND_BACKWARD_RIGHT", "BackwardRight"},
    {82, "TYPE_BOAT_COMMAND_BACKWARDS", "Backwards"},
    {83, "TYPE_BOAT_COMMAND_LEFT", "Left"},
    {84, "TYPE_BOAT_COMMAND_RIGHT", "Right"},
    {85, "TYPE_BOAT_COMMAND_TURN_LEFT", "TurnLeft"},
    {86, "TYPE_BOAT_COMMAND_TURN_RIGHT", "TurnRight"},
    {87, "TYPE_BOAT_COMMAND_TURN_AROUND", "TurnAround"},
    {88, "TYPE_BOAT_COMMAND_DORACRON", "Doracron"},
    {89, "TYPE_BOAT_COMMAND_SUEACRON", "Sueacron"},
    {90, "TYPE_BOAT_COMMAND_FORWARD", "Forward"},
    {91, "TYPE_BOAT_COMMAND_STOP", "Stop"},
    {92, "TYPE_BOAT_COMMAND_START", "Start"},
    {93, "TYPE_BOAT_COMMAND_CONTINUE", "Continue"},
    {94, "TYPE_BOAT_COMMAND_DROP_ANCHOR", "DropAnchor"},
    {95, "TYPE_BOAT_COMMAND_RAISE_ANCHOR", "RaiseAnchor"},
    {96, "TYPE_MACRO_REFERENCE", "MacroReference"},
    {97, "TYPE_MACRO", "Macro"},
    {98, "TYPE_PLAYER_STATS", "PlayerStats"},
    {99, "TYPE_TOGGLE_ALWAYS_RUN", "ToggleAlwaysRun"},
    {100, "TYPE_TOGGLE_CIRCLE_OF_TRANSPARENCY", "ToggleCircleOfTransparency"},
    {101, "TYPE_EQUIP_LAST_WEAPON", "EquipLastWeapon"},
    {102, "TYPE_BANDAGE_SELF", "BandageSelf"},
    {103, "TYPE_BANDAGE_SELECTED_TARGET", "BandageSelectedTarget"},
    {104, "TYPE_QUIT_GAME", "QuitGame"},
    {105, "TYPE_LOG_OUT", "LogOut"},
    {118, "TYPE_SPEECH_CROSS_SHARD", "GChat"},
};

static_assert(std::size(kUserActionTypes) == 106, "TYPE_NONE and the 105 types");
} // namespace

std::span<const UserActionTypeRow> GetUserActionTypeTable()
{
    return kUserActionTypes;
}

const UserActionTypeRow* FindUserActionType(int32_t id)
{
    const auto found =
        std::lower_bound(std::begin(kUserActionTypes), std::end(kUserActionTypes), id,
                         [](const UserActionTypeRow& row, int32_t wanted) { return row.id < wanted; });
    return found != std::end(kUserActionTypes) && found->id == id ? &*found : nullptr;
}

const char* GetUserActionFactoryName(int32_t id)
{
    const UserActionTypeRow* row = FindUserActionType(id);
    return row != nullptr ? row->factoryName : nullptr;
}
} // namespace qm_actions
