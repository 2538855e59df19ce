// The game's own answers to what targeting needs around it, one per slot and the slot's default:
// the object manager, the party and pet lists and the world viewer's pick; the game connection;
// the application's events and the UI's script variables; the cursor, the UI's windows and the
// mini-models; the health-bar overlays and the effects. Main thread only.
#pragma once

#include "engine/core/NiPointer.h"
#include "game_ui/actions/TargetingMessages.h"
#include "game_ui/actions/TargetingOverlays.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/TargetingWindows.h"
#include "game_ui/actions/TargetingWorld.h"

#include <memory>

class IQMEffect;
class IQMObject;
class IQMObjectComponent;
class QMHealthBarOverlayDisplay;
class QMObjectManager;

namespace qm_actions
{
class GameTargetingWorld final : public ITargetingWorld
{
public:
    GameTargetingWorld();
    ~GameTargetingWorld() override;

    bool FindObject(uint64_t id, TargetingObject& object) override;
    bool FindObjectCell(uint64_t id, int32_t& x, int32_t& y) override;
    uint64_t GetPlayerId() override;
    bool FindPlayerCell(uint64_t& id, int32_t& x, int32_t& y) override;
    bool FindHeldObject(uint64_t id, TargetingObjectHold& hold, TargetingObject& object,
                        TargetingPlayerCell& player) override;
    bool GetPlayerWarMode(int32_t& state) override;
    void SetPlayerWarMode(int32_t state) override;
    uint8_t GetNotoriety(uint64_t id) override;
    bool IsCriminalAction(uint64_t playerId, uint64_t targetId, uint8_t kind) override;
    std::vector<uint64_t> CollectMobiles() override;
    std::vector<uint64_t> CollectDynamicObjects() override;
    std::vector<uint64_t> GetPartyMembers() override;
    bool IsPartyMember(uint64_t id) override;
    bool IsPet(uint64_t id) override;
    int32_t GetTerrainZ(int32_t x, int32_t y) override;
    void GetPick(TargetingPick& pick) override;
    uint32_t GetHandItemType(uint64_t mobileId) override;
    bool GetMobileRace(uint64_t mobileId, int32_t& race) override;

private:
    // The process-wide object manager (null without one) and a count that changes whenever it
    // becomes another manager or an object enters or leaves its map: what was found under one
    // count is still what a search would find while the count stays.
    uint64_t ObjectsEpoch(QMObjectManager*& manager);
    uint64_t NewObjectsEpoch(QMObjectManager* manager);
    void FindPlayer(QMObjectManager& manager, uint64_t epoch, TargetingPlayerCell& player);
    void FindNewPlayer(QMObjectManager& manager, uint64_t epoch);
    // The object through the hold (null when there is none), the hold brought up to date.
    std::shared_ptr<IQMObject> FindHeld(uint64_t id, TargetingObjectHold& hold, TargetingPlayerCell& player);
    // FindHeld and the values the target list reads; the object is handed back for the rest.
    std::shared_ptr<IQMObject> FindListed(uint64_t id, TargetingObjectHold& hold, TargetingObject& out,
                                          TargetingPlayerCell& player);
    // The values of a snapshot read through the held components that the target list reads.
    static void SnapshotComponents(const IQMObject& object, const TargetingObjectHold& hold,
                                   TargetingObject& out);

    QMObjectManager* m_seenManager = nullptr;
    // Keeps the seen manager's memory, so that another manager cannot take its address unseen.
    std::weak_ptr<QMObjectManager> m_seenManagerLife;
    uint64_t m_seenVersion = 0;
    uint64_t m_epoch = 1;
    // The player as found under m_playerEpoch. The manager holds the object until its player
    // changes, and it changes the player only on this thread, just after adding it to its map.
    uint64_t m_playerEpoch = 0;
    uint64_t m_playerId = 0;
    IQMObject* m_player = nullptr;
};

class GameTargetingMessages final : public ITargetingMessages
{
public:
    void SendTargetAnswer(uint8_t type, uint32_t cursorId, uint8_t flags, uint32_t id, uint16_t x, uint16_t y,
                          int16_t z, uint16_t graphic) override;
    void SendAttackRequest(uint32_t id) override;
    void SendWarMode(uint8_t state) override;
    void SendTextCommand(uint8_t type, const std::string& text) override;
    void SendCloseStatusRequest(uint32_t id) override;
    void SendWeaponAbility(uint32_t mobileId, uint32_t abilityId) override;
};

class GameTargetingScripts final : public ITargetingScripts
{
public:
    void DispatchEvent(uint32_t eventId) override;
    void QueueEvent(uint32_t eventId) override;
    void SetScriptBool(const char* name, bool value) override;
    void SetScriptNumber(const char* name, double value) override;
    int64_t GetScriptNumber(const char* name) override;
    void RemoveScriptVariable(const char* name) override;
    void AddChatTextFromTid(uint32_t textId, int32_t channel) override;
};

class GameTargetingWindows final : public ITargetingWindows
{
public:
    int32_t GetCursorMode() override;
    int32_t GetCursorKind() override;
    void SetCursorKind(int32_t kind) override;
    void RefreshCurrentTargetModel() override;
    void RegisterMobileStatus(uint64_t id) override;
    void UnregisterMobileStatus(uint64_t id) override;
    void ClosePaperdollWindow(uint64_t id) override;
    void ClearMultiPreview() override;
    bool FindCachedName(uint64_t id, std::u16string& name) override;
    void AddToIgnoreList(uint64_t id, const std::u16string& name, bool conference) override;
    void PublishChatLists() override;
    bool WindowExists(std::string_view name) override;
    uint64_t GetWindowsVersion() override;
    bool IsWindowShowing(std::string_view name) override;
    void DestroyWindow(std::string_view name) override;
    bool CreateAttachedNumberedWindow(uint64_t id, const std::string& templateName) override;
    CombatOptions GetCombatOptions() override;
};

class GameTargetingOverlays final : public ITargetingOverlays
{
public:
    GameTargetingOverlays();
    ~GameTargetingOverlays() override;

    void CreateOverlays() override;
    void ReleaseOverlays() override;
    bool AttachOverlay(HighlightOverlay overlay, uint64_t id, const float* rgba) override;
    bool IsOverlayAttached(HighlightOverlay overlay) override;
    void DetachOverlay(HighlightOverlay overlay, bool untint) override;
    void DropOverlay(HighlightOverlay overlay) override;
    void SetOverlayValue(HighlightOverlay overlay, float fraction, int32_t visualState) override;
    void ShowIndicator(uint64_t id) override;
    void HideIndicator() override;

private:
    struct Overlay
    {
        NiPointer<QMHealthBarOverlayDisplay> node;
        std::shared_ptr<IQMObjectComponent> graphics;
    };
    Overlay m_overlays[2];
    std::shared_ptr<IQMEffect> m_indicator;
};
} // namespace qm_actions
