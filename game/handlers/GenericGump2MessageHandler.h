// The server's gump messages: the compressed gump (0xDD), the web link (0xA5) and the close
// request (0xBF sub-command 0x04). Script-drawn gumps are parsed here and published for their
// Lua windows; every other gump goes to the generic gump windows.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class LuaScriptHost;

constexpr uint8_t kCompressedGumpMessageId = 0xDD;
constexpr uint8_t kOpenWebLinkMessageId = 0xA5;
constexpr uint16_t kCloseGumpSubCommand = 0x04;
// The gump whose close also takes the vendor search window away.
constexpr uint32_t kVendorSearchGumpId = 999112;

// The five gumps drawn by Lua windows.
bool IsGGCoreGumpId(uint32_t gumpId);
// Gumps whose open window takes a new layout in place.
bool IsInPlaceGumpId(uint32_t gumpId);

class GenericGump2MessageHandler
{
public:
    // Binds 0xDD, 0xA5 and 0xBF 0x04 and registers WindowData.CloseGG.RetId and ButtonId on the
    // host (when given).
    void RegisterHandlers(LuaScriptHost* host);

    void OnCompressedGump(QMNetMessageReceivePtr message);
    void OnOpenWebLink(QMNetMessageReceivePtr message);
    void OnCloseGump(QMNetMessageReceivePtr message);

private:
    LuaScriptHost* m_host = nullptr;
};

// A link text that may reach the desktop's opener: not empty, no blank, no control character.
bool IsSafeWebLinkText(const std::string& url);
// Whether the url is "http://" or "https://" followed by one of the hosts, either alone or
// followed by "/" (case-sensitive); for the interface's allow-list.
bool IsWebLinkOnHostList(const std::string& url, const std::vector<std::string>& hosts);
