// CMM_Chat: an object's chat text (WindowData.Chat[id].Text) from its chat-text component.
// CMM_Radar: which part of the radar texture the radar window shows (WindowData.Radar), read from
// the radar texture's view while it exists.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

namespace qm_minimodels
{
class CMM_Chat final : public CMiniModelType
{
public:
    // Nothing is written, and false answered, for a missing object or one without chat text.
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50007; }
    const char* GetName() const override { return "Chat"; }
    uint32_t GetTypeId() const override { return kModelChat; }
    bool IsInstanced() const override { return true; }
};

// What the Radar model reads of the radar texture.
struct RadarTextureView
{
    // The view's centre in radar pixels at the current level of detail.
    int32_t centreX = 0;
    int32_t centreY = 0;
    uint32_t viewWidth = 200;
    uint32_t viewHeight = 200;
    // The texture's first row and column, set on each rebuild.
    int32_t firstRow = 0;
    int32_t firstColumn = 0;
    float scale = 1.0f;
    float rotation = 45.0f;
};

// The radar texture's view while the radar texture exists (installed by its owner); null
// otherwise. Not owned.
void SetRadarTextureView(const RadarTextureView* view);
const RadarTextureView* GetRadarTextureView();

class CMM_Radar final : public CMiniModelType
{
public:
    // Ignores the id; nothing is written, and false answered, before the radar texture exists.
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50009; }
    const char* GetName() const override { return "Radar"; }
    uint32_t GetTypeId() const override { return kModelRadar; }
};
} // namespace qm_minimodels
