// The Lua functions of the login road: log an account in, pick a shard, play or delete a
// character, step back out of the login, accept the login agreement, show shard pings, quit.
// Each checks its arguments, refuses where the state forbids it, writes its line to the info log
// and hands the request to the login manager, the ping manager or the application.
#pragma once

#include "script/ScriptNumber.h"

#include <cstdint>
#include <string>

class LuaScriptHost;

namespace qm_interface
{
// TryLogin, SelectShard, SelectCharacter, DeleteCharacter, ExitGame, UndoLogin, IsLoginBefore,
// SetAgreementAccepted, GetShardPingInfo, GetBuildVersion, and the login layer's GetLoginServers
// and SetLoginServer.
void RegisterLoginLuaFunctions(LuaScriptHost& host);

// "agreement.xml" in the folder of the login manager's account under the user's UI folder; false
// (and nothing written) without an account name or a folder.
bool WriteLoginAgreement();

// The stamp of the agreement text this build shows.
constexpr const char* kAgreementStampText = "1470235741";
constexpr const char* kAgreementFileName = "agreement.xml";

// A script number as an integer, truncated toward zero and held to the 32-bit range; NaN is 0.
inline int32_t TruncateScriptNumber(double value)
{
    return ScriptNumberClamped<int32_t>(value);
}
} // namespace qm_interface
