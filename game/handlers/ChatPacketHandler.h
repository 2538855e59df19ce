// The chat unit: speech lines (0xAE), conference commands (0xB2) and global chat (0xF9) into
// the chat log, filtered by the user's ignore lists, the built-in advertising words and the
// bad-word mask; the conference channels, the global-chat roster and the recent conference
// speakers published to the interface; and the three list files in the user's folder.
#pragma once

#include "game/handlers/ChatListFile.h"
#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class LuaScriptHost;
class TiXmlElement;
struct lua_State;

class ChatPacketHandler
{
public:
    // Players heard last in conferences, at most this many.
    static constexpr size_t kMaxRecentPlayers = 25;
    // Global-chat roster entries kept, at most.
    static constexpr size_t kMaxRoster = 50;
    // Conference strings are cut at these lengths.
    static constexpr size_t kMaxCommandString1 = 1024;
    static constexpr size_t kMaxCommandString2 = 3072;
    // Roster addresses and names are cut at this many bytes.
    static constexpr size_t kMaxRosterText = 255;
    static constexpr uint32_t kUnfilteredSpeakerType = 10000987;

    // Binds 0xAE, 0xC2, 0xF9 and 0xB2, loads the lists from the user folder and publishes
    // them; registers the script variables and Lua functions on the host when given.
    void RegisterHandlers(LuaScriptHost* interfaceHost, const std::filesystem::path& userFolder);

    void OnSpeech(QMNetMessageReceivePtr message);
    void OnUnusedMessage(QMNetMessageReceivePtr message);
    void OnGlobalChat(QMNetMessageReceivePtr message);
    void OnChatCommand(QMNetMessageReceivePtr message);

    // Each list file loads and saves on its own; a missing one leaves only its list empty.
    void LoadLists();
    void SaveLists();
    void PublishLists();
    void PublishChannelList();
    void PublishGChatRoster();
    void PublishGChatPresence();
    void PublishGChatMyPresence();
    void PublishRecentChatPlayers();

    bool IsIgnored(uint64_t id);
    bool IsConferenceIgnored(uint64_t id);
    bool IsUnfilteredSpeaker(uint64_t id);

    void SendChatLoginRequest();
    void SendJoinChannel(const std::u16string& name);
    void SendLeaveChannel();
    void SendCreateChannel(const std::u16string& name);

    void ResetChannels();
    void ClearRecentChatPlayers();
    void ResetGlobalChat();
    // The log-out's global chat: no friend chosen to talk to, and neither connected nor present.
    void ResetGChatSelection() { m_gchatSelection = 0; }
    void DisconnectGlobalChat();
    void SetMyPresence(int32_t presence) { m_myPresence = presence; }

    // True when a conference line is to be dropped; records its sender otherwise.
    bool FilterConferenceMessage(const std::u16string& s1, const std::u16string& s2);
    void AddRecentChatPlayer(uint64_t id, const std::u16string& name);
    // Masks every whole-word occurrence of each bad word.
    void MaskBadWords(std::u16string& text) const;

    static std::u16string GetChatString(int32_t index);
    static std::u16string FormatChatString(int32_t index, const std::u16string& s1, const std::u16string& s2);

    static int ChatJoinChannel(lua_State* state);
    static int ChatLeaveChannel(lua_State* state);
    static int ChatCreateChannel(lua_State* state);
    static int AddPlayerToIgnoreList(lua_State* state);

    // Read by the speech user action when it sends global-chat text.
    std::vector<std::string> gchatJids;
    std::vector<std::string> gchatNames;
    std::vector<double> gchatPresence;
    std::string myJid;
    // kGChatConnected while the global chat is connected: from the moment the chat server names
    // the client's own address (iq type 6) until the global chat is reset or disconnected.
    static constexpr int32_t kGChatConnected = 1;
    int32_t gchatConnectionState = 0;

    // The chat channels' hues by colour index; looking up a missing index adds it with hue 0.
    uint16_t GetChannelHue(int32_t colourIndex) { return m_channelHues[colourIndex]; }
    void SetChannelHue(int32_t colourIndex, uint16_t hue) { m_channelHues[colourIndex] = hue; }

    // The lists as the interface's own functions edit them.
    std::vector<std::u16string> badWords;
    ChatIgnoreMap ignoreList;
    ChatIgnoreMap confIgnoreList;

    const std::u16string& GetCurrentChannel() const { return m_currentChannel; }
    const std::vector<std::u16string>& GetChannelList() const { return m_channelList; }
    const std::list<std::pair<uint64_t, std::u16string>>& GetRecentPlayers() const { return m_recentPlayers; }
    const std::vector<std::u16string>& GetBuiltinWords() const { return m_builtinWords; }
    int32_t GetMyPresence() const { return m_myPresence; }
    int32_t GetGChatSelection() const { return m_gchatSelection; }

private:
    void SetCurrentChannel(const std::u16string& channel);
    void ShowChatString(int32_t index, const std::u16string& s1, const std::u16string& s2);
    bool HasBuiltinWord(const std::u16string& text) const;
    void HandlePresence(const TiXmlElement& root);
    void HandleMessage(const TiXmlElement& root);
    void HandleIq(const TiXmlElement& root, int32_t selected);
    void SetNumber(const char* name, double value);
    void SetWString(const char* name, const std::u16string& value);
    void SetNumberTable(const char* name, std::vector<double> values);
    void SetWStringTable(const char* name, std::vector<std::u16string> values);
    void SetStringTable(const char* name, std::vector<std::string> values);
    bool ReadInt(const char* name, int32_t& value);

    LuaScriptHost* m_host = nullptr;
    std::filesystem::path m_userFolder;
    std::u16string m_currentChannel;
    std::vector<std::u16string> m_channelList;
    int32_t m_gchatSelection = 0;
    int32_t m_myPresence = 0;
    std::vector<std::u16string> m_builtinWords;
    std::list<std::pair<uint64_t, std::u16string>> m_recentPlayers;
    bool m_closedNoticeShown = false;
    std::map<int32_t, uint16_t> m_channelHues;
};
