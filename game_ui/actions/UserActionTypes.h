// The table of user action types: every type id with the constant the scripts see under
// SystemData.UserAction and the factory name a saved action carries in its "type" attribute.
// Id 58 names nothing, 69 ("Faction") has no constant, 0 is TYPE_NONE without a factory and 118
// stands apart from the run 1-105.
#pragma once

#include <cstdint>
#include <span>

namespace qm_actions
{
struct UserActionTypeRow
{
    int32_t id = 0;
    // Under SystemData.UserAction; null for 69.
    const char* constant = nullptr;
    // The factory's name; null for TYPE_NONE.
    const char* factoryName = nullptr;
};

// Type ids other parts of the game ask for by number.
constexpr int32_t kTypeNone = 0;
constexpr int32_t kTypeSpell = 1;
constexpr int32_t kTypeUseItem = 5;
constexpr int32_t kTypeUseObjectType = 6;
constexpr int32_t kTypeMacroReference = 96;
constexpr int32_t kTypeBandageSelf = 102;
constexpr int32_t kTypeBandageSelectedTarget = 103;
constexpr int32_t kTypeMacro = 97;
constexpr int32_t kTypeSpeechCrossShard = 118;

// The hotbar id that names the macro list (SystemData.MacroSystem.STATIC_MACRO_ID).
constexpr int32_t kMacroListHotbarId = 1001;

// Every row in ascending id, TYPE_NONE first.
std::span<const UserActionTypeRow> GetUserActionTypeTable();
// The row of an id; null for an id the table does not have (58, above 105 but 118, negative).
const UserActionTypeRow* FindUserActionType(int32_t id);
// The factory name of an id; null without a row or for TYPE_NONE.
const char* GetUserActionFactoryName(int32_t id);
} // namespace qm_actions
