// The server's request to hear of the next hotbar action the player makes: message 0xea arms it,
// and the hotbar's new item or a drop onto a hotbar slot answers it once with message 0xeb.
// One instance, made by the start-up and ended by the shutdown. Main thread only.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <memory>
#include <set>

class GameServerConnection;

namespace qm_scenes
{
constexpr uint8_t kUIActionRequestMessage = 0xEA;
constexpr uint8_t kUIActionReplyMessage = 0xEB;

class UIActions
{
public:
    // The value of 0xea that arms the request.
    static constexpr int32_t kArmValue = 1;

    UIActions() = default;
    // Unbinds 0xea from the connection it bound it on.
    ~UIActions();
    UIActions(const UIActions&) = delete;
    UIActions& operator=(const UIActions&) = delete;

    // Binds the handler of 0xea on the game connection (nothing without one).
    void RegisterHandler();
    void OnRequest(QMNetMessageReceivePtr message);

    bool IsRequestPending() const { return m_values.count(kArmValue) != 0; }
    // Callers check IsRequestPending first. Disarms the request and sends 0xeb with the action's
    // type and value (little-endian, unlike the rest of the protocol); a failed send is not
    // repeated.
    void SendRequest(uint16_t actionType, uint32_t actionValue);

private:
    std::set<int32_t> m_values;
    std::weak_ptr<GameServerConnection> m_bound;
};

// The 0xeb message of an action.
QMNetMessageSendPtr BuildUIActionReply(uint16_t actionType, uint32_t actionValue);

UIActions* CreateUIActions();
UIActions* GetUIActions();
void DestroyUIActions();
} // namespace qm_scenes
