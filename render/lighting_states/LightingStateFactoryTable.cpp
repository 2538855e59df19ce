// The factory table, generated at compile time from the index rule: each entry of a lighting
// situation with a class holds that class's Create.
#include "render/lighting_states/LightingStateFactoryTable.h"

#include "render/lighting_states/CachedLightingShaderStateTemplate.h"

#include <utility>

namespace
{
template <int Rim> struct RimPolicy
{
    using Type = NullUpdater<0>;
};
template <> struct RimPolicy<1>
{
    using Type = RimlightUpdater;
};

template <int Sky> struct SkyPolicy
{
    using Type = NullUpdater<1>;
};
template <> struct SkyPolicy<1>
{
    using Type = SkylightVSUpdater;
};
template <> struct SkyPolicy<2>
{
    using Type = SkylightPSUpdater;
};

template <int Slot, int Kind> struct SlotPolicy
{
    using Type = NullUpdater<2 + Slot>;
};
template <int Slot> struct SlotPolicy<Slot, 1>
{
    using Type = DirectionalLightUpdater<Slot>;
};
template <int Slot> struct SlotPolicy<Slot, 2>
{
    using Type = PointFastFalloffUpdater<Slot>;
};
template <int Slot> struct SlotPolicy<Slot, 3>
{
    using Type = PointSlowFalloffUpdater<Slot>;
};
template <> struct SlotPolicy<0, 4>
{
    using Type = DirectionalShadowmapUpdater<0>;
};

template <size_t Index> constexpr LightingShaderStateFactory FactoryAt()
{
    constexpr int rim = static_cast<int>(Index / 375);
    constexpr int sky = static_cast<int>(Index / 125 % 3);
    constexpr int l0 = static_cast<int>(Index / 25 % 5);
    constexpr int l1 = static_cast<int>(Index / 5 % 5);
    constexpr int l2 = static_cast<int>(Index % 5);
    if constexpr (IsLightingStateTriple(l0, l1, l2))
    {
        return &CachedLightingShaderStateTemplate<
            typename RimPolicy<rim>::Type, typename SkyPolicy<sky>::Type, typename SlotPolicy<0, l0>::Type,
            typename SlotPolicy<1, l1>::Type, typename SlotPolicy<2, l2>::Type>::Create;
    }
    else
    {
        return &CreateNullLightingState;
    }
}

template <size_t... Index>
constexpr std::array<LightingShaderStateFactory, sizeof...(Index)>
MakeFactoryTable(std::index_sequence<Index...>)
{
    return {FactoryAt<Index>()...};
}
} // namespace

CachedLightingShaderState* CreateNullLightingState(CachedShaderState*, NiGeometry*, LightingShaderBindings&,
                                                   NiDX9RenderState*)
{
    return nullptr;
}

const std::array<LightingShaderStateFactory, kLightingShaderStateCount> LightingStateFactoryTable =
    MakeFactoryTable(std::make_index_sequence<kLightingShaderStateCount>{});
