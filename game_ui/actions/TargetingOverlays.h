// The scene nodes targeting puts on mobiles: the two health-bar overlays and the current-target
// indicator effect. The game's answer, GameTargetingOverlays, keeps the overlay nodes and the
// indicator and attaches them to the mobiles' graphics. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

namespace qm_actions
{
// The two health-bar overlays: the attacked mobile's and the last cursor target's.
enum class HighlightOverlay : int32_t
{
    kAttack = 0,
    kTarget = 1,
};

class ITargetingOverlays
{
public:
    virtual ~ITargetingOverlays() = default;

    virtual void CreateOverlays() = 0;
    virtual void ReleaseOverlays() = 0;
    // Attaches the overlay to the object's mobile graphics, tinted when rgba is given; false when
    // the object has no mobile graphics.
    virtual bool AttachOverlay(HighlightOverlay overlay, uint64_t id, const float* rgba) = 0;
    virtual bool IsOverlayAttached(HighlightOverlay overlay) = 0;
    // Detaches the overlay and, for a tinted one, gives the mobile its plain colour again.
    virtual void DetachOverlay(HighlightOverlay overlay, bool untint) = 0;
    // Forgets the overlay's mobile without touching it (at shutdown).
    virtual void DropOverlay(HighlightOverlay overlay) = 0;
    virtual void SetOverlayValue(HighlightOverlay overlay, float fraction, int32_t visualState) = 0;
    // The current-target indicator: a new effect for the object (the previous one released).
    virtual void ShowIndicator(uint64_t id) = 0;
    virtual void HideIndicator() = 0;
};
} // namespace qm_actions

template <> qm_actions::ITargetingOverlays& DefaultService<qm_actions::ITargetingOverlays>();
