// Recording fakes of targeting's neighbours, one per slot, each installed for its own lifetime:
// the world (objects placed on a grid around the player, party and pet lists, a pick), the
// messages sent as records, the events and script variables, the cursor and windows, the overlays
// and the indicator, and the music. A test fakes the parts it uses; FakeTargetingWorld is all of
// them at once for targeting and the combat actions, and there dispatching the cursor-mode events
// sets the cursor mode as the interface does.
#pragma once

#include "game_ui/actions/CombatMusic.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/TargetingMessages.h"
#include "game_ui/actions/TargetingOverlays.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/TargetingWindows.h"
#include "game_ui/actions/TargetingWorld.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace targetingtest
{
using qm_actions::CombatOptions;
using qm_actions::HighlightOverlay;
using qm_actions::TargetingObject;
using qm_actions::TargetingPick;

struct SentAnswer
{
    uint8_t type = 0;
    uint32_t cursorId = 0;
    uint8_t flags = 0;
    uint32_t id = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int16_t z = 0;
    uint16_t graphic = 0;
    bool operator==(const SentAnswer&) const = default;
};

// The world around the player, who stands at kPlayerX, kPlayerY.
class FakeTargetingObjects : public qm_actions::ITargetingWorld
{
public:
    static constexpr uint64_t kPlayer = 0x1000;
    static constexpr int32_t kPlayerX = 1000;
    static constexpr int32_t kPlayerY = 2000;

    FakeTargetingObjects() : m_slot(this)
    {
        TargetingObject player = Mobile(kPlayer, 0, 0);
        player.statusKind = 2;
        objects[kPlayer] = player;
        playerId = kPlayer;
    }

    // A visible dynamic mobile dx, dy cells from the player, with mobile status.
    static TargetingObject Mobile(uint64_t id, int32_t dx, int32_t dy)
    {
        TargetingObject object;
        object.id = id;
        object.x = kPlayerX + dx;
        object.y = kPlayerY + dy;
        object.z = 7;
        object.graphic = 0x190;
        object.dynamic = true;
        object.mobile = true;
        object.hasGraphics = true;
        object.graphicsVisible = true;
        object.mobileAnimation = true;
        object.hasStatus = true;
        object.statusKind = 1;
        object.hasMobileStatus = true;
        object.hits = 25;
        object.maxHits = 100;
        return object;
    }
    static TargetingObject Item(uint64_t id, int32_t dx, int32_t dy)
    {
        TargetingObject object;
        object.id = id;
        object.x = kPlayerX + dx;
        object.y = kPlayerY + dy;
        object.graphic = 0x0EED;
        object.dynamic = true;
        return object;
    }
    // Adds a mobile of that notoriety.
    void AddMobile(uint64_t id, int32_t dx, int32_t dy, uint8_t noto)
    {
        objects[id] = Mobile(id, dx, dy);
        notoriety[id] = noto;
    }

    bool FindObject(uint64_t id, TargetingObject& object) override
    {
        const auto found = objects.find(id);
        if (found == objects.end())
            return false;
        object = found->second;
        object.notoriety = GetNotoriety(id);
        return true;
    }
    bool FindObjectCell(uint64_t id, int32_t& x, int32_t& y) override
    {
        const auto found = objects.find(id);
        if (found == objects.end())
            return false;
        x = found->second.x;
        y = found->second.y;
        return true;
    }
    uint64_t GetPlayerId() override { return objects.count(playerId) != 0 ? playerId : 0; }
    bool FindPlayerCell(uint64_t& id, int32_t& x, int32_t& y) override
    {
        id = GetPlayerId();
        return id != 0 && FindObjectCell(id, x, y);
    }
    bool FindHeldObject(uint64_t id, qm_actions::TargetingObjectHold&, TargetingObject& object,
                        qm_actions::TargetingPlayerCell& player) override
    {
        player.found = FindPlayerCell(player.id, player.x, player.y);
        return FindObject(id, object);
    }
    bool GetPlayerWarMode(int32_t& state) override
    {
        state = warMode;
        return hasWarMode && GetPlayerId() != 0;
    }
    void SetPlayerWarMode(int32_t state) override { warMode = state; }
    uint8_t GetNotoriety(uint64_t id) override
    {
        const auto found = notoriety.find(id);
        return found != notoriety.end() ? found->second : 0;
    }
    bool IsCriminalAction(uint64_t, uint64_t targetId, uint8_t kind) override
    {
        return criminal.count({targetId, kind}) != 0;
    }
    std::vector<uint64_t> CollectMobiles() override
    {
        std::vector<uint64_t> ids;
        for (const auto& [id, object] : objects)
        {
            if (object.dynamic && object.mobile)
                ids.push_back(id);
        }
        return ids;
    }
    std::vector<uint64_t> CollectDynamicObjects() override
    {
        std::vector<uint64_t> ids;
        for (const auto& [id, object] : objects)
        {
            if (object.dynamic)
                ids.push_back(id);
        }
        return ids;
    }
    std::vector<uint64_t> GetPartyMembers() override { return party; }
    bool IsPartyMember(uint64_t id) override
    {
        return std::find(party.begin(), party.end(), id) != party.end();
    }
    bool IsPet(uint64_t id) override { return std::find(pets.begin(), pets.end(), id) != pets.end(); }
    int32_t GetTerrainZ(int32_t x, int32_t y) override { return (x + y) % 50 - 20; }
    void GetPick(TargetingPick& out) override { out = pick; }
    uint32_t GetHandItemType(uint64_t mobileId) override
    {
        const auto found = handItems.find(mobileId);
        return found != handItems.end() ? found->second : 0;
    }
    bool GetMobileRace(uint64_t mobileId, int32_t& race) override
    {
        const auto found = races.find(mobileId);
        if (found == races.end())
            return false;
        race = found->second;
        return true;
    }

    std::map<uint64_t, TargetingObject> objects;
    std::map<uint64_t, uint8_t> notoriety;
    std::set<std::pair<uint64_t, uint8_t>> criminal;
    std::vector<uint64_t> party;
    std::vector<uint64_t> pets;
    TargetingPick pick;
    std::map<uint64_t, uint32_t> handItems;
    std::map<uint64_t, int32_t> races;
    uint64_t playerId = 0;
    bool hasWarMode = true;
    int32_t warMode = 0;

private:
    ScopedService<qm_actions::ITargetingWorld> m_slot;
};

class FakeTargetingMessages : public qm_actions::ITargetingMessages
{
public:
    FakeTargetingMessages() : m_slot(this) {}

    void SendTargetAnswer(uint8_t type, uint32_t cursorId, uint8_t flags, uint32_t id, uint16_t x, uint16_t y,
                          int16_t z, uint16_t graphic) override
    {
        answers.push_back({type, cursorId, flags, id, x, y, z, graphic});
    }
    void SendAttackRequest(uint32_t id) override { attacks.push_back(id); }
    void SendWarMode(uint8_t state) override { warModeRequests.push_back(state); }
    void SendTextCommand(uint8_t type, const std::string& text) override
    {
        textCommands.push_back(std::to_string(type) + ":" + text);
    }
    void SendCloseStatusRequest(uint32_t id) override { closeStatusRequests.push_back(id); }
    void SendWeaponAbility(uint32_t mobileId, uint32_t abilityId) override
    {
        abilityRequests.push_back({mobileId, abilityId});
    }

    std::vector<SentAnswer> answers;
    std::vector<uint32_t> attacks;
    std::vector<uint8_t> warModeRequests;
    std::vector<std::string> textCommands;
    std::vector<uint32_t> closeStatusRequests;
    std::vector<std::pair<uint32_t, uint32_t>> abilityRequests;

private:
    ScopedService<qm_actions::ITargetingMessages> m_slot;
};

class FakeTargetingScripts : public qm_actions::ITargetingScripts
{
public:
    FakeTargetingScripts() : m_slot(this) {}

    void DispatchEvent(uint32_t eventId) override { events.push_back(eventId); }
    void QueueEvent(uint32_t eventId) override { queued.push_back(eventId); }
    void SetScriptBool(const char* name, bool value) override { bools[name] = value; }
    void SetScriptNumber(const char* name, double value) override { numbers[name] = value; }
    int64_t GetScriptNumber(const char* name) override
    {
        const auto found = numbers.find(name);
        return found != numbers.end() ? static_cast<int64_t>(found->second) : 0;
    }
    void RemoveScriptVariable(const char* name) override
    {
        bools.erase(name);
        numbers.erase(name);
        removed.insert(name);
    }
    void AddChatTextFromTid(uint32_t textId, int32_t channel) override
    {
        chatTexts.push_back({textId, channel});
    }

    std::vector<uint32_t> events;
    std::vector<uint32_t> queued;
    std::map<std::string, bool> bools;
    std::map<std::string, double> numbers;
    std::set<std::string> removed;
    std::vector<std::pair<uint32_t, int32_t>> chatTexts;

private:
    ScopedService<qm_actions::ITargetingScripts> m_slot;
};

class FakeTargetingWindows : public qm_actions::ITargetingWindows
{
public:
    FakeTargetingWindows() : m_slot(this) {}

    int32_t GetCursorMode() override { return cursorMode; }
    int32_t GetCursorKind() override { return cursorKind; }
    void SetCursorKind(int32_t kind) override { cursorKind = kind; }
    void RefreshCurrentTargetModel() override { ++modelRefreshes; }
    void RegisterMobileStatus(uint64_t id) override { statusRegistrations.insert(id); }
    void UnregisterMobileStatus(uint64_t id) override
    {
        if (const auto found = statusRegistrations.find(id); found != statusRegistrations.end())
            statusRegistrations.erase(found);
    }
    void ClosePaperdollWindow(uint64_t id) override { closedPaperdolls.push_back(id); }
    void ClearMultiPreview() override { ++previewClears; }
    bool FindCachedName(uint64_t id, std::u16string& name) override
    {
        const auto found = names.find(id);
        if (found == names.end())
            return false;
        name = found->second;
        return true;
    }
    void AddToIgnoreList(uint64_t id, const std::u16string& name, bool conference) override
    {
        (conference ? conferenceIgnore : ignore)[id] = name;
    }
    void PublishChatLists() override { ++chatPublishes; }
    bool WindowExists(std::string_view name) override
    {
        ++windowAsks;
        return windows.find(name) != windows.end();
    }
    // Tests change `windows` directly, so each ask is a new version unless they hold it still; the
    // fake's own window changes count too.
    uint64_t GetWindowsVersion() override { return holdWindowsVersion ? windowsVersion : ++windowsVersion; }
    bool IsWindowShowing(std::string_view name) override
    {
        const auto found = windows.find(name);
        return found != windows.end() && found->second;
    }
    void DestroyWindow(std::string_view name) override
    {
        if (const auto found = windows.find(name); found != windows.end())
            windows.erase(found);
        ++windowsVersion;
        destroyed.emplace_back(name);
    }
    bool CreateAttachedNumberedWindow(uint64_t id, const std::string& templateName) override
    {
        if (!templateDefined)
            return false;
        const std::string name = templateName + "_" + std::to_string(static_cast<int32_t>(id));
        windows[name] = false;
        ++windowsVersion;
        attached.push_back(name);
        return true;
    }
    CombatOptions GetCombatOptions() override { return options; }

    CombatOptions options;
    int32_t cursorMode = qm_actions::kCursorModeNone;
    int32_t cursorKind = 0;
    bool templateDefined = true;
    int32_t modelRefreshes = 0;
    std::multiset<uint64_t> statusRegistrations;
    std::vector<uint64_t> closedPaperdolls;
    int32_t previewClears = 0;
    std::map<uint64_t, std::u16string> names;
    std::map<uint64_t, std::u16string> ignore;
    std::map<uint64_t, std::u16string> conferenceIgnore;
    int32_t chatPublishes = 0;
    std::map<std::string, bool, std::less<>> windows; // name -> showing
    bool holdWindowsVersion = false;
    uint64_t windowsVersion = 0;
    int windowAsks = 0;
    std::vector<std::string> destroyed;
    std::vector<std::string> attached;

private:
    ScopedService<qm_actions::ITargetingWindows> m_slot;
};

class FakeTargetingOverlays : public qm_actions::ITargetingOverlays
{
public:
    FakeTargetingOverlays() : m_slot(this) {}

    void CreateOverlays() override { ++overlayCreations; }
    void ReleaseOverlays() override { ++overlayReleases; }
    bool AttachOverlay(HighlightOverlay overlay, uint64_t id, const float* rgba) override
    {
        const size_t slot = static_cast<size_t>(overlay);
        overlayMobile[slot] = id;
        if (rgba != nullptr)
            tints[id] = {rgba[0], rgba[1], rgba[2], rgba[3]};
        return true;
    }
    bool IsOverlayAttached(HighlightOverlay overlay) override
    {
        return overlayMobile[static_cast<size_t>(overlay)] != 0;
    }
    void DetachOverlay(HighlightOverlay overlay, bool untint) override
    {
        const size_t slot = static_cast<size_t>(overlay);
        if (untint)
            tints[overlayMobile[slot]] = {1.0f, 1.0f, 1.0f, 1.0f};
        overlayMobile[slot] = 0;
    }
    void DropOverlay(HighlightOverlay overlay) override { overlayMobile[static_cast<size_t>(overlay)] = 0; }
    void SetOverlayValue(HighlightOverlay overlay, float fraction, int32_t visualState) override
    {
        overlayValues[static_cast<size_t>(overlay)] = {fraction, static_cast<float>(visualState)};
    }
    void ShowIndicator(uint64_t id) override { indicator = id; }
    void HideIndicator() override { indicator = 0; }

    int32_t overlayCreations = 0;
    int32_t overlayReleases = 0;
    std::array<uint64_t, 2> overlayMobile = {0, 0};
    std::map<uint64_t, std::array<float, 4>> tints;
    std::array<std::array<float, 2>, 2> overlayValues = {};
    uint64_t indicator = 0;

private:
    ScopedService<qm_actions::ITargetingOverlays> m_slot;
};

class FakeCombatMusic : public qm_actions::ICombatMusic
{
public:
    FakeCombatMusic() : m_slot(this) {}

    void StartWarMusic() override { music.push_back("war"); }
    void RestoreMusic() override { music.push_back("restore"); }

    std::vector<std::string> music;

private:
    ScopedService<qm_actions::ICombatMusic> m_slot;
};

// Every part at once.
class FakeTargetingWorld final : public FakeTargetingObjects,
                                 public FakeTargetingMessages,
                                 public FakeTargetingScripts,
                                 public FakeTargetingWindows,
                                 public FakeTargetingOverlays,
                                 public FakeCombatMusic
{
public:
    void DispatchEvent(uint32_t eventId) override
    {
        FakeTargetingScripts::DispatchEvent(eventId);
        if (eventId >= qm_actions::kEventCursorModeServer && eventId <= qm_actions::kEventCursorModeNone)
            cursorMode = static_cast<int32_t>(eventId - qm_actions::kEventCursorModeServer);
    }

    // Forgets what was recorded (the state of the world stays).
    void ClearRecords()
    {
        answers.clear();
        attacks.clear();
        events.clear();
        queued.clear();
        warModeRequests.clear();
        textCommands.clear();
    }
};
} // namespace targetingtest
