// The list of the game's user action families and the families added at run time.
#include "game_ui/actions/UserActionFamily.h"

#include "game_ui/actions/ActingActionFamily.h"
#include "game_ui/actions/CombatActions.h"
#include "game_ui/actions/MacroActionFamily.h"
#include "game_ui/actions/SpeechActionFamily.h"

#include <algorithm>

namespace qm_actions
{
namespace
{
std::vector<const UserActionFamily*>& AddedFamilies()
{
    static std::vector<const UserActionFamily*> added;
    return added;
}
} // namespace

std::vector<const UserActionFamily*> GetUserActionFamilies()
{
    // The game's families, each with its rows of the type table; a type no family lists answers
    // "no factory".
    std::vector<const UserActionFamily*> families = {
        &GetSpeechActionFamily(),
        &GetCombatActionFamily(),
        &GetActingActionFamily(),
        &GetMacroActionFamily(),
    };
    const std::vector<const UserActionFamily*>& added = AddedFamilies();
    families.insert(families.end(), added.begin(), added.end());
    return families;
}

void AddUserActionFamily(const UserActionFamily* family)
{
    if (family != nullptr &&
        std::find(AddedFamilies().begin(), AddedFamilies().end(), family) == AddedFamilies().end())
        AddedFamilies().push_back(family);
}

void RemoveUserActionFamily(const UserActionFamily* family)
{
    std::erase(AddedFamilies(), family);
}
} // namespace qm_actions
