// The gump manager: the one object that receives the server's dialog messages other than the
// generic gumps (open gump, trade, shop lists, books, hue picker, profiles, context menus, course
// maps, spellbook contents, the window monitor and highlight), keeps the little state they need
// between messages, publishes them under WindowData with their
// windows and events, and turns the UI's answers into messages to the server. Main thread only.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
constexpr uint8_t kCharProfileMessage = 0xB8;
constexpr uint8_t kHuePickerMessage = 0x95;
constexpr uint8_t kBookHeaderMessage = 0xD4;
constexpr uint8_t kBookPagesMessage = 0x66;
constexpr uint8_t kMonitorRequestMessage = 0xE7;
constexpr uint8_t kMonitorReplyMessage = 0xE8;
constexpr uint8_t kHighlightMessage = 0xE9;

constexpr uint16_t kShopGump = 0x30;
constexpr uint16_t kSpellbookGump = 0xFFFF;
constexpr uint16_t kTradeGump = 0x52;

// The UI's answers the manager hears.
constexpr uint32_t kEventTradeSendClose = 0x10025;
constexpr uint32_t kEventTradeSendAccept = 0x10026;
constexpr uint32_t kEventTradeSendGold = 0x10043;
constexpr uint32_t kEventShopOfferAccept = 0x10027;
constexpr uint32_t kEventShopCancelOffer = 0x10028;
constexpr uint32_t kEventWindowCreated = 0x40019;
constexpr uint32_t kEventWindowDestroyed = 0x4001A;
constexpr uint32_t kEventWindowHidden = 0x4001B;
constexpr uint32_t kEventWindowShown = 0x4001C;
// What it raises.
constexpr uint32_t kEventTradeReceiveClose = 0x3000C;
constexpr uint32_t kEventTradeReceiveAccept = 0x3000D;
constexpr uint32_t kEventTradeReceiveGold = 0x30018;
constexpr uint32_t kEventTradeReceiveBalance = 0x30019;
constexpr uint32_t kEventCreateObjectHandles = 0x10032;
constexpr uint32_t kEventDestroyObjectHandles = 0x10033;
constexpr uint32_t kEventCharProfileUpdated = 0x2000C;
constexpr uint32_t kEventBookPagesReceived = 0x20017;

class GumpMonitorEntry;
struct GumpMonitorRequest;

// How a monitored window changed, as the UI reports it.
enum class WindowDisplayChange
{
    kCreated,
    kDestroyed,
    kHidden,
    kShown,
};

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

    // Books (0xD4, 0x66), the hue picker (0x95) and character profiles (0xB8).
    void OnBookHeader(QMNetMessageReceivePtr message);
    void OnBookPages(QMNetMessageReceivePtr message);
    void OnHuePicker(QMNetMessageReceivePtr message);
    void OnCharProfile(QMNetMessageReceivePtr message);

    // The window monitor (0xE7 in, 0xE8 out) and the highlight (0xE9).
    void OnMonitorRequest(QMNetMessageReceivePtr message);
    void OnWindowDisplayChange(const std::string& windowName, WindowDisplayChange change);
    void OnHighlight(QMNetMessageReceivePtr message);
    static bool IsMonitoredWindowShowing(uint16_t windowKind, uint32_t instanceId);
    // The requests waiting for the window of that name; empty when none waits.
    std::vector<GumpMonitorRequest> GetPendingMonitorRequests(const std::string& windowName) const;
    size_t GetMonitoredWindowCount() const { return m_monitors.size(); }
    // When a highlight waits to be published: its window and seconds, and it no longer waits.
    bool TakePendingHighlight(std::string& windowName, float& seconds);

    bool IsSelling() const { return m_isSelling; }
    uint32_t GetVendorId() const { return m_vendorId; }
    bool IsSuppressingNextCancel() const { return m_suppressNextCancel; }

private:
    void ReadCourseMap(QMNetMessageReceive& message, bool withFacet);
    void AddMonitorRequest(const GumpMonitorRequest& request);
    void FinishMonitorRequest(const std::string& windowName, const GumpMonitorRequest& request);

    bool m_isSelling = false;
    uint32_t m_vendorId = 0;
    bool m_suppressNextCancel = false;
    // Names order byte-wise, as the monitor's table is kept.
    std::map<std::string, std::shared_ptr<GumpMonitorEntry>> m_monitors;
    bool m_highlightPending = false;
    std::string m_highlightTarget;
    float m_highlightSeconds = 0.0f;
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

// Books: a page request (line count 0xFFFF, no lines), the pages the player wrote (at most 20
// lines each; none becomes one empty line) and the changed title and author.
QMNetMessageSendPtr BuildBookPageRequest(uint32_t bookId, uint16_t page);
QMNetMessageSendPtr BuildBookPage(uint32_t bookId, uint16_t page, const std::vector<std::u16string>& lines);
QMNetMessageSendPtr BuildBookTitle(uint32_t bookId, const std::u16string& title,
                                   const std::u16string& author);

// The hue-picker choice (0x95) and the profile request and update (0xB8). The update's text is
// cut so that the message keeps within its 16-bit length.
QMNetMessageSendPtr BuildHuePickerReply(uint32_t objectId, uint16_t listType, uint16_t hue);
QMNetMessageSendPtr BuildCharProfileRequest(uint32_t mobileId);
QMNetMessageSendPtr BuildCharProfileUpdate(uint32_t playerId, const std::u16string& text);
void SendCharProfileRequest(uint32_t mobileId);

// The type shown for the player's face (the item on layer 15): its display type, or its object
// type while that is 0; 0 without a player or a face. Setting it publishes the face's equipment
// slot and the player's paperdoll when it changes.
uint32_t GetPlayerFaceType();
void SetPlayerFaceType(uint32_t type);

// The window of a monitored kind and instance ("" for a kind outside the table).
std::string GetMonitoredWindowName(uint16_t windowKind, uint32_t instanceId);
QMNetMessageSendPtr BuildMonitorReply(uint32_t requestId, uint16_t windowKind, uint32_t instanceId,
                                      uint8_t action, bool state);
void SendMonitorReply(uint32_t requestId, uint16_t windowKind, uint32_t instanceId, uint8_t action,
                      bool state);

// The HighlightEffect model's source: the manager of the moment (RegisterHandlers installs it,
// the manager's end removes it).
void InstallHighlightSource(bool install);

// Sends at once on the game connection; nothing without one.
void SendGumpMessage(const QMNetMessageSendPtr& message);
} // namespace qm_gumps
