// Who or what the player acts on: the list of nearby targets in distance order with its cycling,
// the current target with its indicator, the target cursor that answers the server's target
// requests (or a script's information request), the last cursor target, the attack and target
// highlights, the target queue and the hold-back of criminal actions. One process-wide instance;
// everything it reads or does around it goes through the slots of TargetingWorld.h and the
// headers beside it (messages, scripts, windows, overlays). Main thread only.
#pragma once

#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/TargetListIndex.h"
#include "game_ui/actions/TargetingWorld.h"

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

namespace qm_actions
{
// What a target-list entry is, and the filters of the cycling.
enum TargetListKind : int32_t
{
    kListFriendly = 1,
    kListEnemy = 2,
    kListGroupMember = 3,
    kListFollower = 4,
    kListObject = 5,
    kListAny = 6, // a filter only: every kind but objects
};

// The current target's kind as the current-target model publishes it.
enum CurrentTargetKind : uint8_t
{
    kCurrentTargetNone = 0,
    kCurrentTargetMobile = 2,
    kCurrentTargetItem = 3,
    kCurrentTargetCorpse = 4,
};

// The interface's cursor mode.
constexpr int32_t kCursorModeServer = 0;
constexpr int32_t kCursorModeClient = 1;
constexpr int32_t kCursorModeNone = 2;

// The application's cursor kind of the target cursor.
constexpr int32_t kTargetCursorKind = 4;

// Events that set the interface's cursor mode to 0, 1 and 2.
constexpr uint32_t kEventCursorModeServer = 0x2002A;
constexpr uint32_t kEventCursorModeClient = 0x2002B;
constexpr uint32_t kEventCursorModeNone = 0x2002C;

// Ranges in cells.
constexpr int32_t kTargetRange = 18;
constexpr int32_t kTargetListRange = 25;

struct LastCursorTarget
{
    int32_t type = 0; // 0 object, 1 location
    uint64_t id = 0;
    uint16_t graphic = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

class Targeting
{
public:
    Targeting() = default;
    Targeting(const Targeting&) = delete;
    Targeting& operator=(const Targeting&) = delete;

    // ---- The target list ----
    void UpdateTargetListEntry(uint64_t id);
    void RemoveFromTargetList(uint64_t id);
    // The object model's report that an object now stands in another cell: a listed object's
    // entry keeps the cell, so that new entries are placed by where the listed objects are now
    // without looking any of them up.
    void OnObjectMoved(uint64_t id, int32_t x, int32_t y);
    void RefreshPartyTargets();
    bool IsInTargetList(uint64_t id) const { return m_index.Contains(id); }
    // The entries in list order: (id, kind).
    std::vector<std::pair<uint64_t, int32_t>> GetTargetList() const;

    // ---- Selection and cycling ----
    uint64_t FindFirstTargetOfKind(int32_t filter);
    void SelectFirstTargetOfKind(int32_t filter);
    void CycleTargetNext(int32_t filter);
    void CycleTargetPrevious(int32_t filter);
    uint64_t FindNextTargetAfter(uint64_t id);
    void SelectTarget(uint64_t id, int32_t filter);
    void SelectPartyMemberTarget(int32_t index);
    void SetCurrentTarget(uint64_t id, uint8_t kind);
    void ClearCurrentTarget();
    void ValidateCurrentTarget();
    uint64_t GetCurrentTarget() const { return m_currentTarget; }
    uint8_t GetCurrentTargetKind() const { return m_currentKind; }

    // ---- The target cursor ----
    void BeginServerTarget(uint8_t type, uint8_t flags, uint32_t cursorId);
    void BeginClientTargetRequest();
    void CancelTargetCursor();
    void ShowTargetCursor();
    void EndTargetCursor();
    bool IsTargetCursorShowing() const { return m_cursorShowing; }
    uint32_t GetCursorId() const { return m_cursorId; }
    uint8_t GetCursorFlags() const { return m_cursorFlags; }
    void ClearCursorFlags() { m_cursorFlags = 0; }
    // The target type the last server request asked for (an object or a location).
    uint8_t GetRequestedTargetType() const { return m_requestedType; }
    void QueueTarget(uint64_t id);
    void ClearTargetQueue() { m_queuedTarget = 0; }
    bool HasQueuedTarget() const { return m_queuedTarget != 0; }
    void RespondToTargetWithObject(uint64_t id);

    // ---- Clicks in the world ----
    bool ProcessWorldClick(int32_t x, int32_t y);
    bool ClickObject(int32_t x, int32_t y, const TargetingObject* entry);
    bool UseObjectUnderCursor();
    // The scripts' ignore-list pick: 0 the ignore list, 1 the conference one, else neither.
    void StartIgnoreListAdd(int32_t list);

    // ---- Criminal notification and attack ----
    void ShowCriminalNotification(uint64_t id, int32_t kind);
    void AcceptCriminalNotification();
    void AttackCurrentTargetIfWarMode();
    void AttackTarget(uint64_t id);
    // Would an attack on the mobile be refused by the no-war options?
    bool IsProtectedFromAttack(uint64_t id);

    // ---- Highlights ----
    void SetAttackHighlight(uint64_t id);
    void ClearAttackHighlight(uint64_t id);
    void SetTargetHighlight(uint64_t id);
    void ClearTargetHighlight(uint64_t id);
    void UpdateHighlightHealth(uint32_t maxHits, uint64_t id, uint32_t hits, int32_t visualState);
    uint64_t GetAttackHighlight() const { return m_highlights[0]; }
    uint64_t GetTargetHighlight() const { return m_highlights[1]; }
    void ShowCurrentTargetIndicator(uint64_t id);
    void HideCurrentTargetIndicator();

    // ---- The last cursor target ----
    void SaveLastCursorTarget(int32_t type, uint64_t id, uint16_t graphic, int32_t x, int32_t y, int32_t z);
    const LastCursorTarget& GetLastCursorTarget() const { return m_lastCursorTarget; }
    void SetLastCursorPosition(int32_t x, int32_t y, int32_t z);

    // ---- Distances ----
    // Truncated Euclidean distance in cells; -1 without the object or the player.
    int32_t GetDistanceToPlayer(uint64_t id);
    bool IsWithinRange(uint64_t id, int32_t range);

    // ---- Life cycle ----
    void Initialize();
    void Shutdown();
    // Forgets everything, the list included, without telling anyone (a fresh start).
    void Reset();

private:
    struct Entry
    {
        uint64_t id = 0;
        int32_t kind = 0;
        // The object's cell, kept from its last update, move and sort; false once a sort found the
        // object gone, which places it behind every other entry.
        int32_t x = 0;
        int32_t y = 0;
        bool located = true;
        // What the world's last look-up of the object found, for the next update's.
        TargetingObjectHold hold;
        ObjectWindows windows;
    };
    using EntryList = std::list<Entry>;
    using EntryIt = EntryList::iterator;

    static int32_t Classify(ITargetingWorld& world, const TargetingObject& object);
    // The player's position; false without a player object.
    bool FindPlayerCell(int32_t& x, int32_t& y);
    static bool Matches(int32_t filter, int32_t kind);
    void SetHighlight(int32_t slot, uint64_t id);
    void ClearHighlight(int32_t slot, uint64_t id);
    void RespondToServerTargetFromPick();
    void RefreshModelUnlessLegacy();

    EntryList m_list;
    TargetListIndex<EntryIt> m_index;
    uint64_t m_lastCycledId = 0;
    int32_t m_lastCycledFilter = 0;
    uint64_t m_currentTarget = 0;
    uint8_t m_currentKind = kCurrentTargetNone;
    uint32_t m_cursorId = 0;
    uint8_t m_cursorFlags = 0;
    uint8_t m_requestedType = 0;
    uint64_t m_queuedTarget = 0;
    int32_t m_pendingCriminalKind = 0;
    uint64_t m_pendingCriminalId = 0;
    bool m_pickIgnore = false;
    bool m_pickConferenceIgnore = false;
    bool m_cursorShowing = false;
    LastCursorTarget m_lastCursorTarget;
    // The attacked mobile (0) and the last cursor target (1) under their overlays.
    uint64_t m_highlights[2] = {0, 0};
    bool m_indicatorShown = false;
};

// The process-wide targeting.
Targeting& GetTargeting();
} // namespace qm_actions
