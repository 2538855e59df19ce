// The gump manager's sea-chart messages until the gump manager exists: the map details (0x90,
// and 0xF5 with a facet) open a course map, a received map command (0x56) is applied to its
// course map, and SendMapCommand sends 0x56 to the server (STANDINS.md).
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <memory>

class GameServerConnection;

namespace qm_gumps
{
constexpr uint8_t kMapDetailsMessage = 0x90;
constexpr uint8_t kMapDetailsWithFacetMessage = 0xF5;
constexpr uint8_t kMapCommandMessage = 0x56;

// The whole 0x56: serial, command, index, x, y (big-endian).
QMNetMessageSendPtr BuildMapCommand(uint32_t serial, uint8_t command, uint8_t index, uint16_t x, uint16_t y);
// Sends it at once on the game connection; nothing without one.
void SendMapCommand(uint32_t serial, uint8_t command, uint8_t index, uint16_t x, uint16_t y);

class StandInMapMessages
{
public:
    StandInMapMessages() = default;
    ~StandInMapMessages();
    StandInMapMessages(const StandInMapMessages&) = delete;
    StandInMapMessages& operator=(const StandInMapMessages&) = delete;

    // Binds 0x90, 0xF5 and 0x56 on the current game connection.
    void RegisterHandlers();

    // A message too short for its fields, or with a facet above 5, opens nothing.
    void OnMapDetails(QMNetMessageReceivePtr message);
    void OnMapDetailsWithFacet(QMNetMessageReceivePtr message);
    void OnMapCommand(QMNetMessageReceivePtr message);

private:
    void ReadMapDetails(QMNetMessageReceive& message, bool withFacet);

    std::weak_ptr<GameServerConnection> m_bound;
};

// The one instance, made at start-up with its handlers bound, and deleted (with every course map)
// at shutdown.
StandInMapMessages* CreateStandInMapMessages();
void DestroyStandInMapMessages();
} // namespace qm_gumps
