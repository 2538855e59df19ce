// One layer's drawing pass: the layer's shared lock for its length, and the inputs every draw of
// the pass shares (the player, held for the pass, its cell and the last frame's length) taken
// once when it begins instead of once per draw. The world drawing draws each layer in a pass, on
// the main thread; a draw outside any pass asks for the inputs itself.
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
    static const DrawPass* GetCurrent();

    int32_t GetLayer() const { return m_layer; }
    const IQMObject* GetPlayer() const { return m_player.get(); }
    const QMCellPosition& GetPlayerCell() const { return m_playerCell; }
    float GetFrameSeconds() const { return m_frameSeconds; }

private:
    LayerLock m_lock;
    int32_t m_layer;
    std::shared_ptr<IQMObject> m_player;
    QMCellPosition m_playerCell;
    float m_frameSeconds = 0.0f;
    const DrawPass* m_previous;
};
} // namespace QMSceneGraph
