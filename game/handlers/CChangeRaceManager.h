// The race-change window on the wire: the server opens and closes it with 0xBF sub-command 0x2A,
// the window's script answers through "SendRaceChangeResponse". The window shows the
// character-creation picture while it is open.
#pragma once

#include "net/core/QMNetMessage.h"

#include <array>
#include <cstdint>
#include <memory>

class LuaScriptHost;
struct lua_State;

namespace PaperdollTextures
{
class IPaperdollPicture;
}

constexpr uint16_t kRaceChangeSubCommand = 0x2A;
constexpr uint8_t kRaceChangeClose = 255;
constexpr const char* kRaceChangeWindowTemplate = "RaceChangeWindow";

class CChangeRaceManager
{
public:
    // Registers the seven "WindowData.RaceChange" numbers at -1 and the script function on the
    // host (when given), and binds 0xBF sub-command 0x2A.
    void RegisterHandlers(LuaScriptHost* interfaceHost);
    void OnRaceChange(QMNetMessageReceivePtr message);
    // The five values go only when the first three are all non-zero.
    static bool SendRaceChangeResponse(const std::array<uint16_t, 5>& values);
    static QMNetMessageSendPtr BuildRaceChangeResponse(const std::array<uint16_t, 5>& values);
    // "SendRaceChangeResponse" (five numbers).
    static int SendRaceChangeResponseFunction(lua_State* state);

    const std::shared_ptr<PaperdollTextures::IPaperdollPicture>& GetPicture() const { return m_picture; }

private:
    void SetNumber(const char* field, double value);

    LuaScriptHost* m_host = nullptr;
    std::shared_ptr<PaperdollTextures::IPaperdollPicture> m_picture;
};

// The server opens a mobile's paperdoll window (0x88).
class OpenPaperdollPacketHandler
{
public:
    static constexpr uint8_t kMessageId = 0x88;
    static constexpr size_t kTitleBytes = 60;

    void RegisterHandlers();
    void HandleOpenPaperdoll(QMNetMessageReceivePtr message);
};
