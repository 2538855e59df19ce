// The gump manager: the one object that receives the server's dialog messages other than the
// generic gumps (open gump, trade, shop lists, context menus, course maps, spellbook contents),
// keeps the little state they need between messages, publishes them under WindowData with their
// windows and events, and turns the UI's answers into messages to the server. Main thread only.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <memory>
#include <string>

class Event;
class GameServerConnection;
class LuaScriptHost;

namespace qm_gumps
{
constexpr uint8_t kOpenGumpMessage = 0x24;
constexpr uint8_t kBuyListMessage = 0x74;
constexpr uint8_t kSellListMessage = 0x9E;
constexpr uint8_t kSecureTradeMessage = 0x6F;
constexpr uint8_t kCourseMapMessage = 0x90;
constexpr uint8_t kCourseMapFacetMessage = 0xF5;
constexpr uint8_t kCourseMapCommandMessage = 0x56;
constexpr uint16_t kSpellbookContentsCommand = 0x1B;
constexpr uint16_t kContextMenuCommand = 0x14;

constexpr uint16_t kShopGump = 0x30;
constexpr uint16_t kSpellbookGump = 0xFFFF;
constexpr uint16_t kTradeGump = 0x52;

// The UI's answers the manager hears.
constexpr uint32_t kEventTradeSendClose = 0x10025;
constexpr uint32_t kEventTradeSendAccept = 0x10026;
constexpr uint32_t kEventTradeSendGold = 0x10043;
constexpr uint32_t kEventShopOfferAccept = 0x10027;
constexpr uint32_t kEventShopCancelOffer = 0x10028;
// What it raises.
constexpr uint32_t kEventTradeReceiveClose = 0x3000C;
constexpr uint32_t kEventTradeReceiveAccept = 0x3000D;
constexpr uint32_t kEventTradeReceiveGold = 0x30018;
constexpr uint32_t kEventTradeReceiveBalance = 0x30019;
constexpr uint32_t kEventCreateObjectHandles = 0x10032;
constexpr uint32_t kEventDestroyObjectHandles = 0x10033;

class GumpManager
{
public:
    GumpManager() = default;
    // Unbinds its messages from the connection it bound them on, so that nothing calls a gone
    // manager.
    ~GumpManager();
    GumpManager(const GumpManager&) = delete;
    GumpManager& operator=(const GumpManager&) = delete;

    // Binds the message handlers in their fixed order, subscribes the event processor, registers
    // the script function on the host and resets WindowData.ContextMenu.hideMenu to 0.
    void RegisterHandlers(LuaScriptHost* host);
    // The UI's answers, routed by id; other ids are ignored.
    void OnEvent(const Event& event);

    void OnOpenGump(QMNetMessageReceivePtr message);

    // Secure trade (0x6F).
    void OnSecureTrade(QMNetMessageReceivePtr message);

    // Shop buy and sell.
    void OnBuyList(QMNetMessageReceivePtr message);
    void OnSellList(QMNetMessageReceivePtr message);
    void OpenShop(uint32_t vendorId, bool isSelling);
    void AcceptShopOffer();
    void CancelShopOffer();

    // Context menu (0xBF 0x14) and the object handles of key actions 87 and 88.
    void OnContextMenu(QMNetMessageReceivePtr message);
    void CreateObjectHandles();
    void DestroyObjectHandles();

    // Course maps and spellbook contents.
    void OnCourseMap(QMNetMessageReceivePtr message);
    void OnCourseMapFacet(QMNetMessageReceivePtr message);
    void OnCourseMapCommand(QMNetMessageReceivePtr message);
    void OnSpellbookContents(QMNetMessageReceivePtr message);

    bool IsSelling() const { return m_isSelling; }
    uint32_t GetVendorId() const { return m_vendorId; }
    bool IsSuppressingNextCancel() const { return m_suppressNextCancel; }

private:
    void ReadCourseMap(QMNetMessageReceive& message, bool withFacet);

    bool m_isSelling = false;
    uint32_t m_vendorId = 0;
    bool m_suppressNextCancel = false;
    std::weak_ptr<GameServerConnection> m_bound;
};

// The one manager: made when absent (cleared fields), reached by the event processor, the script
// function and the key actions; destroyed by the shutdown state.
GumpManager* CreateGumpManager();
GumpManager* GetGumpManager();
void DestroyGumpManager();

// The object handles' settings (objectHandleFilter and objectHandleSize), read at each
// CreateObjectHandles; filter 0 and size -1 (no limit) until the settings say otherwise.
struct ObjectHandleSettings
{
    uint32_t filter = 0;
    int32_t size = -1;
};
void SetObjectHandleSettingsSource(ObjectHandleSettings (*source)());

// The gump ids that open a container window.
bool IsContainerGump(uint16_t gumpId);
// The text written for a gump id none of the dialogs takes.
std::string UnhandledGumpText(uint16_t gumpId);

// A plain decimal number: a value other than 0 that prints back as exactly the text.
bool IsPlainDecimalNumber(const std::string& name);
// A plain decimal number is a localized string id; any other name is widened byte by byte (at
// most 255 characters).
std::u16string ConvertShopName(const std::string& name);

// Trade.
void StartTrade(uint32_t partnerId, uint32_t containerId, uint32_t containerId2, const std::string& name);
void ClearTradeInfo();
void ShowTradeWindow(uint32_t partnerId);
QMNetMessageSendPtr BuildTradeMessage(uint8_t action, uint32_t containerId, uint32_t first, uint32_t second);
void SendTradeClose(uint32_t containerId);
void SendTradeAccept(uint32_t containerId, bool accept);
void SendTradeGold(uint32_t containerId, uint32_t gold, uint32_t platinum);

// The spellbook window "Spellbook_<id>", made when missing, shown.
void OpenSpellbookWindow(uint32_t spellbookId);

// The course-map command 0x56 (also what the server sends), and its sending on the game
// connection (nothing without one).
QMNetMessageSendPtr BuildCourseMapCommand(uint32_t mapId, uint8_t action, uint8_t flag, uint16_t x,
                                          uint16_t y);
void SendCourseMapCommand(uint32_t mapId, uint8_t action, uint8_t flag, uint16_t x, uint16_t y);

// Sends at once on the game connection; nothing without one.
void SendGumpMessage(const QMNetMessageSendPtr& message);
} // namespace qm_gumps
