// Chat text, the chat log and the chat parsers' word splitters.
#include "game_ui/interface/ChatText.h"

#include "files/strings/LanguageSettings.h"
#include "game_ui/interface/InterfaceEventIds.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/TextLog.h"
#include "ui/core/Window.h"
#include "ui/core/WindowTypes.h"
#include "ui/widgets/TextEditBox.h"

#include <iterator>

namespace qm_interface
{
namespace
{
struct ChatChannel
{
    const char* name;
    int32_t value;
};

// There is no channel 12.
constexpr ChatChannel kChatChannels[] = {
    {"SYSTEM", 1},    {"SAY", 2},     {"PRIVATE", 3},      {"CUSTOM", 4}, {"EMOTE", 5},
    {"GESTURE", 6},   {"WHISPER", 7}, {"YELL", 8},         {"PARTY", 9},  {"GUILD", 10},
    {"ALLIANCE", 11}, {"GM", 13},     {"GLOBAL_CHAT", 14},
};

bool ChatVariablePath(const char* dottedName, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, dottedName);
}

template <typename Setter, typename Value>
void SetChatVariable(const char* dottedName, Setter setter, Value value)
{
    LuaVariablePath path;
    if (ChatVariablePath(dottedName, path))
        setter(path, value);
}

constexpr char16_t kBlank = u' ';
constexpr char16_t kComma = u',';

// Copies [begin, end) into out, cut to the buffer; lowered when asked.
void CopyCut(const char16_t* begin, const char16_t* end, char16_t* out, size_t outSize, bool lower)
{
    if (out == nullptr || outSize == 0)
        return;
    size_t written = 0;
    for (const char16_t* c = begin; c != end && written + 1 < outSize; ++c)
    {
        char16_t character = *c;
        if (lower && character >= u'A' && character <= u'Z')
            character = static_cast<char16_t>(character - u'A' + u'a');
        out[written++] = character;
    }
    out[written] = 0;
}

const char16_t* SplitNext(const char16_t* position, char16_t* out, size_t outSize, char16_t separator,
                          bool lower)
{
    if (position == nullptr)
    {
        CopyCut(nullptr, nullptr, out, outSize, lower);
        return position;
    }
    while (*position == kBlank)
        ++position;
    const char16_t* end = position;
    while (*end != 0 && *end != separator)
        ++end;
    CopyCut(position, end, out, outSize, lower);
    return *end == separator ? end + 1 : end;
}
} // namespace

void AddChatText(const std::u16string& name, const std::u16string& text, uint32_t sourceId, int32_t channel,
                 uint32_t colour, bool alwaysShow, uint32_t textId)
{
    if (text.empty())
        return;
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui != nullptr)
    {
        if (CorvUi::TextLog* chat = ui->FindTextLog(kChatLogName))
        {
            const std::u16string line = name.empty() ? text : u"[" + name + u"]: " + text;
            chat->AddEntry(channel, line, name);
        }
    }
    // SystemData.Text last: its change event tells the scripts the other fields are ready.
    SetChatVariable("SystemData.TextSourceID", &ScriptVarSetUInt, sourceId);
    SetChatVariable("SystemData.SourceName", &ScriptVarSetWString, name.c_str());
    SetChatVariable("SystemData.TextColor", &ScriptVarSetUInt, colour);
    SetChatVariable("SystemData.TextChannelID", &ScriptVarSetInt, channel);
    SetChatVariable("SystemData.TextAlwaysShow", &ScriptVarSetBoolean, alwaysShow);
    SetChatVariable("SystemData.TextID", &ScriptVarSetUInt, textId);
    SetChatVariable("SystemData.Text", &ScriptVarSetWString, text.c_str());
}

void AddChatTextFromTid(uint32_t textId, int32_t channel)
{
    LanguageSettings* language = GetLanguageSettings();
    if (language == nullptr)
        return;
    std::u16string text = language->GetCurrentLanguageString(textId);
    static constexpr std::u16string_view kBreak = u"<br>";
    for (size_t found = text.find(kBreak); found != std::u16string::npos; found = text.find(kBreak))
        text.replace(found, kBreak.size(), u"\n");
    AddChatText(std::u16string(), text, kNoTextSource, channel, 0, false, 0);
}

void InitializeChatLog()
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui == nullptr)
        return;
    CorvUi::TextLog& chat = ui->CreateTextLog(kChatLogName, CorvUi::TextLog::kNoLimit);
    chat.SetFileOutput(false);
    chat.SetFileName(kChatLogFileName);
    // Whispers included: the file is the user's alone.
    chat.SetFileOwnerOnly(true);
    for (const ChatChannel& channel : kChatChannels)
        chat.SetFilterPrefix(channel.value, u"");
    LuaScriptHost* host = ui->GetLuaHost();
    if (host == nullptr)
        return;
    for (const ChatChannel& channel : kChatChannels)
    {
        LuaVariablePath path;
        const std::string name = std::string("SystemData.ChatLogFilters.") + channel.name;
        if (host->MakeVariablePath(0, path, name.c_str()))
            host->RegisterNumber(path, 0, static_cast<double>(channel.value));
    }
}

void SetChatLogEnabled(bool enabled)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (CorvUi::TextLog* chat = ui != nullptr ? ui->FindTextLog(kChatLogName) : nullptr)
        chat->SetFileOutput(enabled);
}

CorvUi::Window* FindChatInput()
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    CorvUi::Window* window = ui != nullptr ? ui->FindWindow(kChatInputName) : nullptr;
    if (window == nullptr || window->GetTypeId() != CorvUi::WindowType::kTextEditBox)
        return nullptr;
    return window;
}

// The input routing's chat input box, until another owner installs its own.
CorvUi::Window* IInterfaceInputChat::FindChatInputBox()
{
    return FindChatInput();
}

void RecallChatHistory(bool older)
{
    auto* box = dynamic_cast<CorvUi::TextEditBox*>(FindChatInput());
    if (box == nullptr)
        return;
    if (older)
        box->HistoryOlder();
    else
        box->HistoryNewer();
    const std::u16string recalled = box->GetText();
    LuaScriptEvent event(kEventChatEnterStart);
    if (CorvUi::IUiEventBus* bus = GetService<IInterfaceApplication>().GetEventBus())
        bus->Dispatch(static_cast<Event&>(event));
    else if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
        ui->DispatchEvent(event);
    // A handler may have cleared the box, or closed it.
    box = dynamic_cast<CorvUi::TextEditBox*>(FindChatInput());
    if (box == nullptr)
        return;
    box->SetText(recalled);
    box->MoveCaretToEnd();
}

const char16_t* GetNextLowercaseWord(const char16_t* position, char16_t* out, size_t outSize)
{
    return SplitNext(position, out, outSize, kBlank, true);
}

const char16_t* GetNextCommaField(const char16_t* position, char16_t* out, size_t outSize)
{
    return SplitNext(position, out, outSize, kComma, false);
}

bool SetWStringVariable(const char* dottedPath, const std::u16string& text)
{
    LuaVariablePath path;
    return dottedPath != nullptr && ChatVariablePath(dottedPath, path) &&
           ScriptVarSetWString(path, text.c_str());
}
} // namespace qm_interface
