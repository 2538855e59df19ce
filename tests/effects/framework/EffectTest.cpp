// The effect node's engine type and the state a new effect starts in.
#include "effects/framework/Effect.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

namespace
{
class IdleEffect final : public Effect
{
public:
    bool Initialize() override { return true; }
    bool Update(uint32_t) override { return true; }
    bool Start(float, bool) override { return true; }
    bool Stop() override { return true; }
};

class EffectTest : public ::testing::Test
{
protected:
    EffectTest() { NiInit(nullptr); }
    ~EffectTest() override { NiShutdown(); }
};

TEST_F(EffectTest, ANewEffectIsAnInactiveEmptyNodeOfOneSecond)
{
    NiPointer<IdleEffect> effect = new IdleEffect;
    EXPECT_FALSE(effect->IsActive());
    EXPECT_FLOAT_EQ(effect->GetDefaultDuration(), 1.0f);
    EXPECT_EQ(effect->GetItemIndex(), -1);
    EXPECT_TRUE(effect->GetUpdatesEnabled());
    EXPECT_FALSE(effect->GetPauseAfterNextUpdate());
    EXPECT_EQ(effect->GetChildCapacity(), 0u);
    EXPECT_EQ(effect->GetChildCount(), 0u);
    const NiRTTI* type = effect->GetRTTI();
    EXPECT_STREQ(type->GetName(), "Effect");
    EXPECT_EQ(type->GetBaseRTTI(), NiGetRTTI(NiNode));
}
} // namespace
