// CMM_Chat: an object's chat text (WindowData.Chat[id].Text) from its chat-text component.
// CMM_Radar: which part of the radar texture the radar window shows (WindowData.Radar), asked of
// the radar texture while it exists.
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

// Which part of the radar texture the radar window shows: the texel of the view's top-left
// corner (32-bit, wrapping), the display scale and the rotation in degrees.
struct RadarTextureCoordinates
{
    int32_t x = 0;
    int32_t y = 0;
    float scale = 1.0f;
    float rotation = 45.0f;
};

// The radar texture as the Radar model sees it. The texture installs itself in
// `ServiceSlot<IRadarTextureView>` for its lifetime; the model reads `GetInstalled()`, since no
// texture means no radar data rather than a default answer.
class IRadarTextureView
{
public:
    virtual ~IRadarTextureView() = default;
    virtual RadarTextureCoordinates GetTextureCoordinates() const = 0;
};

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
