// The global chat speech: one line to a friend of the cross-shard roster as a chat stanza.
#include "core/text/TextConvert.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceMessages.h"
#include "net/login/LoginManager.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace qm_actions
{
namespace
{
constexpr uint32_t kNoSuchFriendText = 1158423;
constexpr uint32_t kFriendAwayText = 1158409;
constexpr uint32_t kNotConnectedText = 1158429;
constexpr int32_t kGlobalChatChannel = 14;
constexpr uint8_t kChatStanzaType = 1;
constexpr size_t kMaxAddressableFriends = 50;
constexpr size_t kMaxSourceNameCharacters = 511;

// The 1-based roster entry the window chose (WindowData.GChatIndex), as a 0-based index; -1 when
// nothing is chosen.
int64_t ChosenFriendIndex()
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    LuaData value;
    if (host == nullptr || !host->MakeVariablePath(0, path, "WindowData.GChatIndex") ||
        !host->ReadAtPath(path, LuaData::kNumber, value))
        return -1;
    // Held to 32 bits: far beyond any roster, and one less still fits.
    return int64_t{ScriptNumberClamped<int32_t>(value.GetNumber())} - 1;
}

// The stanza of one chat line, printed on one line; empty when the document fails. Built only
// through the document, which escapes what the roster and the player wrote.
std::string PrintChatStanza(const std::string& from, const std::string& to, const std::u16string& text)
{
    TiXmlElement message("message");
    message.SetAttribute("from", from.c_str());
    message.SetAttribute("to", to.c_str());
    message.SetAttribute("type", "chat");
    TiXmlElement body("body");
    body.InsertEndChild(TiXmlText(Utf16ToUtf8String(text).c_str()));
    message.InsertEndChild(body);
    TiXmlElement root("varrow_stanza");
    root.InsertEndChild(message);
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    if (document.InsertEndChild(root) == nullptr)
        return {};
    if (document.Error())
        return {};
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    document.Accept(&printer);
    return printer.Str();
}
} // namespace

int32_t SayInGlobalChat(const std::u16string& text)
{
    const ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get();
    const size_t rosterSize =
        chat == nullptr
            ? 0
            : std::min({chat->gchatJids.size(), chat->gchatNames.size(), chat->gchatPresence.size()});
    const int64_t index = ChosenFriendIndex();
    if (index < 0 || static_cast<size_t>(index) >= kMaxAddressableFriends ||
        static_cast<size_t>(index) >= rosterSize)
    {
        qm_interface::AddChatTextFromTid(kNoSuchFriendText, kGlobalChatChannel);
        return kExecuteNoEffect;
    }
    const size_t entry = static_cast<size_t>(index);
    if (chat->gchatPresence[entry] != 1.0)
    {
        qm_interface::AddChatTextFromTid(kFriendAwayText, kGlobalChatChannel);
        return kExecuteNoEffect;
    }
    if (chat->gchatConnectionState != ChatPacketHandler::kGChatConnected)
    {
        qm_interface::AddChatTextFromTid(kNotConnectedText, kGlobalChatChannel);
        return kExecuteNoEffect;
    }
    if (text.empty())
        return kExecuteNoEffect;
    const std::string stanza = PrintChatStanza(chat->myJid, chat->gchatJids[entry], text);
    QMNetMessageSendPtr message =
        stanza.empty() ? nullptr : qm_interface::BuildGlobalChatStanza(kChatStanzaType, stanza);
    if (message == nullptr)
        return kExecuteNoEffect;
    qm_interface::SendInterfaceMessage(message);
    const LoginManager* login = GetLoginManager();
    const std::string source =
        (login != nullptr ? login->GetCharacterName() : std::string()) + "->" + chat->gchatNames[entry];
    qm_interface::AddChatText(WidenString(std::string_view(source).substr(0, kMaxSourceNameCharacters)), text,
                              qm_interface::kNoTextSource, kGlobalChatChannel, 0, false, 0);
    return kExecuteFinished;
}
} // namespace qm_actions
