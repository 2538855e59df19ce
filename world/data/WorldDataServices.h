// What the world manager and the chunk jobs call in the subsystems around them: the game
// connection, the user setting for house contents, events, the cursor, containers, the
// game interface, waypoints, multis, seasons, the terrain geometry builder and the world viewer's
// draw lists. Each operation answers as an absent subsystem would until an owner installs a
// derived set.
#pragma once

#include "core/static/ServiceSlot.h"
#include "net/core/QMNetMessage.h"
#include "world/objects/IQMObject.h"

#include <cstdint>
#include <vector>

class NiNode;
struct WorldChunk;

class WorldDataServices
{
public:
    virtual ~WorldDataServices() = default;

    // Game connection and settings: the message goes out on the game connection, nowhere
    // without one.
    virtual void SendGameMessage(const QMNetMessageSendPtr&) {}
    virtual bool GetDisplayAllHouseContents() { return false; }

    // Application shell: events, the multi builder, the cursor.
    virtual void DispatchEvent(uint32_t) {}
    virtual void DispatchFacetChange(int32_t) {}
    // The default waits for the multi-builder thread to run dry.
    virtual void WaitForMultiBuilderIdle();
    virtual void SetCursorOnFacet0(bool) {}
    // The centre and facet as last stored, for the crash report (whose fault path cannot take
    // the location's lock, so it keeps a copy of its own).
    virtual void LastLocationStored(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int32_t /*facet*/) {}

    // Containers, game interface, waypoints, multis. The default closes the container windows
    // the player walked away from, when the container manager exists.
    virtual void CloseDistantContainers();
    virtual void UpdatePlayerLocationMiniModel() {}
    virtual void QueueLoadedChunk(uint32_t) {}
    virtual void UpdateWaypointVisibility() {}
    // The default appends the tiles of the built multis near the cell.
    virtual void CollectMultiObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list);
    virtual void RegisterTerrainTypeFunction() {}

    // Seasons: the shown terrain type, variant and static graphic of a cell.
    virtual uint32_t SeasonalTerrainType(uint32_t type, int32_t, int32_t, int32_t) { return type; }
    virtual uint32_t SeasonalTerrainVariant(uint32_t, uint32_t variant, int32_t, int32_t, int32_t)
    {
        return variant;
    }
    virtual uint32_t SeasonalStaticGraphic(uint32_t graphic, int32_t, int32_t, int32_t) { return graphic; }

    // World viewer: the terrain geometry of a loaded chunk (the chunk is locked for reading),
    // and the draw-list chunk of a key.
    virtual void BuildTerrainGeometry(int32_t, int32_t, const WorldChunk&, NiNode*, NiNode*) {}
    virtual void ClearDrawListRemovalMark(uint32_t) {}
    virtual void RevalidateDrawList(uint32_t) {}
    virtual void DiscardStaticDrawList(uint32_t) {}
};
// The installed set is `GetService<WorldDataServices>()`; with none, the absent answers above.
