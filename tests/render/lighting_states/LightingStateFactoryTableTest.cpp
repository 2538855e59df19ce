// The factory table against its rule: which entries make a state, which class each one makes, and
// the mirror of the rim half.
#include "render/lighting_states/LightingStateFactoryTable.h"
#include "render/lighting_states/CachedLightingShaderStateTemplate.h"

#include <gtest/gtest.h>

#include <set>

namespace lightingstatetest
{
namespace
{
template <class A, class B, class L0, class L1, class L2> LightingShaderStateFactory FactoryOf()
{
    return &CachedLightingShaderStateTemplate<A, B, L0, L1, L2>::Create;
}

TEST(LightingStateFactoryTableTest, EveryEntryFollowsTheRule)
{
    std::set<LightingShaderStateFactory> classes;
    int32_t nulls = 0;
    for (int32_t i = 0; i < kLightingShaderStateCount; ++i)
    {
        const int32_t l0 = i / 25 % 5;
        const int32_t l1 = i / 5 % 5;
        const int32_t l2 = i % 5;
        const bool expected = l0 >= l1 && l1 >= l2 && l1 != 4;
        const LightingShaderStateFactory entry = LightingStateFactoryTable[static_cast<size_t>(i)];
        ASSERT_NE(entry, nullptr) << i;
        if (entry == &CreateNullLightingState)
        {
            EXPECT_FALSE(expected) << i;
            ++nulls;
        }
        else
        {
            EXPECT_TRUE(expected) << i;
            EXPECT_TRUE(classes.insert(entry).second) << "entry " << i << " repeats a class";
        }
        if (i < 375)
        {
            EXPECT_EQ(entry == &CreateNullLightingState,
                      LightingStateFactoryTable[static_cast<size_t>(i + 375)] == &CreateNullLightingState)
                << i;
        }
    }
    EXPECT_EQ(classes.size(), 180u);
    EXPECT_EQ(nulls, 570);
}

TEST(LightingStateFactoryTableTest, NamedEntriesHoldTheirClasses)
{
    using N0 = NullUpdater<0>;
    using N1 = NullUpdater<1>;
    using N2 = NullUpdater<2>;
    using N3 = NullUpdater<3>;
    using N4 = NullUpdater<4>;
    const auto& table = LightingStateFactoryTable;
    EXPECT_EQ(table[0], (FactoryOf<N0, N1, N2, N3, N4>()));
    EXPECT_EQ(table[5], &CreateNullLightingState) << "an empty slot before an occupied one";
    EXPECT_EQ(table[35], &CreateNullLightingState) << "kinds rising from slot 0 to slot 1";
    EXPECT_EQ(table[50], (FactoryOf<N0, N1, PointFastFalloffUpdater<0>, N3, N4>()));
    EXPECT_EQ(table[75], (FactoryOf<N0, N1, PointSlowFalloffUpdater<0>, N3, N4>()));
    EXPECT_NE(table[50], table[75]);
    EXPECT_EQ(table[100], (FactoryOf<N0, N1, DirectionalShadowmapUpdater<0>, N3, N4>()));
    EXPECT_EQ(table[120], &CreateNullLightingState) << "two shadow-mapped lights";
    EXPECT_EQ(table[156], (FactoryOf<N0, SkylightVSUpdater, DirectionalLightUpdater<0>,
                                     DirectionalLightUpdater<1>, DirectionalLightUpdater<2>>()));
    EXPECT_EQ(table[375], (FactoryOf<RimlightUpdater, N1, N2, N3, N4>()));
    EXPECT_EQ(table[743], (FactoryOf<RimlightUpdater, SkylightPSUpdater, DirectionalShadowmapUpdater<0>,
                                     PointSlowFalloffUpdater<1>, PointSlowFalloffUpdater<2>>()));
    EXPECT_EQ(table[749], &CreateNullLightingState);
}

} // namespace
} // namespace lightingstatetest
