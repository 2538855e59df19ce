// The earthquake: the sideways push of the world camera at quarter and half periods, a shake that
// never starts with duration 0, a stop that ends it at once, and the shake as an offset of each
// frame's camera rather than a sum.
#include "GameEffectsTestKit.h"

#include "effects/game/QMEarthquakeEffect.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiInit.h"
#include "render/world/QMWorldViewer.h"
#include "world/definitions/QMEffectDefinitions.h"

#include <gtest/gtest.h>

namespace earthquakeeffect
{
const NiPoint3 kPlacedCamera{100.0f, 50.0f, -200.0f};

class QMEarthquakeEffectTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        NiInit(nullptr);
        m_viewer = CreateWorldViewer();
    }
    void TearDown() override
    {
        DestroyWorldViewer();
        GameEffectsTest::TearDown();
        NiShutdown();
    }
    // The world viewer's placement of the frame's camera, then the effect's update.
    float ShakenX(QMEarthquakeEffect& effect, float seconds)
    {
        NiCamera* const camera = m_viewer->GetCamera();
        camera->SetTranslate(kPlacedCamera);
        effect.Update(seconds);
        const NiPoint3 moved = camera->GetTranslate();
        EXPECT_EQ(moved.y, kPlacedCamera.y);
        EXPECT_EQ(moved.z, kPlacedCamera.z);
        return moved.x - kPlacedCamera.x;
    }
    static QMEarthquakeEffectDefinition Quake(double amplitude, double duration, double frequency)
    {
        QMEarthquakeEffectDefinition definition;
        definition.SetValues(amplitude, duration, frequency);
        return definition;
    }

    QMWorldViewer* m_viewer = nullptr;
};

TEST_F(QMEarthquakeEffectTest, TheCameraSwingsAQuarterPeriodOutAndIsBackAtHalf)
{
    ASSERT_NE(m_viewer, nullptr);
    ASSERT_NE(m_viewer->GetCamera(), nullptr);
    QMEarthquakeEffect effect;
    ASSERT_TRUE(effect.Initialize(Quake(0.5, 3.0, 2.0)));
    ASSERT_TRUE(effect.Start());
    EXPECT_EQ(effect.GetType(), 15);
    EXPECT_NEAR(ShakenX(effect, 0.125f), 0.5f, 1e-5f);
    // Each frame's camera is pushed afresh, not the last one pushed again.
    EXPECT_NEAR(ShakenX(effect, 0.125f), 0.0f, 1e-5f);
    EXPECT_NEAR(ShakenX(effect, 0.125f), -0.5f, 1e-5f);
    EXPECT_FALSE(effect.IsFinished());

    // A stop ends the shake at once.
    effect.Stop();
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_EQ(ShakenX(effect, 0.125f), 0.0f);
}

TEST_F(QMEarthquakeEffectTest, ItShakesUntilItsDurationHasPassedAndDurationZeroNever)
{
    const struct
    {
        double duration;
        int shakenFrames;
    } cases[] = {{0.0, 0}, {0.25, 2}, {0.35, 3}};
    for (const auto& c : cases)
    {
        QMEarthquakeEffect effect;
        ASSERT_TRUE(effect.Initialize(Quake(1.0, c.duration, 1.0)));
        effect.Start();
        int shaken = 0;
        for (int frame = 0; frame < 5; ++frame)
        {
            if (ShakenX(effect, 0.1f) != 0.0f)
                ++shaken;
        }
        EXPECT_EQ(shaken, c.shakenFrames) << c.duration;
        EXPECT_TRUE(effect.IsFinished()) << c.duration;
    }
}

TEST_F(QMEarthquakeEffectTest, ThroughTheActiveListItShakesThenLeaves)
{
    auto definition = std::make_shared<QMEarthquakeEffectDefinition>(Quake(0.5, 0.2, 2.0));
    AddCollection(80, {definition});
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(*definition, nullptr, effect));
    effect->Start();
    m_viewer->GetCamera()->SetTranslate(kPlacedCamera);
    TickActiveEffects(0.125f);
    EXPECT_NEAR(m_viewer->GetCamera()->GetTranslate().x - kPlacedCamera.x, 0.5f, 1e-5f);
    TickActiveEffects(0.125f);
    EXPECT_FALSE(IsActiveEffect(effect.get()));
}
} // namespace earthquakeeffect
