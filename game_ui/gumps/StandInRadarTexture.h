// The radar texture until the radar exists: only its view record (centre, view size, first row
// and column, scale, rotation), made and deleted by the interface's life cycle, which tells the
// Radar mini-model when it moves or rescales. Nothing is drawn (STANDINS.md).
#pragma once

#include "game_ui/minimodels/ChatRadarModels.h"

namespace qm_gumps
{
class StandInRadarTexture
{
public:
    StandInRadarTexture();
    ~StandInRadarTexture();
    StandInRadarTexture(const StandInRadarTexture&) = delete;
    StandInRadarTexture& operator=(const StandInRadarTexture&) = delete;

    const qm_minimodels::RadarTextureView& GetView() const { return m_view; }
    // Each change updates the Radar model at once.
    void SetCentre(int32_t x, int32_t y);
    void SetViewSize(uint32_t width, uint32_t height);
    void SetCoveredArea(int32_t firstRow, int32_t firstColumn);
    void SetScale(float scale);
    void SetRotation(float rotation);

private:
    void Publish();

    qm_minimodels::RadarTextureView m_view;
};

// Create-if-absent; the one instance or null.
StandInRadarTexture* CreateStandInRadarTexture();
StandInRadarTexture* FindStandInRadarTexture();
void DestroyStandInRadarTexture();
} // namespace qm_gumps
