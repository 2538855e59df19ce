// Targeting: the target list and its cycling, the current target, the target cursor and its
// answers, the criminal hold-back, the attack and the two highlights.
#include "game_ui/actions/Targeting.h"

#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/TargetingMessages.h"
#include "game_ui/actions/TargetingOverlays.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/TargetingWindows.h"
#include "game_ui/actions/TargetingWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qm_actions
{
namespace
{
constexpr uint32_t kEventTargetSendIdClient = 0x1002C;
constexpr uint32_t kEventOpenCriminalNotification = 0x1001A;
constexpr uint32_t kEventVirtueUseRequest = 0x1003E;
constexpr uint32_t kEventProfanityListUpdated = 0x30011;
constexpr uint32_t kEventStaticTextCreate = 0x30013;

constexpr uint32_t kTextTargetQueued = 1115341;
constexpr int32_t kTargetQueueChannel = 1;

constexpr int32_t kCriminalAttack = 1;
constexpr int32_t kCriminalTargetAnswer = 2;
constexpr uint8_t kAnswerObject = 0;
constexpr uint8_t kAnswerLocation = 1;
constexpr uint16_t kCancelPosition = 0xFFFF;

constexpr const char* kVarCursorTarget = "WindowData.Cursor.target";
constexpr const char* kVarCursorLastTarget = "WindowData.Cursor.lastTarget";
constexpr const char* kVarRequestObjectId = "SystemData.RequestInfo.ObjectId";
constexpr const char* kVarUseVirtue = "GameData.UseRequests.UseVirtue";
constexpr const char* kVarUseTarget = "GameData.UseRequests.UseTarget";

// Tints by notoriety; row 0 is the plain colour and serves any value the table lacks.
constexpr float kNotorietyTint[8][4] = {
    {1.0f, 1.0f, 1.0f, 1.0f}, {0.3f, 0.65f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.3f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
    {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 0.65f, 0.3f, 1.0f}, {1.0f, 0.3f, 0.5f, 1.0f}, {0.65f, 1.0f, 0.3f, 1.0f},
};

bool IsEnemyNotorietyValue(uint8_t notoriety)
{
    return notoriety >= 3 && notoriety <= 6;
}

uint32_t TargetSerial(uint64_t id)
{
    return static_cast<uint32_t>(id);
}

HighlightOverlay OverlayOfSlot(int32_t slot)
{
    return slot == 0 ? HighlightOverlay::kAttack : HighlightOverlay::kTarget;
}

int32_t CellDistance(int32_t dx, int32_t dy)
{
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    return static_cast<int32_t>(std::sqrt(fx * fx + fy * fy));
}

// CellDistance within the list's range, worked out once: every listed object is measured on every
// update, and the square root's wait showed in the update's time.
struct ListDistances
{
    ListDistances()
    {
        for (int32_t x = 0; x <= kTargetListRange; ++x)
        {
            for (int32_t y = 0; y <= kTargetListRange; ++y)
                table[x][y] = static_cast<uint8_t>(CellDistance(x, y));
        }
    }
    uint8_t table[kTargetListRange + 1][kTargetListRange + 1];
};
const ListDistances kListDistances;

// The square of a distance in cells, for comparisons only: a truncated distance is below d exactly
// when the square is below d * d, and no square root is taken.
int64_t SquaredCells(int32_t x, int32_t y, int32_t toX, int32_t toY)
{
    const int64_t dx = int64_t{x} - toX;
    const int64_t dy = int64_t{y} - toY;
    return dx * dx + dy * dy;
}
} // namespace

Targeting& GetTargeting()
{
    static Targeting targeting;
    return targeting;
}

// ---- Distances ---------------------------------------------------------------------------------

int32_t Targeting::GetDistanceToPlayer(uint64_t id)
{
    int32_t playerX = 0;
    int32_t playerY = 0;
    int32_t x = 0;
    int32_t y = 0;
    if (!FindPlayerCell(playerX, playerY) || !GetService<ITargetingWorld>().FindObjectCell(id, x, y))
        return -1;
    return CellDistance(x - playerX, y - playerY);
}

bool Targeting::IsWithinRange(uint64_t id, int32_t range)
{
    int32_t playerX = 0;
    int32_t playerY = 0;
    int32_t x = 0;
    int32_t y = 0;
    if (!FindPlayerCell(playerX, playerY) || !GetService<ITargetingWorld>().FindObjectCell(id, x, y))
        return false;
    return std::abs(x - playerX) <= range && std::abs(y - playerY) <= range;
}

// ---- The target list ---------------------------------------------------------------------------

bool Targeting::Matches(int32_t filter, int32_t kind)
{
    return kind == filter || (filter == kListAny && kind != kListObject) ||
           (filter == kListFriendly && (kind == kListGroupMember || kind == kListFollower));
}

inline int32_t Targeting::Classify(ITargetingWorld& world, const TargetingObject& object)
{
    if (!object.mobile)
        return kListObject;
    if (world.IsPet(object.id))
        return kListFollower;
    if (world.IsPartyMember(object.id))
        return kListGroupMember;
    return IsEnemyNotorietyValue(object.notoriety) ? kListEnemy : kListFriendly;
}

bool Targeting::FindPlayerCell(int32_t& x, int32_t& y)
{
    uint64_t playerId = 0;
    return GetService<ITargetingWorld>().FindPlayerCell(playerId, x, y);
}

void Targeting::UpdateTargetListEntry(uint64_t id)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    // This runs for every listed object on every update: the player and the object are found in
    // one call, from what the entry kept of the last one.
    EntryIt* const found = m_index.Find(id);
    TargetingObjectHold spare;
    TargetingObjectHold& hold = found != nullptr ? (*found)->hold : spare;
    TargetingPlayerCell player;
    TargetingObject object;
    if (!world.FindHeldObject(id, hold, object, player) || object.untargetable || id == player.id)
        return;
    const int32_t dx = object.x - player.x;
    const int32_t dy = object.y - player.y;
    if ((object.hasGraphics && !object.graphicsVisible) || !player.found || std::abs(dx) > kTargetListRange ||
        std::abs(dy) > kTargetListRange)
    {
        RemoveFromTargetList(id);
        return;
    }
    const int32_t distance = kListDistances.table[std::abs(dx)][std::abs(dy)];
    const int32_t kind = Classify(world, object);
    EntryIt entry;
    if (found != nullptr)
    {
        entry = *found;
        entry->kind = kind;
        entry->x = object.x;
        entry->y = object.y;
        entry->located = true;
    }
    else
    {
        // In front of the first entry whose object is not nearer to the player now (an equal
        // distance goes in front). The entries keep their objects' cells, which the object model
        // reports on every move, so that only the player's walk since their last update counts
        // and no listed object is looked up: an item flood changes the object directory with
        // every arrival, and a look-up after a change is a search.
        const int64_t limit = int64_t{distance} * distance;
        EntryIt at = m_list.begin();
        while (at != m_list.end() && at->located && SquaredCells(at->x, at->y, player.x, player.y) < limit)
            ++at;
        entry =
            m_list.insert(at, Entry{id, kind, object.x, object.y, true, std::move(spare), ObjectWindows{}});
        m_index.Insert(id, entry);
    }
    // A copy: the window work may reach the scripts, which may remove the entry.
    entry->windows.Refresh(ui, id, ui.GetWindowsVersion());
    ObjectWindows windows = entry->windows;
    UpdateOverheadName(ui, object, windows.OverheadNameExists());
    // The name's window work may have made or let go windows; the new answers are kept for the
    // next update while the object is still listed.
    if (windows.Refresh(ui, id, ui.GetWindowsVersion()))
    {
        if (EntryIt* const still = m_index.Find(id))
            (*still)->windows = windows;
    }
    // The kind tells party members, and that enemies and friends are not in the party.
    const bool partyMember = kind == kListGroupMember ||
                             ((kind == kListFollower || kind == kListObject) && world.IsPartyMember(id));
    EnableHealthBar(GetService<ITargetingScripts>(), id, windows.HealthBarExists(), partyMember);
}

void Targeting::RemoveFromTargetList(uint64_t id)
{
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    if (!IsWithinRange(id, kTargetRange))
    {
        DisableHealthBar(id);
        ui.ClosePaperdollWindow(id);
    }
    if (EntryIt* const found = m_index.Find(id))
    {
        // Out of the list before anyone is told: what is told may reach the scripts.
        m_list.erase(*found);
        m_index.Erase(id);
        if (id == m_lastCycledId)
        {
            m_lastCycledId = 0;
            m_lastCycledFilter = 0;
        }
        if (id != 0 && id == m_currentTarget)
        {
            HideCurrentTargetIndicator();
            m_currentTarget = 0;
            m_currentKind = kCurrentTargetNone;
            RefreshModelUnlessLegacy();
        }
    }
    DestroyOverheadName(id);
    ClearAttackHighlight(id);
    ClearTargetHighlight(id);
}

void Targeting::OnObjectMoved(uint64_t id, int32_t x, int32_t y)
{
    if (EntryIt* const found = m_index.Find(id))
    {
        (*found)->x = x;
        (*found)->y = y;
        (*found)->located = true;
    }
}

void Targeting::RefreshPartyTargets()
{
    std::vector<uint64_t> former;
    for (const Entry& entry : m_list)
    {
        if (entry.kind == kListGroupMember)
            former.push_back(entry.id);
    }
    for (const uint64_t id : former)
        RemoveFromTargetList(id);
    for (const uint64_t id : GetService<ITargetingWorld>().GetPartyMembers())
        UpdateTargetListEntry(id);
    for (const uint64_t id : former)
        UpdateTargetListEntry(id);
}

std::vector<std::pair<uint64_t, int32_t>> Targeting::GetTargetList() const
{
    std::vector<std::pair<uint64_t, int32_t>> entries;
    entries.reserve(m_list.size());
    for (const Entry& entry : m_list)
        entries.emplace_back(entry.id, entry.kind);
    return entries;
}

// ---- Selection and cycling ---------------------------------------------------------------------

uint64_t Targeting::FindFirstTargetOfKind(int32_t filter)
{
    if (m_list.empty())
        return 0;
    ITargetingWorld& world = GetService<ITargetingWorld>();
    int32_t playerX = 0;
    int32_t playerY = 0;
    const bool player = FindPlayerCell(playerX, playerY);
    // Objects that no longer exist, or all without a player, sort last.
    std::unordered_map<uint64_t, float> distances;
    for (Entry& entry : m_list)
    {
        int32_t x = 0;
        int32_t y = 0;
        entry.located = world.FindObjectCell(entry.id, x, y);
        if (entry.located)
        {
            entry.x = x;
            entry.y = y;
        }
        distances[entry.id] = player && entry.located
                                  ? static_cast<float>(CellDistance(x - playerX, y - playerY))
                                  : std::numeric_limits<float>::infinity();
    }
    // A stable sort: entries at equal distances keep their order.
    m_list.sort([&distances](const Entry& a, const Entry& b) { return distances[a.id] < distances[b.id]; });
    for (const Entry& entry : m_list)
    {
        if (Matches(filter, entry.kind) && IsWithinRange(entry.id, kTargetRange))
            return entry.id;
    }
    return 0;
}

void Targeting::SelectFirstTargetOfKind(int32_t filter)
{
    if (const uint64_t id = FindFirstTargetOfKind(filter); id != 0)
        SelectTarget(id, filter);
}

void Targeting::CycleTargetNext(int32_t filter)
{
    if (filter != m_lastCycledFilter)
    {
        SelectFirstTargetOfKind(filter);
        return;
    }
    const EntryIt* const last = m_index.Find(m_lastCycledId);
    const EntryIt start = last != nullptr ? std::next(*last) : m_list.end();
    for (EntryIt at = start; at != m_list.end(); ++at)
    {
        if (Matches(filter, at->kind))
        {
            if (at->id != 0)
            {
                SelectTarget(at->id, filter);
                return;
            }
            break;
        }
    }
    for (EntryIt at = m_list.begin(); at != start; ++at)
    {
        if (Matches(filter, at->kind))
        {
            if (at->id != 0)
                SelectTarget(at->id, filter);
            return;
        }
    }
}

void Targeting::CycleTargetPrevious(int32_t filter)
{
    if (filter != m_lastCycledFilter)
    {
        SelectFirstTargetOfKind(filter);
        return;
    }
    const EntryIt* const last = m_index.Find(m_lastCycledId);
    const EntryIt held = last != nullptr ? *last : m_list.end();
    const auto qualifies = [this, filter](const Entry& entry)
    { return Matches(filter, entry.kind) && IsWithinRange(entry.id, kTargetRange); };
    // Backward from the entry before the held one down to the first.
    for (auto at = std::make_reverse_iterator(held); at != m_list.rend(); ++at)
    {
        if (qualifies(*at))
        {
            if (at->id != 0)
            {
                SelectTarget(at->id, filter);
                return;
            }
            break;
        }
    }
    // Then from the last entry down to the held one, itself included.
    const auto stop = std::make_reverse_iterator(held);
    for (auto at = m_list.rbegin(); at != stop; ++at)
    {
        if (qualifies(*at))
        {
            if (at->id != 0)
                SelectTarget(at->id, filter);
            return;
        }
    }
}

uint64_t Targeting::FindNextTargetAfter(uint64_t id)
{
    if (id == 0)
        return FindFirstTargetOfKind(kListAny);
    const auto qualifies = [this](const Entry& entry)
    { return entry.kind != kListObject && IsWithinRange(entry.id, kTargetRange); };
    const EntryIt* const found = m_index.Find(id);
    if (found == nullptr)
    {
        for (const Entry& entry : m_list)
        {
            if (qualifies(entry))
                return entry.id;
        }
        return 0;
    }
    for (EntryIt at = std::next(*found); at != m_list.end(); ++at)
    {
        if (qualifies(*at))
            return at->id;
    }
    for (EntryIt at = m_list.begin(); at != std::next(*found); ++at)
    {
        if (qualifies(*at))
            return at->id;
    }
    return 0;
}

void Targeting::SelectTarget(uint64_t id, int32_t filter)
{
    m_lastCycledId = id;
    m_lastCycledFilter = filter;
    if (id == m_currentTarget)
        return;
    if (filter == kListObject)
    {
        HideCurrentTargetIndicator();
        m_currentTarget = id;
        m_currentKind = kCurrentTargetItem;
        RefreshModelUnlessLegacy();
    }
    else
    {
        SetCurrentTarget(id, kCurrentTargetMobile);
    }
    GetService<ITargetingScripts>().SetScriptNumber(kVarCursorLastTarget, TargetSerial(id));
    const CombatOptions options = GetService<ITargetingWindows>().GetCombatOptions();
    if (filter == kListEnemy && options.alwaysAttack && !options.legacyTargeting)
        AttackCurrentTargetIfWarMode();
}

void Targeting::SelectPartyMemberTarget(int32_t index)
{
    const std::vector<uint64_t> party = GetService<ITargetingWorld>().GetPartyMembers();
    if (index < 0 || static_cast<size_t>(index) >= party.size())
        return;
    const uint64_t member = party[static_cast<size_t>(index)];
    if (IsWithinRange(member, kTargetRange))
        SetCurrentTarget(member, kCurrentTargetMobile);
}

void Targeting::RefreshModelUnlessLegacy()
{
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    if (!ui.GetCombatOptions().legacyTargeting)
        ui.RefreshCurrentTargetModel();
}

void Targeting::SetCurrentTarget(uint64_t id, uint8_t kind)
{
    if (id == m_currentTarget)
        return;
    if (kind == kCurrentTargetMobile && !GetService<ITargetingWindows>().GetCombatOptions().legacyTargeting)
        ShowCurrentTargetIndicator(id);
    else
        HideCurrentTargetIndicator();
    m_currentTarget = id;
    m_currentKind = kind;
    RefreshModelUnlessLegacy();
}

void Targeting::ClearCurrentTarget()
{
    if (m_currentTarget == 0)
        return;
    HideCurrentTargetIndicator();
    m_currentTarget = 0;
    m_currentKind = kCurrentTargetNone;
    RefreshModelUnlessLegacy();
}

void Targeting::ValidateCurrentTarget()
{
    TargetingObject object;
    if (m_currentTarget != 0 && GetService<ITargetingWorld>().FindObject(m_currentTarget, object) &&
        !IsWithinRange(m_currentTarget, kTargetRange))
        ClearCurrentTarget();
}

// ---- The target cursor -------------------------------------------------------------------------

void Targeting::BeginServerTarget(uint8_t type, uint8_t flags, uint32_t cursorId)
{
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    if (ui.GetCursorMode() == kCursorModeClient)
        CancelTargetCursor();
    m_requestedType = type;
    if (ui.GetCombatOptions().targetQueueing && m_queuedTarget != 0)
    {
        m_cursorId = cursorId;
        m_cursorFlags = flags;
        const uint64_t queued = m_queuedTarget;
        RespondToTargetWithObject(queued);
        m_queuedTarget = 0;
        return;
    }
    ShowTargetCursor();
    m_cursorId = cursorId;
    m_cursorFlags = flags;
    scripts.DispatchEvent(kEventCursorModeServer);
}

void Targeting::BeginClientTargetRequest()
{
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    if (ui.GetCursorMode() == kCursorModeServer)
        CancelTargetCursor();
    ShowTargetCursor();
    scripts.DispatchEvent(kEventCursorModeClient);
}

void Targeting::CancelTargetCursor()
{
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    const int32_t mode = ui.GetCursorMode();
    if (mode == kCursorModeServer)
    {
        messages.SendTargetAnswer(kAnswerObject, m_cursorId, 0, 0, kCancelPosition, kCancelPosition, 0, 0);
    }
    else if (mode == kCursorModeClient)
    {
        scripts.SetScriptNumber(kVarRequestObjectId, 0);
        scripts.DispatchEvent(kEventTargetSendIdClient);
    }
    EndTargetCursor();
    m_cursorFlags = 0;
    ui.ClearMultiPreview();
}

void Targeting::ShowTargetCursor()
{
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    if (ui.GetCursorKind() != kTargetCursorKind)
        ui.SetCursorKind(kTargetCursorKind);
    scripts.SetScriptBool(kVarCursorTarget, true);
    m_cursorShowing = true;
}

void Targeting::EndTargetCursor()
{
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    if (ui.GetCursorKind() != 0)
        ui.SetCursorKind(0);
    scripts.SetScriptBool(kVarCursorTarget, false);
    scripts.SetScriptNumber(kVarUseVirtue, 0);
    scripts.SetScriptNumber(kVarUseTarget, 0);
    m_cursorShowing = false;
    scripts.DispatchEvent(kEventCursorModeNone);
}

void Targeting::QueueTarget(uint64_t id)
{
    m_queuedTarget = id;
    GetService<ITargetingScripts>().AddChatTextFromTid(kTextTargetQueued, kTargetQueueChannel);
}

void Targeting::RespondToTargetWithObject(uint64_t id)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    TargetingObject object;
    const bool exists = world.FindObject(id, object);
    const uint8_t type = exists && object.dynamic ? kAnswerObject : kAnswerLocation;
    if (exists && object.dynamic && object.mobile && id != world.GetPlayerId() &&
        ui.GetCombatOptions().queryBeforeCriminalAction &&
        world.IsCriminalAction(world.GetPlayerId(), id, m_cursorFlags))
    {
        ShowCriminalNotification(id, kCriminalTargetAnswer);
        return;
    }
    SaveLastCursorTarget(type, id, object.graphic, object.x, object.y, object.z);
    messages.SendTargetAnswer(type, m_cursorId, m_cursorFlags, TargetSerial(id),
                              static_cast<uint16_t>(object.x), static_cast<uint16_t>(object.y),
                              static_cast<int16_t>(object.z), object.graphic);
    ui.ClearMultiPreview();
    EndTargetCursor();
    m_cursorFlags = 0;
}

void Targeting::RespondToServerTargetFromPick()
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    TargetingPick pick;
    world.GetPick(pick);
    uint8_t type = kAnswerLocation;
    uint64_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t graphic = 0;
    bool mobile = false;
    if (!pick.objects.empty())
    {
        const TargetingObject& front = pick.objects.front();
        x = front.x;
        y = front.y;
        z = front.z + (front.surface ? front.height : 0);
        graphic = front.graphic;
        if (front.dynamic)
        {
            type = kAnswerObject;
            id = front.id;
            mobile = front.mobile;
        }
    }
    else if (!pick.terrain.empty())
    {
        x = pick.terrain.front().x;
        y = pick.terrain.front().y;
        z = world.GetTerrainZ(x, y);
    }
    const uint64_t playerId = world.GetPlayerId();
    bool raiseVirtue = false;
    if (id != 0 && playerId != 0 &&
        static_cast<uint64_t>(scripts.GetScriptNumber(kVarUseVirtue)) == TargetSerial(playerId))
    {
        scripts.SetScriptNumber(kVarUseTarget, TargetSerial(id));
        raiseVirtue = true;
    }
    else
    {
        scripts.SetScriptNumber(kVarUseVirtue, 0);
    }
    if (type == kAnswerLocation)
    {
        SaveLastCursorTarget(kAnswerLocation, 0, graphic, x, y, z);
        messages.SendTargetAnswer(kAnswerLocation, m_cursorId, m_cursorFlags, 0, static_cast<uint16_t>(x),
                                  static_cast<uint16_t>(y), static_cast<int16_t>(z), graphic);
    }
    else
    {
        if (id != playerId && mobile && ui.GetCombatOptions().queryBeforeCriminalAction &&
            world.IsCriminalAction(playerId, id, m_cursorFlags))
        {
            ShowCriminalNotification(id, kCriminalTargetAnswer);
            return;
        }
        SaveLastCursorTarget(kAnswerObject, id, graphic, x, y, z);
        messages.SendTargetAnswer(kAnswerObject, m_cursorId, m_cursorFlags, TargetSerial(id),
                                  static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<int16_t>(z),
                                  graphic);
        if (raiseVirtue)
            scripts.DispatchEvent(kEventVirtueUseRequest);
    }
    EndTargetCursor();
    m_cursorFlags = 0;
}

// ---- Clicks ------------------------------------------------------------------------------------

bool Targeting::ProcessWorldClick(int32_t x, int32_t y)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    const int32_t mode = ui.GetCursorMode();
    if (mode == kCursorModeServer)
    {
        RespondToServerTargetFromPick();
        ui.ClearMultiPreview();
        return true;
    }
    TargetingPick pick;
    world.GetPick(pick);
    const auto dynamic = std::find_if(pick.objects.begin(), pick.objects.end(),
                                      [](const TargetingObject& object) { return object.dynamic; });
    if (mode == kCursorModeClient)
    {
        scripts.SetScriptNumber(kVarRequestObjectId,
                                dynamic != pick.objects.end() ? TargetSerial(dynamic->id) : 0);
        scripts.DispatchEvent(kEventTargetSendIdClient);
        EndTargetCursor();
        return true;
    }
    if (pick.objects.empty())
        return false;
    return ClickObject(x, y, dynamic != pick.objects.end() ? &*dynamic : &pick.objects.front());
}

bool Targeting::ClickObject(int32_t x, int32_t y, const TargetingObject* entry)
{
    if (entry == nullptr)
        return false;
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    if (entry->dynamic && entry->mobile)
    {
        if (!m_pickIgnore && !m_pickConferenceIgnore)
        {
            SetCurrentTarget(entry->id, kCurrentTargetMobile);
            const CombatOptions options = ui.GetCombatOptions();
            if (options.alwaysAttack && !options.legacyTargeting)
                AttackCurrentTargetIfWarMode();
            return true;
        }
        if (entry->id != world.GetPlayerId())
        {
            std::u16string name;
            ui.FindCachedName(entry->id, name);
            ui.AddToIgnoreList(entry->id, name, !m_pickIgnore);
            (m_pickIgnore ? m_pickIgnore : m_pickConferenceIgnore) = false;
            ui.PublishChatLists();
        }
        EndTargetCursor();
        scripts.DispatchEvent(kEventProfanityListUpdated);
    }
    else if (entry->dynamic)
    {
        SetCurrentTarget(entry->id, entry->corpse ? kCurrentTargetCorpse : kCurrentTargetItem);
    }
    else
    {
        scripts.SetScriptNumber("WindowData.StaticTextWindow.ObjectType", entry->graphic);
        scripts.SetScriptNumber("WindowData.StaticTextWindow.XPos", x);
        scripts.SetScriptNumber("WindowData.StaticTextWindow.YPos", y);
        scripts.DispatchEvent(kEventStaticTextCreate);
    }
    return true;
}

bool Targeting::UseObjectUnderCursor()
{
    TargetingPick pick;
    GetService<ITargetingWorld>().GetPick(pick);
    const auto dynamic = std::find_if(pick.objects.begin(), pick.objects.end(),
                                      [](const TargetingObject& object) { return object.dynamic; });
    if (dynamic == pick.objects.end())
        return false;
    QMUserActionRegistry* registry = GetUserActionRegistry();
    const UserActionFactoryPtr factory = registry != nullptr ? registry->GetFactory(kTypeUseItem) : nullptr;
    if (UserActionPtr action = factory != nullptr ? factory->Create() : nullptr)
    {
        action->SetId(TargetSerial(dynamic->id));
        registry->SetActiveAction(std::move(action));
    }
    return true;
}

void Targeting::StartIgnoreListAdd(int32_t list)
{
    if (list == 0)
        m_pickIgnore = true;
    else if (list == 1)
        m_pickConferenceIgnore = true;
    ShowTargetCursor();
}

// ---- Criminal notification and attack ----------------------------------------------------------

void Targeting::ShowCriminalNotification(uint64_t id, int32_t kind)
{
    m_pendingCriminalId = id;
    m_pendingCriminalKind = kind;
    GetService<ITargetingScripts>().DispatchEvent(kEventOpenCriminalNotification);
    EndTargetCursor();
}

bool Targeting::IsProtectedFromAttack(uint64_t id)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    const CombatOptions options = ui.GetCombatOptions();
    return (options.noWarOnPets && world.IsPet(id)) ||
           (options.noWarOnFriendly && !IsEnemyNotorietyValue(world.GetNotoriety(id))) ||
           (options.noWarOnParty && world.IsPartyMember(id));
}

void Targeting::AcceptCriminalNotification()
{
    const uint64_t id = m_pendingCriminalId;
    if (IsProtectedFromAttack(id))
        return;
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    if (m_pendingCriminalKind == kCriminalAttack)
    {
        SetAttackHighlight(id);
        messages.SendAttackRequest(TargetSerial(id));
    }
    else if (m_pendingCriminalKind == kCriminalTargetAnswer)
    {
        TargetingObject object;
        if (!world.FindObject(id, object))
            return;
        messages.SendTargetAnswer(kAnswerObject, m_cursorId, m_cursorFlags, TargetSerial(id),
                                  static_cast<uint16_t>(object.x), static_cast<uint16_t>(object.y),
                                  static_cast<int16_t>(object.z), object.graphic);
        SetCurrentTarget(id, kCurrentTargetMobile);
        m_cursorFlags = 0;
    }
}

void Targeting::AttackCurrentTargetIfWarMode()
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    int32_t warMode = 0;
    if (!world.GetPlayerWarMode(warMode) || warMode != 1)
        return;
    const uint64_t target = m_currentTarget;
    TargetingObject object;
    if (target == 0 || !world.FindObject(target, object) || target == world.GetPlayerId() ||
        !object.dynamic || !object.mobile || IsProtectedFromAttack(target))
        return;
    if (ui.GetCombatOptions().queryBeforeCriminalAction &&
        world.IsCriminalAction(world.GetPlayerId(), target, kCriminalAttack))
        ShowCriminalNotification(target, kCriminalAttack);
    else
        AttackTarget(target);
}

void Targeting::AttackTarget(uint64_t id)
{
    SetAttackHighlight(id);
    GetService<ITargetingMessages>().SendAttackRequest(TargetSerial(id));
}

// ---- Highlights --------------------------------------------------------------------------------

void Targeting::SetHighlight(int32_t slot, uint64_t id)
{
    if (m_highlights[slot] == id)
        return;
    ClearHighlight(slot, m_highlights[slot]);
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    ITargetingOverlays& overlays = GetService<ITargetingOverlays>();
    TargetingObject object;
    if (!world.FindObject(id, object) || !object.mobileAnimation)
        return;
    const float* tint = nullptr;
    if (slot == 0)
    {
        const uint8_t notoriety = object.notoriety;
        tint = kNotorietyTint[notoriety < std::size(kNotorietyTint) ? notoriety : 0];
    }
    if (!overlays.AttachOverlay(OverlayOfSlot(slot), id, tint))
        return;
    m_highlights[slot] = id;
    ui.RegisterMobileStatus(id);
    if (object.hasMobileStatus)
        UpdateHighlightHealth(object.maxHits, id, object.hits, object.healthVisualState);
}

void Targeting::ClearHighlight(int32_t slot, uint64_t id)
{
    const uint64_t highlighted = m_highlights[slot];
    if (highlighted == 0)
        return;
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    ITargetingOverlays& overlays = GetService<ITargetingOverlays>();
    if (!overlays.IsOverlayAttached(OverlayOfSlot(slot)))
    {
        ui.UnregisterMobileStatus(highlighted);
        m_highlights[slot] = 0;
        return;
    }
    if (highlighted != id)
        return;
    overlays.DetachOverlay(OverlayOfSlot(slot), slot == 0);
    ui.UnregisterMobileStatus(highlighted);
    m_highlights[slot] = 0;
}

void Targeting::SetAttackHighlight(uint64_t id)
{
    SetHighlight(0, id);
}

void Targeting::ClearAttackHighlight(uint64_t id)
{
    ClearHighlight(0, id);
}

void Targeting::SetTargetHighlight(uint64_t id)
{
    SetHighlight(1, id);
}

void Targeting::ClearTargetHighlight(uint64_t id)
{
    ClearHighlight(1, id);
}

void Targeting::UpdateHighlightHealth(uint32_t maxHits, uint64_t id, uint32_t hits, int32_t visualState)
{
    if (id == 0)
        return;
    const float fraction = maxHits == 0 ? 0.0f : static_cast<float>(hits) / static_cast<float>(maxHits);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        if (m_highlights[slot] == id)
            GetService<ITargetingOverlays>().SetOverlayValue(OverlayOfSlot(slot), fraction, visualState);
    }
}

void Targeting::ShowCurrentTargetIndicator(uint64_t id)
{
    GetService<ITargetingOverlays>().ShowIndicator(id);
    m_indicatorShown = true;
}

void Targeting::HideCurrentTargetIndicator()
{
    if (!m_indicatorShown)
        return;
    GetService<ITargetingOverlays>().HideIndicator();
    m_indicatorShown = false;
}

// ---- The last cursor target --------------------------------------------------------------------

void Targeting::SaveLastCursorTarget(int32_t type, uint64_t id, uint16_t graphic, int32_t x, int32_t y,
                                     int32_t z)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    const uint64_t playerId = world.GetPlayerId();
    if (playerId != 0 && id == playerId)
        return;
    m_lastCursorTarget = LastCursorTarget{type, id, graphic, x, y, z};
    scripts.SetScriptNumber(kVarCursorLastTarget, TargetSerial(id));
    ClearTargetHighlight(id);
    if (type == kAnswerObject)
        SetTargetHighlight(id);
}

void Targeting::SetLastCursorPosition(int32_t x, int32_t y, int32_t z)
{
    m_lastCursorTarget.x = x;
    m_lastCursorTarget.y = y;
    m_lastCursorTarget.z = z;
}

// ---- Life cycle --------------------------------------------------------------------------------

void Targeting::Initialize()
{
    HideCurrentTargetIndicator();
    GetService<ITargetingOverlays>().CreateOverlays();
}

void Targeting::Reset()
{
    m_list.clear();
    m_index.Clear();
    m_lastCycledId = 0;
    m_lastCycledFilter = 0;
    m_currentTarget = 0;
    m_currentKind = kCurrentTargetNone;
    m_cursorId = 0;
    m_cursorFlags = 0;
    m_requestedType = 0;
    m_queuedTarget = 0;
    m_pendingCriminalKind = 0;
    m_pendingCriminalId = 0;
    m_pickIgnore = false;
    m_pickConferenceIgnore = false;
    m_cursorShowing = false;
    m_lastCursorTarget = LastCursorTarget{};
    m_highlights[0] = 0;
    m_highlights[1] = 0;
    m_indicatorShown = false;
}

void Targeting::Shutdown()
{
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    ITargetingOverlays& overlays = GetService<ITargetingOverlays>();
    HideCurrentTargetIndicator();
    overlays.DropOverlay(HighlightOverlay::kAttack);
    overlays.DropOverlay(HighlightOverlay::kTarget);
    m_highlights[0] = 0;
    m_highlights[1] = 0;
    overlays.ReleaseOverlays();
    scripts.RemoveScriptVariable("WindowData.Cursor.target");
    scripts.RemoveScriptVariable(kVarCursorLastTarget);
    m_cursorShowing = false;
}
} // namespace qm_actions
