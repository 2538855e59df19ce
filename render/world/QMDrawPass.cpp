#include "render/world/QMDrawPass.h"

#include "render/world/WorldViewerServices.h"
#include "world/objects/IQMObject.h"

namespace
{
thread_local const QMSceneGraph::DrawPass* t_currentDrawPass = nullptr;
} // namespace

namespace QMSceneGraph
{
DrawPass::DrawPass(int32_t layer)
    : m_lock(layer, false), m_layer(layer), m_player(GetService<IWorldViewerWorld>().GetPlayer()),
      m_playerCell(m_player != nullptr ? m_player->GetPosition() : QMCellPosition{}),
      m_frameSeconds(GetService<IWorldViewerShell>().GetLastFrameSeconds()), m_previous(t_currentDrawPass)
{
    t_currentDrawPass = this;
}

DrawPass::~DrawPass()
{
    t_currentDrawPass = m_previous;
}

const DrawPass* DrawPass::GetCurrent()
{
    return t_currentDrawPass;
}
} // namespace QMSceneGraph
