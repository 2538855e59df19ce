// The local user commands: "script", "debugwindow", and the notice for any other word.
#include "core/text/TextConvert.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace qm_actions
{
namespace
{
constexpr uint32_t kUnknownCommandText = 1079336;
constexpr int32_t kUnknownCommandChannel = 1;
constexpr size_t kMaxCommandWord = 255;
constexpr int kMaxScriptBytes = 1024;

// The rest runs as a chunk of the interface's own script state (no file or native-library
// access, text chunks only); the host reports its errors itself.
void RunScriptCommand(const char16_t* rest)
{
    CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    LuaScriptHost* host = ui != nullptr ? ui->GetLuaHost() : nullptr;
    if (host == nullptr)
        return;
    char utf8[kMaxScriptBytes] = {};
    const int length = WideToUtf8(utf8, kMaxScriptBytes, rest);
    host->RunString(utf8, static_cast<size_t>(std::max(length, 0)), "ScriptCommand");
}

void ToggleDebugWindow()
{
    CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    CorvUi::Window* window = ui != nullptr ? ui->FindWindow("DebugWindow") : nullptr;
    if (window != nullptr)
        window->SetShowingState(!window->IsShowing());
}
} // namespace

int32_t QMUserActionUserCommand::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const std::u16string& text = GetText();
    char16_t word[kMaxCommandWord + 1] = {};
    const char16_t* rest = qm_interface::GetNextLowercaseWord(text.c_str(), word, std::size(word));
    const std::u16string_view command(word);
    if (!command.empty() && command.front() == u'/')
        return kExecuteFinished;
    if (command == u"script")
        RunScriptCommand(rest);
    else if (command == u"debugwindow")
        ToggleDebugWindow();
    else
        qm_interface::AddChatTextFromTid(kUnknownCommandText, kUnknownCommandChannel);
    return kExecuteFinished;
}
} // namespace qm_actions
