// The radar texture's view record.
#include "game_ui/gumps/StandInRadarTexture.h"

#include "game_ui/minimodels/MiniModelTable.h"

#include <memory>

namespace qm_gumps
{
namespace
{
std::unique_ptr<StandInRadarTexture> g_radarTexture;
} // namespace

StandInRadarTexture::StandInRadarTexture()
{
    qm_minimodels::SetRadarTextureView(&m_view);
}

StandInRadarTexture::~StandInRadarTexture()
{
    if (qm_minimodels::GetRadarTextureView() == &m_view)
        qm_minimodels::SetRadarTextureView(nullptr);
}

void StandInRadarTexture::SetCentre(int32_t x, int32_t y)
{
    m_view.centreX = x;
    m_view.centreY = y;
    Publish();
}

void StandInRadarTexture::SetViewSize(uint32_t width, uint32_t height)
{
    m_view.viewWidth = width;
    m_view.viewHeight = height;
    Publish();
}

void StandInRadarTexture::SetCoveredArea(int32_t firstRow, int32_t firstColumn)
{
    m_view.firstRow = firstRow;
    m_view.firstColumn = firstColumn;
    Publish();
}

void StandInRadarTexture::SetScale(float scale)
{
    m_view.scale = scale;
    Publish();
}

void StandInRadarTexture::SetRotation(float rotation)
{
    m_view.rotation = rotation;
    Publish();
}

void StandInRadarTexture::Publish()
{
    if (qm_minimodels::MiniModelTable* table = qm_minimodels::FindMiniModelTable())
        qm_minimodels::UpdateMiniModel(table, qm_minimodels::kModelRadar, 0);
}

StandInRadarTexture* CreateStandInRadarTexture()
{
    if (!g_radarTexture)
        g_radarTexture = std::make_unique<StandInRadarTexture>();
    return g_radarTexture.get();
}

StandInRadarTexture* FindStandInRadarTexture()
{
    return g_radarTexture.get();
}

void DestroyStandInRadarTexture()
{
    g_radarTexture.reset();
}
} // namespace qm_gumps
