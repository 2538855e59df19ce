// Speech, conference and global-chat messages, the chat lists and their script data.
#include "game/handlers/ChatPacketHandler.h"

#include "core/text/StringCompare.h"
#include "core/text/TextConvert.h"
#include "core/text/XmlParse.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/PlayerRequests.h"
#include "game/handlers/SpeechRequests.h"
#include "net/core/GameServerConnection.h"
#include "net/login/LoginMessages.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

#include <lua.h>
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace
{

constexpr uint8_t kSpeech = 0xAE;
constexpr uint8_t kUnused = 0xC2;
constexpr uint8_t kGlobalChat = 0xF9;
constexpr uint8_t kChatCommand = 0xB2;

constexpr uint32_t kEventCurrentChannelUpdated = 0x20018;
constexpr uint32_t kEventProfanityListUpdated = 0x30011;
constexpr uint32_t kEventGChatReady = 0x3001B;
constexpr uint32_t kEventGChatRosterUpdate = 0x3001C;
constexpr uint32_t kEventGChatPresenceUpdate = 0x3001D;
constexpr uint32_t kEventGChatMyPresenceUpdate = 0x3001E;

constexpr uint32_t kClosedNoticeText = 1074834;
constexpr int32_t kConferenceChannel = 4;
constexpr int32_t kGlobalChatChannel = 14;
constexpr size_t kMaxWidenedName = 255;
constexpr size_t kMaxChannelSetting = 127;
constexpr char16_t kMaskCharacters[] = u"!@#$%&*";

// Advertising that is never shown from other players.
constexpr const char16_t* kBuiltinWords[] = {u"www",     u"http",      u"https",         u".com",
                                             u"buygold", u"gold4sale", u"powerleveling", u"cheapgold"};

std::u16string Widen(const std::string& text, size_t limit)
{
    std::u16string wide;
    for (size_t i = 0; i < text.size() && i < limit; ++i)
    {
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(text[i])));
    }
    return wide;
}

std::u16string Localized(uint32_t textId)
{
    LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetString(textId, language->GetCurrentLanguage())
                               : std::u16string();
}

// A signed 32-bit decimal number as the C library reads it: leading blanks, an optional sign,
// digits up to the first other character; out-of-range values saturate.
int32_t ParseSigned32(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && IsWideSpace(text[i]))
    {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
    {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), static_cast<int64_t>(INT32_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::vector<double> LowIdsAsNumbers(const ChatIgnoreMap& entries)
{
    std::vector<double> ids;
    for (const auto& entry : entries)
    {
        ids.push_back(static_cast<int32_t>(static_cast<uint32_t>(entry.first)));
    }
    return ids;
}

std::vector<std::u16string> Names(const ChatIgnoreMap& entries)
{
    std::vector<std::u16string> names;
    for (const auto& entry : entries)
    {
        names.push_back(entry.second);
    }
    return names;
}

std::string CutText(const char* text)
{
    std::string value = text != nullptr ? text : "";
    if (value.size() > ChatPacketHandler::kMaxRosterText)
    {
        value.resize(ChatPacketHandler::kMaxRosterText);
    }
    return value;
}

std::string Attribute(const TiXmlElement& element, const char* name)
{
    return CutText(element.Attribute(name));
}

int32_t IntAttribute(const TiXmlElement& element, const char* name, int32_t fallback)
{
    int value = fallback;
    return element.QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

ChatPacketHandler* Instance()
{
    return HandlerInstance<ChatPacketHandler>::Get();
}

// The one wide-string argument of a Lua function; reports bad arguments.
bool ReadNameArgument(lua_State* state, lua_CFunction function, std::u16string& name)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
    {
        return false;
    }
    LuaData argument(LuaData::kWString);
    if (lua_gettop(state) != 1)
    {
        host->ReportInvalidParameters(state, function, lua_gettop(state), &argument, 1);
        return false;
    }
    if (!host->GetParameters(state, function, 1, &argument))
    {
        return false;
    }
    name = std::u16string(argument.GetWString());
    return true;
}

// Without the shell nothing is masked.
bool IsBadWordFilterOn()
{
    IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
    return shell != nullptr && shell->GetChatFilters().badWordFilter;
}

} // namespace

void ChatPacketHandler::RegisterHandlers(LuaScriptHost* interfaceHost,
                                         const std::filesystem::path& userFolder)
{
    RegisterMessageHandler(kSpeech, MakeClassCallback(this, &ChatPacketHandler::OnSpeech));
    RegisterMessageHandler(kUnused, MakeClassCallback(this, &ChatPacketHandler::OnUnusedMessage));
    RegisterMessageHandler(kGlobalChat, MakeClassCallback(this, &ChatPacketHandler::OnGlobalChat));
    RegisterMessageHandler(kChatCommand, MakeClassCallback(this, &ChatPacketHandler::OnChatCommand));
    m_userFolder = userFolder;
    LoadLists();
    m_currentChannel.clear();
    m_myPresence = 0;
    m_gchatSelection = 0;
    m_host = interfaceHost;
    if (m_host != nullptr)
    {
        const auto path = [this](const char* name)
        {
            LuaVariablePath variable;
            m_host->MakeVariablePath(0, variable, name);
            return variable;
        };
        for (const char* name :
             {"WindowData.BadWordListCount", "WindowData.IgnoreListCount", "WindowData.IgnoreConfListCount",
              "WindowData.ChannelListCount", "WindowData.GChatCount", "WindowData.GChatIndex",
              "WindowData.RemoveGChatIndex", "WindowData.GChat.GC_SHOW_UNAVAILABLE",
              "WindowData.RecentChatPlayerListCount"})
        {
            m_host->RegisterNumber(path(name), 0, 0.0);
        }
        m_host->RegisterNumber(path("WindowData.GChat.GC_SHOW_CHAT"), 0, 1.0);
        m_host->RegisterNumber(path("WindowData.GChatMyPresence"), kEventGChatMyPresenceUpdate, 0.0);
        m_host->RegisterString(path("WindowData.GChatMyJID"), kEventGChatReady, "");
        m_host->RegisterStringTable(path("WindowData.GChatNameList"), kEventGChatRosterUpdate, {});
        m_host->RegisterNumberTable(path("WindowData.GChatPresenceList"), kEventGChatPresenceUpdate, {});
        for (const char* name :
             {"WindowData.BadWordList", "WindowData.IgnoreNameList", "WindowData.IgnoreConfNameList",
              "WindowData.ChannelList", "WindowData.RecentChatPlayerNameList"})
        {
            m_host->RegisterWStringTable(path(name), 0, {});
        }
        for (const char* name :
             {"WindowData.IgnoreIdList", "WindowData.IgnoreConfIdList", "WindowData.RecentChatPlayerIdList"})
        {
            m_host->RegisterNumberTable(path(name), 0, {});
        }
        m_host->RegisterWString(path("WindowData.CurrentChannel"), 0, u"");
    }
    PublishLists();
    if (m_host != nullptr)
    {
        m_host->RegisterFunction("ChatJoinChannel", &ChatPacketHandler::ChatJoinChannel);
        m_host->RegisterFunction("ChatLeaveChannel", &ChatPacketHandler::ChatLeaveChannel);
        m_host->RegisterFunction("ChatCreateChannel", &ChatPacketHandler::ChatCreateChannel);
        m_host->RegisterFunction("AddPlayerToIgnoreList", &ChatPacketHandler::AddPlayerToIgnoreList);
    }
    m_closedNoticeShown = false;
}

void ChatPacketHandler::OnSpeech(QMNetMessageReceivePtr message)
{
    uint32_t speaker = 0;
    uint16_t unused16 = 0;
    uint8_t type = 0;
    uint16_t hue = 0;
    message->ReadUInt32(speaker);
    message->ReadUInt16(unused16);
    message->ReadUInt8(type);
    message->ReadUInt16(hue);
    message->ReadUInt16(unused16);
    std::string language;
    message->ReadString(4, language);
    std::string name;
    message->ReadString(30, name);
    std::u16string text;
    message->ReadWideString(message->GetRemaining(), text);

    if (IsIgnored(speaker))
    {
        return;
    }
    if (GetWorldPlayer() != nullptr && speaker != GetWorldPlayerId() && HasBuiltinWord(text))
    {
        return;
    }
    if (IsBadWordFilterOn())
    {
        MaskBadWords(text);
    }

    struct SpeechStyle
    {
        int32_t channel;
        bool useHue;
    };
    // Indexed by speech type; types above the table take the first row.
    static constexpr SpeechStyle kStyles[] = {{2, true},   {1, false},  {5, false},  {3, false},  {2, false},
                                              {1, false},  {1, false},  {1, false},  {7, false},  {8, false},
                                              {2, false},  {9, false},  {6, false},  {10, false}, {11, false},
                                              {13, false}, {13, false}, {12, false}, {4, false}};
    const SpeechStyle style = type < std::size(kStyles) ? kStyles[type] : kStyles[0];
    IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled();
    if (type == 15)
    {
        if (!m_closedNoticeShown && gameInterface != nullptr)
        {
            gameInterface->AddChatTextFromTid(kClosedNoticeText, 13);
        }
        m_closedNoticeShown = true;
    }
    else if (type == 16)
    {
        m_closedNoticeShown = false;
    }
    if (text.compare(0, 9, u"{General-") == 0)
    {
        return;
    }
    if (gameInterface != nullptr)
    {
        gameInterface->AddChatText(Widen(name, kMaxWidenedName), static_cast<int32_t>(speaker), style.channel,
                                   style.useHue ? hue : 0, IsUnfilteredSpeaker(speaker), text, 0);
    }
}

void ChatPacketHandler::OnUnusedMessage(QMNetMessageReceivePtr message)
{
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i)
    {
        message->ReadUInt32(value);
    }
    std::string language;
    message->ReadString(4, language);
    std::u16string text;
    message->ReadWideString(message->GetRemaining(), text);
}

void ChatPacketHandler::OnChatCommand(QMNetMessageReceivePtr message)
{
    uint16_t command = 0;
    message->ReadUInt16(command);
    std::string unused;
    message->ReadString(4, unused);
    // Each string is read whole, so that a long first string cannot spill into the second,
    // and then cut.
    std::u16string s1;
    std::u16string s2;
    message->ReadWideString(message->GetRemaining(), s1);
    message->ReadWideString(message->GetRemaining(), s2);
    s1.resize(std::min(s1.size(), kMaxCommandString1));
    s2.resize(std::min(s2.size(), kMaxCommandString2));

    SetNumber("SystemData.TextSourceID", -1);
    SetWString("SystemData.SourceName", u"");
    SetNumber("SystemData.TextColor", (s1.empty() ? 0 : static_cast<int32_t>(s1[0])) - 48);
    SetNumber("SystemData.TextChannelID", 2);

    switch (command)
    {
    case 7:
    case 8:
    case 11:
    case 13:
    case 26:
    case 41:
        ShowChatString(command + 20, s1, s2);
        SetCurrentChannel(u"");
        break;
    case 16:
    case 25:
    case 33:
    case 34:
        ShowChatString(command + 20, s1, s2);
        break;
    case 1002:
        ShowChatString(command - 927, s1, s2);
        break;
    case 37:
    {
        if (FilterConferenceMessage(s1, s2))
        {
            break;
        }
        if (IsBadWordFilterOn())
        {
            MaskBadWords(s2);
        }
        const size_t brace = s2.find(u'}');
        const size_t start = brace == std::u16string::npos ? 1 : brace + 2;
        const std::u16string text = start < s2.size() ? s2.substr(start) : std::u16string();
        if (IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled())
        {
            gameInterface->AddChatText(s1.empty() ? s1 : s1.substr(1), -1, kConferenceChannel, 0, false, text,
                                       0);
        }
        break;
    }
    case 1000:
        if (std::find(m_channelList.begin(), m_channelList.end(), s1) == m_channelList.end())
        {
            m_channelList.push_back(s1);
            PublishChannelList();
        }
        break;
    case 1001:
    {
        const auto found = std::find(m_channelList.begin(), m_channelList.end(), s1);
        if (found != m_channelList.end())
        {
            m_channelList.erase(found);
            PublishChannelList();
        }
        break;
    }
    case 1005:
    {
        IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
        const std::string channel = shell != nullptr ? shell->GetChatChannel() : "Help";
        SendJoinChannel(Widen(channel, kMaxChannelSetting));
        break;
    }
    case 1009:
        ShowChatString(115, s1, s2);
        SetCurrentChannel(s1);
        break;
    case 1012:
        ShowChatString(124, s1, s2);
        SetCurrentChannel(u"");
        break;
    case 1013:
        ShowChatString(125, s1, s2);
        break;
    case 1014:
        ShowChatString(126, s1, s2);
        break;
    default:
        break;
    }
}

void ChatPacketHandler::OnGlobalChat(QMNetMessageReceivePtr message)
{
    uint8_t kind = 0;
    message->ReadUInt8(kind);
    std::string text;
    message->ReadString(message->GetRemaining(), text);
    if (text.empty())
    {
        return;
    }
    TiXmlDocument document;
    const XmlParseStatus status = ParseXmlText(text, document);
    const TiXmlElement* root = status == XmlParseStatus::kOk ? document.RootElement() : nullptr;
    if (root == nullptr)
    {
        WorldDebugPrintf("Global chat: ignored a %s stanza of kind %d\n", XmlParseStatusName(status), kind);
        return;
    }
    int32_t selected = 0;
    ReadInt("WindowData.GChatIndex", selected);
    selected -= 1;
    switch (kind)
    {
    case 0:
        HandlePresence(*root);
        break;
    case 1:
        HandleMessage(*root);
        break;
    case 2:
        HandleIq(*root, selected);
        break;
    default:
        break;
    }
}

void ChatPacketHandler::HandlePresence(const TiXmlElement& root)
{
    const TiXmlElement* presence = root.FirstChildElement("presence");
    if (presence == nullptr)
    {
        return;
    }
    const std::string from = Attribute(*presence, "from");
    const std::string to = Attribute(*presence, "to");
    const int32_t show = IntAttribute(*presence, "show", 4);
    if (to.empty())
    {
        m_myPresence = show;
        PublishGChatMyPresence();
        if (m_myPresence == 0)
        {
            std::fill(gchatPresence.begin(), gchatPresence.end(), 0.0);
            PublishGChatPresence();
        }
        return;
    }
    const auto found = std::find(gchatJids.begin(), gchatJids.end(), from);
    if (found != gchatJids.end())
    {
        gchatPresence[static_cast<size_t>(found - gchatJids.begin())] =
            m_myPresence == 0 ? 0.0 : static_cast<double>(static_cast<uint32_t>(show));
        PublishGChatPresence();
    }
}

void ChatPacketHandler::HandleMessage(const TiXmlElement& root)
{
    const TiXmlElement* chatMessage = root.FirstChildElement("message");
    if (chatMessage == nullptr)
    {
        return;
    }
    const std::string from = Attribute(*chatMessage, "from");
    const auto found = std::find(gchatJids.begin(), gchatJids.end(), from);
    const TiXmlElement* body = chatMessage->FirstChildElement("body");
    const char* bodyText = body != nullptr ? body->GetText() : nullptr;
    if (found == gchatJids.end() || bodyText == nullptr || *bodyText == 0)
    {
        return;
    }
    std::u16string text = Utf8ToUtf16String(bodyText);
    if (IsBadWordFilterOn())
    {
        MaskBadWords(text);
    }
    const std::string& name = gchatNames[static_cast<size_t>(found - gchatJids.begin())];
    if (IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled())
    {
        gameInterface->AddChatText(Widen(name, kMaxWidenedName), -1, kGlobalChatChannel, 0, false, text, 0);
    }
}

void ChatPacketHandler::HandleIq(const TiXmlElement& root, int32_t selected)
{
    const TiXmlElement* iq = root.FirstChildElement("iq");
    if (iq == nullptr || !Attribute(*iq, "from").empty())
    {
        return;
    }
    const int32_t type = IntAttribute(*iq, "type", 0);
    const TiXmlElement* query = iq->FirstChildElement("query");
    const auto firstItem = [query]()
    { return query != nullptr ? query->FirstChildElement("item") : nullptr; };
    if (type == 2)
    {
        for (const TiXmlElement* item = firstItem(); item != nullptr; item = item->NextSiblingElement("item"))
        {
            const int32_t subscription = IntAttribute(*item, "subscription", 8);
            const std::string jid = Attribute(*item, "jid");
            const auto found = std::find(gchatJids.begin(), gchatJids.end(), jid);
            if (subscription == 3)
            {
                // An address already listed, or a full roster, takes no new entry.
                if (found == gchatJids.end() && gchatJids.size() < kMaxRoster)
                {
                    gchatJids.push_back(jid);
                    gchatNames.push_back(Attribute(*item, "name"));
                    gchatPresence.push_back(m_myPresence != 0 ? 1.0 : 0.0);
                }
            }
            else if (subscription == 4 && found != gchatJids.end())
            {
                const size_t index = static_cast<size_t>(found - gchatJids.begin());
                if (static_cast<int64_t>(index) == selected)
                {
                    m_gchatSelection = 0;
                }
                gchatJids.erase(gchatJids.begin() + static_cast<std::ptrdiff_t>(index));
                gchatNames.erase(gchatNames.begin() + static_cast<std::ptrdiff_t>(index));
                gchatPresence.erase(gchatPresence.begin() + static_cast<std::ptrdiff_t>(index));
                SetNumber("WindowData.RemoveGChatIndex", static_cast<double>(gchatJids.size()));
            }
        }
        PublishGChatRoster();
    }
    else if (type == 3)
    {
        gchatJids.clear();
        gchatNames.clear();
        gchatPresence.clear();
        for (const TiXmlElement* item = firstItem(); item != nullptr && gchatJids.size() < kMaxRoster;
             item = item->NextSiblingElement("item"))
        {
            gchatJids.push_back(Attribute(*item, "jid"));
            gchatNames.push_back(Attribute(*item, "name"));
            gchatPresence.push_back(0.0);
        }
        if (selected >= static_cast<int64_t>(gchatJids.size()))
        {
            m_gchatSelection = 0;
        }
        PublishGChatRoster();
    }
    else if (type == 6)
    {
        myJid = Attribute(*iq, "jid");
        gchatConnectionState = myJid.empty() ? 0 : kGChatConnected;
    }
}

void ChatPacketHandler::LoadLists()
{
    std::string bytes;
    badWords.clear();
    if (ReadChatListFile(m_userFolder / "badwords.lst", bytes) || ReadChatListFile("badwords.lst", bytes))
    {
        badWords = ParseBadWordLines(bytes);
    }
    ignoreList.clear();
    if (ReadChatListFile(m_userFolder / "ignore.lst", bytes))
    {
        ignoreList = ParseIgnoreLines(bytes);
    }
    confIgnoreList.clear();
    if (ReadChatListFile(m_userFolder / "channel_ignore.lst", bytes))
    {
        confIgnoreList = ParseIgnoreLines(bytes);
    }
    m_builtinWords.assign(std::begin(kBuiltinWords), std::end(kBuiltinWords));
}

void ChatPacketHandler::SaveLists()
{
    WriteChatListFile(m_userFolder / "badwords.lst", FormatBadWordLines(badWords));
    WriteChatListFile(m_userFolder / "ignore.lst", FormatIgnoreLines(ignoreList));
    WriteChatListFile(m_userFolder / "channel_ignore.lst", FormatIgnoreLines(confIgnoreList));
}

void ChatPacketHandler::PublishLists()
{
    SetNumber("WindowData.BadWordListCount", static_cast<double>(badWords.size()));
    SetWStringTable("WindowData.BadWordList", badWords);
    SetNumber("WindowData.IgnoreListCount", static_cast<double>(ignoreList.size()));
    SetNumber("WindowData.IgnoreConfListCount", static_cast<double>(confIgnoreList.size()));
    SetNumberTable("WindowData.IgnoreIdList", LowIdsAsNumbers(ignoreList));
    SetWStringTable("WindowData.IgnoreNameList", Names(ignoreList));
    SetNumberTable("WindowData.IgnoreConfIdList", LowIdsAsNumbers(confIgnoreList));
    SetWStringTable("WindowData.IgnoreConfNameList", Names(confIgnoreList));
}

void ChatPacketHandler::PublishChannelList()
{
    SetNumber("WindowData.ChannelListCount", static_cast<double>(m_channelList.size()));
    SetWStringTable("WindowData.ChannelList", m_channelList);
}

void ChatPacketHandler::PublishGChatRoster()
{
    SetNumber("WindowData.GChatCount", static_cast<double>(gchatJids.size()));
    SetStringTable("WindowData.GChatNameList", gchatNames);
    SetNumberTable("WindowData.GChatPresenceList", gchatPresence);
}

void ChatPacketHandler::PublishGChatPresence()
{
    SetNumberTable("WindowData.GChatPresenceList", gchatPresence);
}

void ChatPacketHandler::PublishGChatMyPresence()
{
    SetNumber("WindowData.GChatMyPresence", m_myPresence);
}

void ChatPacketHandler::PublishRecentChatPlayers()
{
    std::vector<double> ids;
    std::vector<std::u16string> names;
    for (const auto& [id, name] : m_recentPlayers)
    {
        ids.push_back(static_cast<int32_t>(static_cast<uint32_t>(id)));
        names.push_back(name);
    }
    SetNumber("WindowData.RecentChatPlayerListCount", static_cast<double>(m_recentPlayers.size()));
    SetNumberTable("WindowData.RecentChatPlayerIdList", std::move(ids));
    SetWStringTable("WindowData.RecentChatPlayerNameList", std::move(names));
}

bool ChatPacketHandler::IsIgnored(uint64_t id)
{
    IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
    return shell != nullptr && shell->GetChatFilters().ignoreListFilter && ignoreList.count(id) != 0 &&
           !IsUnfilteredSpeaker(id);
}

bool ChatPacketHandler::IsConferenceIgnored(uint64_t id)
{
    IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
    return shell != nullptr && shell->GetChatFilters().ignoreChannelListFilter &&
           confIgnoreList.count(id) != 0 && !IsUnfilteredSpeaker(id);
}

bool ChatPacketHandler::IsUnfilteredSpeaker(uint64_t id)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(id);
    return object != nullptr && object->GetType() == kUnfilteredSpeakerType;
}

void ChatPacketHandler::SendChatLoginRequest()
{
    SendGameMessage(BuildChatLoginRequest());
}

void ChatPacketHandler::SendJoinChannel(const std::u16string& name)
{
    if (!name.empty())
    {
        SendGameMessage(BuildChatTextRequest(CurrentSpeechLanguage(), u"b\"" + name + u"\""));
    }
}

void ChatPacketHandler::SendLeaveChannel()
{
    SendGameMessage(BuildChatTextRequest(CurrentSpeechLanguage(), u"C\"" + m_currentChannel + u"\""));
}

void ChatPacketHandler::SendCreateChannel(const std::u16string& name)
{
    SendGameMessage(BuildChatTextRequest(CurrentSpeechLanguage(), u"c" + name));
}

void ChatPacketHandler::ResetChannels()
{
    SetCurrentChannel(u"");
    m_channelList.clear();
    PublishChannelList();
}

void ChatPacketHandler::ClearRecentChatPlayers()
{
    m_recentPlayers.clear();
    PublishRecentChatPlayers();
}

void ChatPacketHandler::ResetGlobalChat()
{
    m_gchatSelection = 0;
    gchatJids.clear();
    gchatNames.clear();
    gchatPresence.clear();
    myJid.clear();
    gchatConnectionState = 0;
    m_myPresence = 0;
    PublishGChatMyPresence();
    PublishGChatRoster();
}

void ChatPacketHandler::DisconnectGlobalChat()
{
    gchatConnectionState = 0;
    m_myPresence = 0;
}

bool ChatPacketHandler::FilterConferenceMessage(const std::u16string& s1, const std::u16string& s2)
{
    const size_t open = s1.find(u'<');
    if (open == std::u16string::npos)
    {
        return false;
    }
    const size_t close = s1.find(u'>', open + 1);
    const std::u16string digits =
        s1.substr(open + 1, close == std::u16string::npos ? std::u16string::npos : close - open - 1);
    if (digits.empty() || digits.size() >= 16)
    {
        return false;
    }
    const uint64_t id = static_cast<uint64_t>(static_cast<int64_t>(ParseSigned32(digits)));
    if (IsIgnored(id) || IsConferenceIgnored(id))
    {
        return true;
    }
    if (GetWorldPlayer() != nullptr && id != GetWorldPlayerId() && HasBuiltinWord(s2))
    {
        return true;
    }
    AddRecentChatPlayer(id, close == std::u16string::npos ? std::u16string() : s1.substr(close + 1));
    return false;
}

void ChatPacketHandler::AddRecentChatPlayer(uint64_t id, const std::u16string& name)
{
    const uint64_t playerId = GetWorldPlayer() != nullptr ? GetWorldPlayerId() : 0;
    if (id == 0 || id == playerId)
    {
        return;
    }
    m_recentPlayers.remove_if([id](const auto& entry) { return entry.first == id; });
    m_recentPlayers.emplace_front(id, name);
    if (m_recentPlayers.size() > kMaxRecentPlayers)
    {
        m_recentPlayers.pop_back();
    }
    PublishRecentChatPlayers();
}

void ChatPacketHandler::MaskBadWords(std::u16string& text) const
{
    for (const std::u16string& word : badWords)
    {
        if (word.empty())
        {
            continue;
        }
        // The search goes on behind each masked occurrence: a word whose mask equals itself
        // (such as "@") would otherwise be found again for ever.
        size_t from = 0;
        while (from < text.size())
        {
            const char16_t* hit = FindWholeWord(text.c_str() + from, word.c_str());
            if (hit == nullptr)
            {
                break;
            }
            const size_t position = static_cast<size_t>(hit - text.c_str());
            for (size_t i = position; i < position + word.size(); ++i)
            {
                text[i] = kMaskCharacters[text[i] % 7];
            }
            from = position + word.size();
        }
    }
}

std::u16string ChatPacketHandler::GetChatString(int32_t index)
{
    struct Range
    {
        int32_t first;
        int32_t last;
        uint32_t firstId;
    };
    // Indexes whose text is a localized string, counted on from the first id.
    static constexpr Range kLocalized[] = {{0, 1, 1078911},     {8, 8, 1078921},     {13, 13, 1078922},
                                           {16, 16, 1078923},   {17, 17, 1078924},   {18, 18, 1078925},
                                           {19, 19, 1078924},   {20, 30, 1078926},   {31, 31, 1114069},
                                           {32, 56, 1078938},   {60, 61, 1078963},   {65, 72, 1078967},
                                           {79, 81, 1078975},   {82, 82, 1078966},   {83, 84, 1078979},
                                           {114, 114, 1078965}, {115, 115, 1078966}, {116, 123, 1078913},
                                           {124, 124, 1114068}, {125, 125, 1151671}, {126, 126, 1114313}};
    for (const Range& range : kLocalized)
    {
        if (index >= range.first && index <= range.last)
        {
            return Localized(range.firstId + static_cast<uint32_t>(index - range.first));
        }
    }
    static constexpr const char16_t* kLiterals[] = {u"Commands", u"Private Message", u"Ignore",
                                                    u"Whois",    u"Show Name",       u"No Receive"};
    if (index >= 2 && index <= 7)
        return kLiterals[index - 2];
    static constexpr const char16_t* kVoice[] = {u"Grant Voice", u"Remove Voice", u"Grant Ops",
                                                 u"Remove Ops"};
    if (index >= 9 && index <= 12)
        return kVoice[index - 9];
    static constexpr const char16_t* kCommands[] = {
        u"/conf ",     u"/newconf ", u"/rename ",  u"/msg ",          u"+ignore ",       u"-ignore ",
        u"/ignore ",   u"+voice ",   u"-voice ",   u"/voice ",        u"+ops ",          u"-ops ",
        u"/ops ",      u"+receive$", u"-receive$", u"/receive$",      u"+showname$",     u"-showname$",
        u"/showname$", u"/whois ",   u"/kick ",    u"+defaultvoice$", u"-defaultvoice$", u"/defaultvoice$",
        u"/emote ",    u"/pw "};
    if (index >= 85 && index <= 110)
        return kCommands[index - 85];
    switch (index)
    {
    case 14:
        return u"Kick Out";
    case 57:
        return u"%1: %2";
    case 58:
        return u"*%1 %2*";
    case 59:
        return u"[%1]: %2";
    case 112:
        return u"/em ";
    case 113:
        return u": ";
    default:
        break;
    }
    if (index >= 73 && index <= 78)
    {
        return u"";
    }
    return u"UNKNOWN STRING";
}

std::u16string ChatPacketHandler::FormatChatString(int32_t index, const std::u16string& s1,
                                                   const std::u16string& s2)
{
    const std::u16string format = GetChatString(index);
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != u'%')
        {
            out.push_back(format[i]);
            continue;
        }
        const bool first = i + 1 < format.size() && format[i + 1] == u'1';
        out += first ? s1 : s2;
        ++i; // the character after "%"
    }
    return out;
}

int ChatPacketHandler::ChatJoinChannel(lua_State* state)
{
    std::u16string name;
    if (ReadNameArgument(state, &ChatPacketHandler::ChatJoinChannel, name) && Instance() != nullptr)
    {
        Instance()->SendJoinChannel(name);
    }
    return 0;
}

int ChatPacketHandler::ChatLeaveChannel(lua_State*)
{
    if (Instance() != nullptr)
    {
        Instance()->SendLeaveChannel();
    }
    return 0;
}

int ChatPacketHandler::ChatCreateChannel(lua_State* state)
{
    std::u16string name;
    if (ReadNameArgument(state, &ChatPacketHandler::ChatCreateChannel, name) && Instance() != nullptr)
    {
        Instance()->SendCreateChannel(name);
    }
    return 0;
}

int ChatPacketHandler::AddPlayerToIgnoreList(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
    {
        return 0;
    }
    LuaData arguments[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kWString), LuaData(LuaData::kNumber)};
    if (lua_gettop(state) != 3)
    {
        return host->ReportInvalidParameters(state, &ChatPacketHandler::AddPlayerToIgnoreList,
                                             lua_gettop(state), arguments, 3);
    }
    if (!host->GetParameters(state, &ChatPacketHandler::AddPlayerToIgnoreList, 3, arguments))
    {
        return 0;
    }
    ChatPacketHandler* handler = Instance();
    if (handler == nullptr)
    {
        return 0;
    }
    // Out-of-range numbers have no 64-bit id; they add nothing.
    const std::optional<int64_t> number = ScriptNumberTo<int64_t>(arguments[0].GetNumber());
    const bool validId = number.has_value();
    const uint64_t id = static_cast<uint64_t>(number.value_or(0));
    const double list = arguments[2].GetNumber();
    if (validId && list == 0)
    {
        handler->ignoreList[id] = std::u16string(arguments[1].GetWString());
    }
    else if (validId && list == 1)
    {
        handler->confIgnoreList[id] = std::u16string(arguments[1].GetWString());
    }
    handler->PublishLists();
    if (IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled())
    {
        shell->DispatchEvent(kEventProfanityListUpdated);
    }
    return 0;
}

void ChatPacketHandler::SetCurrentChannel(const std::u16string& channel)
{
    m_currentChannel = channel;
    SetWString("WindowData.CurrentChannel", m_currentChannel);
    if (IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled())
    {
        shell->DispatchEvent(kEventCurrentChannelUpdated);
    }
}

void ChatPacketHandler::ShowChatString(int32_t index, const std::u16string& s1, const std::u16string& s2)
{
    const std::u16string text = FormatChatString(index, s1, s2);
    IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled();
    if (!text.empty() && gameInterface != nullptr)
    {
        gameInterface->AddChatText(u"", -1, kConferenceChannel, 0, false, text, 0);
    }
}

bool ChatPacketHandler::HasBuiltinWord(const std::u16string& text) const
{
    return std::any_of(m_builtinWords.begin(), m_builtinWords.end(),
                       [&text](const std::u16string& word)
                       { return FindWholeWord(text.c_str(), word.c_str()) != nullptr; });
}

void ChatPacketHandler::SetNumber(const char* name, double value)
{
    LuaVariablePath path;
    if (m_host != nullptr && m_host->MakeVariablePath(0, path, name))
    {
        m_host->SetNumber(path, value);
    }
}

void ChatPacketHandler::SetWString(const char* name, const std::u16string& value)
{
    LuaVariablePath path;
    if (m_host != nullptr && m_host->MakeVariablePath(0, path, name))
    {
        m_host->SetWString(path, value);
    }
}

void ChatPacketHandler::SetNumberTable(const char* name, std::vector<double> values)
{
    LuaVariablePath path;
    if (m_host != nullptr && m_host->MakeVariablePath(0, path, name))
    {
        m_host->SetNumberTable(path, std::move(values));
    }
}

void ChatPacketHandler::SetWStringTable(const char* name, std::vector<std::u16string> values)
{
    LuaVariablePath path;
    if (m_host != nullptr && m_host->MakeVariablePath(0, path, name))
    {
        m_host->SetWStringTable(path, std::move(values));
    }
}

void ChatPacketHandler::SetStringTable(const char* name, std::vector<std::string> values)
{
    LuaVariablePath path;
    if (m_host != nullptr && m_host->MakeVariablePath(0, path, name))
    {
        m_host->SetStringTable(path, std::move(values));
    }
}

bool ChatPacketHandler::ReadInt(const char* name, int32_t& value)
{
    LuaVariablePath path;
    double number = 0.0;
    if (m_host == nullptr || !m_host->MakeVariablePath(0, path, name) || !m_host->ReadNumber(path, number))
    {
        return false;
    }
    value = ScriptNumberClamped<int32_t>(number);
    return true;
}
