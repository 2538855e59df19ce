// The player's skill sheet and the tracking arrows: skill lists and updates (0x3A) into the
// player's skill component, tracking pointers (0xBA) into script variables and arrow windows,
// and the Lua function "TranslatePointer" that places an arrow on the screen.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <set>

class LuaScriptHost;
struct lua_State;

// Where an arrow to a tracked cell goes, from the normalised screen positions of the player and
// the target.
struct TrackingArrow
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t angle = 0;
};
struct TrackingScreen
{
    float left = 0.0f;
    float right = 1.0f;
    float top = 1.0f;
    float bottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
};
TrackingArrow PlaceTrackingArrow(float dx, float dy, const TrackingScreen& screen);

class SkillsMessageHandler
{
public:
    // Arrows beyond this many ids tracked at once are not shown; an id is free again once its
    // arrow is removed.
    static constexpr size_t kMaxTrackingPointers = 64;

    // Binds 0x3A and 0xBA, sets the unindexed tracking variables and registers
    // "TranslatePointer" on the host (when given).
    void RegisterHandlers(LuaScriptHost* interfaceHost);

    void HandleSkills(QMNetMessageReceivePtr message);
    void HandleTrackingPointer(QMNetMessageReceivePtr message);

    static int TranslatePointer(lua_State* state);

    // Forgets every tracked id; the play state's exit calls it as the player leaves the world.
    void ClearTrackedIds() { m_tracked.clear(); }
    size_t GetTrackedCount() const { return m_tracked.size(); }

private:
    LuaScriptHost* m_host = nullptr;
    std::set<uint32_t> m_tracked;
};
