// A layer's drawing pass, with the inputs its draws share and the steady stamp of consecutive passes.
#include "render/world/QMDrawPass.h"

#include "render/world/QMRoofCutoff.h"
#include "render/world/WorldViewerServices.h"
#include "world/objects/IQMObject.h"

#include <mutex>

namespace
{
// The inputs of the current steady stamp; a pass on another thread (a test's) may ask at once.
struct SteadyInputs
{
    std::mutex lock;
    uint64_t stamp = 0;
    bool known = false;
    QMCellPosition playerCell;
    int32_t roofCutoff = 0;
};

SteadyInputs& GetSteadyInputs()
{
    static SteadyInputs inputs;
    return inputs;
}

uint64_t TakeSteadyStamp(const QMCellPosition& playerCell, float frameSeconds)
{
    const int32_t roofCutoff = QMSceneGraph::GetRoofCutoff();
    SteadyInputs& inputs = GetSteadyInputs();
    const std::lock_guard<std::mutex> lock(inputs.lock);
    if (!(frameSeconds >= 0.0f))
    {
        ++inputs.stamp;
        inputs.known = false;
        return 0;
    }
    if (!inputs.known || !(inputs.playerCell == playerCell) || inputs.roofCutoff != roofCutoff)
    {
        ++inputs.stamp;
        inputs.known = true;
        inputs.playerCell = playerCell;
        inputs.roofCutoff = roofCutoff;
    }
    return inputs.stamp;
}
} // namespace

namespace QMSceneGraph
{
constinit thread_local const DrawPass* DrawPass::t_current = nullptr;

DrawPass::DrawPass(int32_t layer)
    : m_lock(layer, false), m_layer(layer), m_player(GetService<IWorldViewerWorld>().GetPlayer()),
      m_playerCell(m_player != nullptr ? m_player->GetPosition() : QMCellPosition{}),
      m_frameSeconds(GetService<IWorldViewerShell>().GetLastFrameSeconds()),
      m_steadyStamp(TakeSteadyStamp(m_playerCell, m_frameSeconds)), m_previous(t_current)
{
    t_current = this;
}

DrawPass::~DrawPass()
{
    t_current = m_previous;
}
} // namespace QMSceneGraph
