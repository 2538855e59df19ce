// One cached lighting state class per lighting situation: the rim, sky and three light-slot
// policies and the light-map policy as bases, bound once in Create and written every frame in
// Update, with the empty positions left out at compile time.
#pragma once

#include "render/lighting_states/CachedLightingShaderState.h"
#include "render/lighting_states/LightingStatePolicies.h"

class NiDX9RenderState;

template <class A, class B, class L0, class L1, class L2>
class CachedLightingShaderStateTemplate final : public CachedLightingShaderState,
                                                public A,
                                                public B,
                                                public L0,
                                                public L1,
                                                public L2,
                                                public MiscLightingStateUpdater
{
public:
    CachedLightingShaderStateTemplate() = default;

    // The table's factory: a new state bound to the generic state's register copies. The render
    // state is not read.
    static CachedLightingShaderState* Create(CachedShaderState* genericState, NiGeometry* geometry,
                                             LightingShaderBindings& bindings, NiDX9RenderState*)
    {
        auto* state = new CachedLightingShaderStateTemplate;
        if constexpr (!A::kEmpty)
            state->A::Bind(genericState, geometry, bindings);
        if constexpr (!B::kEmpty)
            state->B::Bind(genericState, geometry, bindings);
        if constexpr (!L0::kEmpty)
            state->L0::Bind(genericState, geometry, bindings);
        if constexpr (!L1::kEmpty)
            state->L1::Bind(genericState, geometry, bindings);
        if constexpr (!L2::kEmpty)
            state->L2::Bind(genericState, geometry, bindings);
        state->MiscLightingStateUpdater::Bind(genericState, geometry, bindings);
        return state;
    }

    // Every policy writes, in base order; the verdict is the light-map policy's.
    bool Update(NiDX9Renderer*, NiGeometry*) override
    {
        if constexpr (!A::kEmpty)
            A::Write();
        if constexpr (!B::kEmpty)
            B::Write();
        if constexpr (!L0::kEmpty)
            L0::Write();
        if constexpr (!L1::kEmpty)
            L1::Write();
        if constexpr (!L2::kEmpty)
            L2::Write();
        return MiscLightingStateUpdater::Write();
    }
};
