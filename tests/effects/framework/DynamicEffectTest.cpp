// The code-driven effect base: its engine type and an active flag switched by start and stop.
#include "effects/framework/DynamicEffect.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

namespace
{
class DynamicEffectTest : public ::testing::Test
{
protected:
    DynamicEffectTest() { NiInit(nullptr); }
    ~DynamicEffectTest() override { NiShutdown(); }
};

TEST_F(DynamicEffectTest, IsAnEffectTypeOfItsOwn)
{
    NiPointer<DynamicEffect> effect = new DynamicEffect;
    const NiRTTI* type = effect->GetRTTI();
    EXPECT_STREQ(type->GetName(), "DynamicEffect");
    EXPECT_EQ(type->GetBaseRTTI(), NiGetRTTI(Effect));
    EXPECT_TRUE(NiIsKindOfClass(Effect, effect));
}

TEST_F(DynamicEffectTest, StartAndStopOnlySwitchTheActiveFlag)
{
    struct Step
    {
        bool start;
        bool activeAfter;
    };
    const Step steps[] = {{true, true}, {true, true}, {false, false}, {false, false}, {true, true}};
    NiPointer<DynamicEffect> effect = new DynamicEffect;
    EXPECT_FALSE(effect->IsActive());
    EXPECT_TRUE(effect->Initialize());
    for (const Step& step : steps)
    {
        EXPECT_FALSE(step.start ? effect->Start(2.0f, true) : effect->Stop());
        EXPECT_EQ(effect->IsActive(), step.activeAfter);
        // Updates run nothing and leave the flag.
        EXPECT_TRUE(effect->Update(5000));
        EXPECT_EQ(effect->IsActive(), step.activeAfter);
    }
    EXPECT_FLOAT_EQ(effect->GetDefaultDuration(), 1.0f);
}
} // namespace
