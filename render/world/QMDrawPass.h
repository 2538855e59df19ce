// One layer's drawing pass: the layer's shared lock for its length, and the inputs every draw of
// the pass shares (the player, held for the pass, its cell and the last frame's length) taken
// once when it begins instead of once per draw. The world drawing draws each layer in a pass, on
// the main thread; a draw outside any pass asks for the inputs itself.
//
// Passes also hand out a steady stamp, shared by consecutive passes while the player's cell and
// the roof cut-off stay as they were: a draw whose preparation found it at rest under a stamp
// (nothing left to change while those inputs stand) may skip that preparation in later passes
// carrying the same stamp, as long as nothing of its own changed meanwhile.
#pragma once

#include "render/world/QMSceneGraph.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <memory>

class IQMObject;

namespace QMSceneGraph
{
class DrawPass
{
public:
    // Takes the layer's shared lock, then the inputs, and becomes the thread's current pass until
    // it ends.
    explicit DrawPass(int32_t layer);
    ~DrawPass();
    DrawPass(const DrawPass&) = delete;
    DrawPass& operator=(const DrawPass&) = delete;

    // The pass in progress on this thread; null outside one.
    static const DrawPass* GetCurrent() { return t_current; }

    int32_t GetLayer() const { return m_layer; }
    const IQMObject* GetPlayer() const { return m_player.get(); }
    const QMCellPosition& GetPlayerCell() const { return m_playerCell; }
    float GetFrameSeconds() const { return m_frameSeconds; }
    // Never 0 for a pass whose frame time is 0 or more; 0 (nothing is at rest) when it is
    // negative or not a number, since such a step moves even a resting fade. A pass of that kind
    // also ends the stamp before it, as the draws it prepared have moved.
    uint64_t GetSteadyStamp() const { return m_steadyStamp; }

private:
    // Read by every draw: no wrapper call, as it has no dynamic initialisation.
    static constinit thread_local const DrawPass* t_current;

    LayerLock m_lock;
    int32_t m_layer;
    std::shared_ptr<IQMObject> m_player;
    QMCellPosition m_playerCell;
    float m_frameSeconds = 0.0f;
    uint64_t m_steadyStamp = 0;
    const DrawPass* m_previous;
};
} // namespace QMSceneGraph
