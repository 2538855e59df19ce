// The speech family of the user actions: the factories of the speech kinds (52-57, 59-70, 118)
// and of the pet and boat commands (71-95), the speech script functions, and the keyword table
// loaded at start.
#pragma once

#include "game_ui/actions/UserActionFamily.h"

namespace qm_actions
{
class SpeechActionFamily final : public UserActionFamily
{
public:
    std::vector<UserActionFactoryRow> MakeFactories() const override;
    // "UserActionSpeechGetText", "UserActionSpeechSetText", "UserActionIsSpeechType" and
    // "CheckForNewChannel", in the speech group.
    void RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const override;
    // The speech keyword table.
    void Load() const override;
};

const SpeechActionFamily& GetSpeechActionFamily();
} // namespace qm_actions
