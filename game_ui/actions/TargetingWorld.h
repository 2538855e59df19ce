// What targeting, the health bars and overhead names, the combat actions and the abilities read
// from and do to the rest of the game: world objects as plain snapshots, the party and pet lists,
// the pick list under the mouse, the messages they send, the events and script variables they
// raise and write, the cursor, the UI windows, the overlays and the indicator effect, and the
// user's combat options (read at each use). One interface so that the rules can be exercised
// without a running world; the game's own answer is GameTargetingWorld, installed by default.
// Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"
#include "game_ui/interface/InterfaceShell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IQMObject;
class IQMObjectGraphics;
class QMObjectComponentObjectStatus;
struct QMMobileStatusBlock;

namespace qm_actions
{
// One world object as targeting sees it.
struct TargetingObject
{
    uint64_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t graphic = 0;
    bool dynamic = false; // announced by the server (not a static)
    bool mobile = false;
    bool corpse = false;
    bool untargetable = false;
    bool hasGraphics = false;
    bool graphicsVisible = false;
    bool mobileAnimation = false; // its graphics component animates a mobile
    bool surface = false;         // tile flag 0x200: things stand on its top
    int32_t height = 0;
    uint8_t notoriety = 0; // as GetNotoriety answers for the object
    bool hasStatus = false;
    int32_t statusKind = 0; // 0 item, 1 mobile, 2 player
    bool dead = false;
    bool nameExcluded = false; // never gets an overhead name
    bool hasMobileStatus = false;
    uint32_t hits = 0;
    uint32_t maxHits = 0;
    int32_t healthVisualState = 0;
};

// The player's id (0 without one) and cell; found is false when the world no longer holds the
// player object.
struct TargetingPlayerCell
{
    uint64_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool found = false;
};

// What the world kept of one object's last look-up, so that the next look-up of the same id can
// skip the search while no object came or went. Kept by the caller, filled and read by the world
// only; it does not keep the object alive.
struct TargetingObjectHold
{
    uint64_t epoch = 0; // 0: nothing kept
    bool found = false;
    std::weak_ptr<IQMObject> object;
    // The object's components as they stood at componentsVersion.
    uint64_t componentsVersion = 0;
    IQMObjectGraphics* graphics = nullptr;
    QMObjectComponentObjectStatus* status = nullptr;
    int32_t statusKind = 0; // fixed by the status component's class
    const QMMobileStatusBlock* mobileStatus = nullptr;
};

// What lies under the mouse: objects nearest first, and the terrain cells.
struct TargetingPick
{
    struct Cell
    {
        int32_t x = 0;
        int32_t y = 0;
    };
    std::vector<TargetingObject> objects;
    std::vector<Cell> terrain;
};

// The user's options that the combat code reads.
using CombatOptions = qm_interface::CombatOptions;

// The two health-bar overlays: the attacked mobile's and the last cursor target's.
enum class HighlightOverlay : int32_t
{
    kAttack = 0,
    kTarget = 1,
};

class ITargetingWorld
{
public:
    virtual ~ITargetingWorld() = default;

    // ---- World objects ----
    virtual bool FindObject(uint64_t id, TargetingObject& object) = 0;
    // Only the cell of an object; false when there is none.
    virtual bool FindObjectCell(uint64_t id, int32_t& x, int32_t& y) = 0;
    // 0 while there is no player object.
    virtual uint64_t GetPlayerId() = 0;
    // The player's id (0 without one) and cell in one look-up; false when the world no longer
    // holds the player object.
    virtual bool FindPlayerCell(uint64_t& id, int32_t& x, int32_t& y) = 0;
    // FindPlayerCell and FindObject together, for an object updated again and again (every listed
    // object, every frame): the hold, one per id, carries what this look-up found to the next one.
    // Only what the target list reads is filled: the id, the cell, mobile, corpse, untargetable,
    // the graphics' visibility, the status kind, death and the notoriety; the rest stays as a new
    // TargetingObject has it.
    virtual bool FindHeldObject(uint64_t id, TargetingObjectHold& hold, TargetingObject& object,
                                TargetingPlayerCell& player) = 0;
    // False without a player object or one without a war-mode state.
    virtual bool GetPlayerWarMode(int32_t& state) = 0;
    virtual void SetPlayerWarMode(int32_t state) = 0;
    virtual uint8_t GetNotoriety(uint64_t id) = 0;
    virtual bool IsCriminalAction(uint64_t playerId, uint64_t targetId, uint8_t kind) = 0;
    // The ids of the mobiles (dynamic objects that are mobiles), and of every dynamic object, in
    // the object model's order.
    virtual std::vector<uint64_t> CollectMobiles() = 0;
    virtual std::vector<uint64_t> CollectDynamicObjects() = 0;
    virtual std::vector<uint64_t> GetPartyMembers() = 0;
    virtual bool IsPartyMember(uint64_t id) = 0;
    virtual bool IsPet(uint64_t id) = 0;
    virtual int32_t GetTerrainZ(int32_t x, int32_t y) = 0;
    virtual void GetPick(TargetingPick& pick) = 0;
    // The object type of the item in the mobile's first hand layer, else its second; 0 when both
    // are empty or the item is unknown.
    virtual uint32_t GetHandItemType(uint64_t mobileId) = 0;
    // The race value of the mobile's status; false without a mobile status.
    virtual bool GetMobileRace(uint64_t mobileId, int32_t& race) = 0;

    // ---- Messages to the server ----
    virtual void SendTargetAnswer(uint8_t type, uint32_t cursorId, uint8_t flags, uint32_t id, uint16_t x,
                                  uint16_t y, int16_t z, uint16_t graphic) = 0;
    virtual void SendAttackRequest(uint32_t id) = 0;
    virtual void SendWarMode(uint8_t state) = 0;
    virtual void SendTextCommand(uint8_t type, const std::string& text) = 0;
    virtual void SendCloseStatusRequest(uint32_t id) = 0;
    virtual void SendWeaponAbility(uint32_t mobileId, uint32_t abilityId) = 0;

    // ---- Events and script variables ----
    // At once through the application's event processor; queued ones reach the scripts at the
    // next interface update.
    virtual void DispatchEvent(uint32_t eventId) = 0;
    virtual void QueueEvent(uint32_t eventId) = 0;
    virtual void SetScriptBool(const char* name, bool value) = 0;
    virtual void SetScriptNumber(const char* name, double value) = 0;
    // 0 when the variable is unset.
    virtual int64_t GetScriptNumber(const char* name) = 0;
    virtual void RemoveScriptVariable(const char* name) = 0;
    virtual void AddChatTextFromTid(uint32_t textId, int32_t channel) = 0;

    // ---- The interface ----
    // The interface's cursor mode (0 server cursor, 1 client request, 2 none), which it sets on
    // the events 0x2002A-0x2002C.
    virtual int32_t GetCursorMode() = 0;
    // The application's mouse cursor kind (4 is the target cursor).
    virtual int32_t GetCursorKind() = 0;
    virtual void SetCursorKind(int32_t kind) = 0;
    virtual void RefreshCurrentTargetModel() = 0;
    virtual void RegisterMobileStatus(uint64_t id) = 0;
    virtual void UnregisterMobileStatus(uint64_t id) = 0;
    virtual void ClosePaperdollWindow(uint64_t id) = 0;
    virtual void ClearMultiPreview() = 0;
    virtual bool FindCachedName(uint64_t id, std::u16string& name) = 0;
    virtual void AddToIgnoreList(uint64_t id, const std::u16string& name, bool conference) = 0;
    virtual void PublishChatLists() = 0;
    virtual bool WindowExists(std::string_view name) = 0;
    // Changes whenever any window is made or let go: an answer of WindowExists holds while it stands.
    virtual uint64_t GetWindowsVersion() = 0;
    virtual bool IsWindowShowing(std::string_view name) = 0;
    virtual void DestroyWindow(std::string_view name) = 0;
    // The numbered window of that template for the id ("<template>_<id>"), created under the root
    // and made to follow the object; false when the template makes none.
    virtual bool CreateAttachedNumberedWindow(uint64_t id, const std::string& templateName) = 0;
    virtual CombatOptions GetCombatOptions() = 0;

    // ---- Overlays and the indicator ----
    virtual void CreateOverlays() = 0;
    virtual void ReleaseOverlays() = 0;
    // Attaches the overlay to the object's mobile graphics, tinted when rgba is given; false when
    // the object has no mobile graphics.
    virtual bool AttachOverlay(HighlightOverlay overlay, uint64_t id, const float* rgba) = 0;
    virtual bool IsOverlayAttached(HighlightOverlay overlay) = 0;
    // Detaches the overlay and, for a tinted one, gives the mobile its plain colour again.
    virtual void DetachOverlay(HighlightOverlay overlay, bool untint) = 0;
    // Forgets the overlay's mobile without touching it (at shutdown).
    virtual void DropOverlay(HighlightOverlay overlay) = 0;
    virtual void SetOverlayValue(HighlightOverlay overlay, float fraction, int32_t visualState) = 0;
    // The current-target indicator: a new effect for the object (the previous one released).
    virtual void ShowIndicator(uint64_t id) = 0;
    virtual void HideIndicator() = 0;
    // The war music and the music that was playing before.
    virtual void StartWarMusic() = 0;
    virtual void RestoreMusic() = 0;
};

// The installed world; GameTargetingWorld's until another is installed.
ITargetingWorld& GetTargetingWorld();
} // namespace qm_actions
