// The sound effect: its sound played at the cell of its place while the user's effect sounds are
// on, held until it ends or the effect stops.
#include "GameEffectsTestKit.h"

#include "audio/AudioSoundEffects.h"
#include "effects/game/EffectPlacement.h"
#include "effects/game/QMSoundEffect.h"
#include "world/definitions/QMEffectDefinitions.h"

#include <gtest/gtest.h>

namespace soundeffect
{
class HeldSound final : public IPlayingSound
{
public:
    bool IsPlaying() const override { return playing; }
    void Stop() override
    {
        ++stops;
        playing = false;
    }
    bool playing = true;
    int stops = 0;
};

struct Played
{
    uint16_t number;
    uint8_t kind;
    int32_t x;
    int32_t y;
    int32_t z;
};

class RecordingAudio final : public IAudioSoundEffects
{
public:
    std::shared_ptr<IPlayingSound> PlaySoundEffect(uint16_t number, uint8_t kind, int32_t x, int32_t y,
                                                   int32_t z) override
    {
        played.push_back({number, kind, x, y, z});
        last = std::make_shared<HeldSound>();
        return last;
    }
    std::vector<Played> played;
    std::shared_ptr<HeldSound> last;
};

class QMSoundEffectTest : public effectkit::GameEffectsTest
{
protected:
    std::shared_ptr<IQMEffect> Make(uint32_t soundId)
    {
        QMSoundEffectDefinition definition;
        definition.SetValues(soundId, 0.5f);
        std::shared_ptr<IQMEffect> effect;
        EXPECT_TRUE(definition.CreateInstance(nullptr, effect));
        return effect;
    }

    RecordingAudio audio;
    ScopedService<IAudioSoundEffects> m_audioSlot{&audio};
};

TEST_F(QMSoundEffectTest, StartPlaysTheSoundAtTheCellOfThePlaceUntilItEnds)
{
    const std::shared_ptr<IQMEffect> effect = Make(0x2A);
    ASSERT_NE(std::dynamic_pointer_cast<QMSoundEffect>(effect), nullptr);
    effect->SetPosition(EffectCellToWorld(120.0f, 340.0f, 12.0f));
    EXPECT_TRUE(effect->Start());
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].number, 0x2A);
    EXPECT_EQ(audio.played[0].kind, IAudioSoundEffects::kPositional);
    EXPECT_EQ(audio.played[0].x, 120);
    EXPECT_EQ(audio.played[0].y, 340);
    EXPECT_EQ(audio.played[0].z, 12);
    EXPECT_FALSE(effect->IsFinished());
    audio.last->playing = false;
    EXPECT_TRUE(effect->IsFinished());
}

TEST_F(QMSoundEffectTest, StoppingOrShuttingDownStopsTheHeldSound)
{
    const std::shared_ptr<IQMEffect> effect = Make(7);
    effect->Start();
    const std::shared_ptr<HeldSound> first = audio.last;
    // A restart lets the first sound go.
    effect->Start();
    EXPECT_EQ(first->stops, 1);
    EXPECT_TRUE(effect->Shutdown());
    EXPECT_EQ(audio.last->stops, 1);
    EXPECT_TRUE(effect->IsFinished());
    effect->Stop();
    EXPECT_EQ(audio.last->stops, 1);
}

TEST_F(QMSoundEffectTest, WithTheEffectSoundsOffNothingPlaysAndTheEffectIsFinished)
{
    settings.soundsEnabled = false;
    const std::shared_ptr<IQMEffect> effect = Make(7);
    EXPECT_TRUE(effect->Start());
    EXPECT_TRUE(audio.played.empty());
    EXPECT_TRUE(effect->IsFinished());
}
} // namespace soundeffect
