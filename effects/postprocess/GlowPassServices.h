// The shader library's glow-pass switch and glow intensity, which the bloom effect sets while it
// draws its glow inputs. The values belong to the Corvel shader library above this level: the
// library installs its implementation in the slot while it exists; without one the calls change
// nothing and no shader draws glow forms.
#pragma once

#include "core/static/ServiceSlot.h"

class GlowPassServices
{
public:
    virtual ~GlowPassServices() = default;

    // While on, the shaders that know the glow form draw it instead of the geometry's colour.
    virtual void SetGlowPassEnabled(bool /*enabled*/) {}
    // The scale of the glow form.
    virtual void SetGlowIntensity(float /*intensity*/) {}
};
