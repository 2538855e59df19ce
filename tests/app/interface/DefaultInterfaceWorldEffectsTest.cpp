// The shard's world effects as a user meets them in the client: the bolt the shard sends from the
// player to the mobile beside him explodes on the mobile's cell as it arrives, a slow bolt is seen
// on its way east of the player before it explodes with its blast heard, and the rain the shard starts falls
// around the player until the shard ends it. Watched frame by frame through the client's active effects and
// weather, in the frames drawn and in the sound recorded by SDL's disk driver.
#include "DefaultInterfaceFixture.h"
#include "DefaultInterfaceRecording.h"

#include "app/settings/UserSettings.h"
#include "audio/events/AudioEventHandler.h"
#include "audio/system/SoundSystem.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/QMProjectileEffect.h"
#include "effects/game/QMRainEffect.h"
#include "effects/game/QMTileEffect.h"
#include "effects/game/WeatherEffects.h"
#include "render/world/QMWorldViewer.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentMovementProjectile.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace defaultui
{
namespace
{
constexpr int32_t kRain = 1;
constexpr uint32_t kWeatherEndSeconds = 4;
// Frames of rain seen before its end counts: it fell, not just flickered on.
constexpr int kRainFrames = 10;
constexpr uint32_t kAllServerEffects = 3;

struct EffectsWatch
{
    // The bolt: frames seen in flight, where it flew from and to, and how far along it was.
    int flightFrames = 0;
    QMCellPosition from;
    QMCellPosition to;
    float flightTime = 0.0f;
    float lastElapsed = -1.0f;
    bool elapsedWithinFlight = true;
    // The explosion: the frame it was first seen and whether the bolt was still flying then.
    int explosionFrame = -1;
    int lastFlightFrame = -1;
    QMCellPosition explosionCell;
    int explosionFramesLeft = 0;
    // The rain: frames it fell, then whether it ended with no effect left behind.
    int rainFrames = 0;
    bool rainEnded = false;
    int32_t kindAfterEnd = 0;
    int frame = 0;

    void Look()
    {
        ++frame;
        for (const std::shared_ptr<IQMEffect>& effect : GetActiveEffects())
        {
            if (const auto* bolt = dynamic_cast<const QMProjectileEffect*>(effect.get()))
            {
                if (bolt->IsFinished() || bolt->GetObject() == nullptr)
                    continue;
                const auto movement = std::dynamic_pointer_cast<QMObjectComponentMovementProjectile>(
                    bolt->GetObject()->GetComponent(kComponentMovement));
                if (movement == nullptr)
                    continue;
                ++flightFrames;
                lastFlightFrame = frame;
                from = bolt->GetSourcePosition();
                to = bolt->GetTargetPosition();
                flightTime = movement->GetFlightTime();
                elapsedWithinFlight = elapsedWithinFlight && movement->GetElapsed() >= lastElapsed &&
                                      movement->GetElapsed() < movement->GetFlightTime();
                lastElapsed = movement->GetElapsed();
            }
            else if (const auto* tile = dynamic_cast<const QMTileEffect*>(effect.get()))
            {
                if (explosionFrame < 0 && tile->GetObject() != nullptr &&
                    tile->GetObject()->GetType() == QMProjectileEffect::kExplosionGraphic)
                {
                    explosionFrame = frame;
                    explosionCell = tile->GetObject()->GetPosition();
                    explosionFramesLeft = tile->GetFramesLeft();
                }
            }
        }
        const std::shared_ptr<IQMEffect> weather = GetWeatherEffect();
        if (!rainEnded && weather != nullptr && dynamic_cast<const QMRainEffect*>(weather.get()) != nullptr &&
            GetCurrentWeather() == kRain)
            ++rainFrames;
        else if (rainFrames >= kRainFrames && weather == nullptr)
        {
            rainEnded = true;
            kindAfterEnd = GetCurrentWeather();
        }
    }
};

TEST_F(DefaultInterfaceTest, TheShardsRainFallsAroundThePlayerUntilTheShardEndsIt)
{
    config.weather = kRain;
    config.weatherEndSeconds = kWeatherEndSeconds;
    StartShard();
    EffectsWatch watch;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the rain's end",
                     [&]
                     {
                         watch.Look();
                         return watch.rainEnded;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;
    // Rain fell for a while, then the shard's end left no weather.
    EXPECT_GE(watch.rainFrames, kRainFrames);
    EXPECT_TRUE(watch.rainEnded);
    EXPECT_EQ(watch.kindAfterEnd, -1);
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceTest, TheShardsBoltExplodesOnTheMobileAsItArrives)
{
    StartShard();
    EffectsWatch watch;
    // A first run on this adapter turns the server's effects off by its hardware; the user turns
    // them on again before entering the world.
    std::vector<Step> steps = LogInSteps("tester", "secret");
    steps.push_back({"server effects on", [] { return true; },
                     [] { GetGraphicsSettings().particleFilter = kAllServerEffects; }});
    steps = Join(steps, EnterWorldSteps());
    steps.push_back({"the bolt's explosion",
                     [&]
                     {
                         watch.Look();
                         return watch.explosionFrame >= 0;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    // The bolt flies for 1/20 s, less than a software-drawn frame: it may arrive within the update
    // that made it. Seen in flight, it went from the player's cell to the mobile's before the
    // explosion, each look later along the flight than the last.
    if (watch.flightFrames > 0)
    {
        EXPECT_EQ(watch.from.x, config.playerX);
        EXPECT_EQ(watch.from.y, config.playerY);
        EXPECT_EQ(watch.to.x, config.playerX - 1);
        EXPECT_EQ(watch.to.y, config.playerY + 1);
        EXPECT_FLOAT_EQ(watch.flightTime, QMProjectileEffect::FlightTime(watch.from, watch.to, 7.0f));
        EXPECT_TRUE(watch.elapsedWithinFlight);
        EXPECT_GT(watch.explosionFrame, watch.lastFlightFrame);
    }
    // The default explosion, which only an arriving bolt makes, on the mobile's cell, drawn with
    // at most one of its frames used.
    ASSERT_GE(watch.explosionFrame, 0) << "the bolt exploded";
    EXPECT_EQ(watch.explosionCell.x, config.playerX - 1);
    EXPECT_EQ(watch.explosionCell.y, config.playerY + 1);
    EXPECT_GE(watch.explosionFramesLeft, QMProjectileEffect::kExplosionFrames - 1);
    EXPECT_LE(watch.explosionFramesLeft, QMProjectileEffect::kExplosionFrames);
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// The slow bolt flies eight cells, a second at its speed: several frames even when drawn in
// software.
constexpr uint32_t kSlowBoltCells = 8;
// The shard's fire burns beside the player's cell, in the bolt's colours: the bolt is judged from
// this many cells east of the player on.
constexpr int32_t kPastTheFire = 3;
// Pixels of the bolt's orange it adds at least around its place (its thinnest frame draws about
// ten in the run's view, its fullest about forty).
constexpr uint32_t kBoltPixels = 4;
// The blast sound lasts a quarter of a second: it has been played and recorded this long after the
// explosion was seen.
constexpr auto kBlastHeard = std::chrono::milliseconds(600);
// How far from the bolt's projected centre its drawing is looked for, in pixels of the window: its
// sprite hangs below and left of its anchor by up to a dozen pixels. The fire's flame lies
// farther out.
constexpr int32_t kBoltReach = 20;

// Whether a pixel has the demo bolt's orange: a bright red, a middling green, little blue (its
// pale cores are left out: the lightning's flash and the fire are as pale).
bool BoltColoured(const uint8_t* pixel)
{
    return pixel[0] > 200 && pixel[1] > 60 && pixel[1] < 200 && pixel[2] < 110;
}

TEST_F(DefaultInterfaceTest, TheShardsSlowBoltIsSeenOnItsWayThenExplodesOnItsCell)
{
    const std::filesystem::path recording = m_root / "sound.raw";
    ScopedEnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironmentVariable file("SDL_DISKAUDIOFILE", recording.c_str());
    ASSERT_EQ(scripted_world::kBoltBlastSound, demo_audio::kBlastSound);
    config.slowBoltCells = kSlowBoltCells;
    config.weather = -1; // no drops to mistake for the bolt
    StartShard();
    const QMCellPosition target{config.playerX + static_cast<int32_t>(kSlowBoltCells), config.playerY, 0};
    qm::test::Image frame;
    qm::test::Image after;
    const auto blastDue = std::make_shared<std::chrono::steady_clock::time_point>();
    QMCellPosition boltCell;
    int32_t boltX = -1;
    int32_t boltY = -1;
    bool flying = false;
    QMCellPosition explosionCell;
    bool exploded = false;
    // The window active (an inactive window is silent) with the sound on.
    std::vector<Step> steps = {
        {"the window active", [] { return true; }, [] { Focus(); }},
        {"the sound on", [] { return AudioEventHandler::GetMasterVolume() > 0.5f; }, nullptr},
    };
    steps = Join(steps, LogInSteps("tester", "secret"));
    steps.push_back({"server effects on", [] { return true; },
                     [] { GetGraphicsSettings().particleFilter = kAllServerEffects; }});
    steps = Join(steps, EnterWorldSteps());
    // A frame drawn with the slow bolt past the fire and short of its target.
    steps.push_back({"the slow bolt on its way",
                     [&]
                     {
                         for (const std::shared_ptr<IQMEffect>& effect : GetActiveEffects())
                         {
                             const auto* bolt = dynamic_cast<const QMProjectileEffect*>(effect.get());
                             if (bolt == nullptr || bolt->IsFinished() || bolt->GetObject() == nullptr ||
                                 bolt->GetTargetPosition().x != target.x ||
                                 bolt->GetTargetPosition().y != target.y)
                                 continue;
                             // Its picture is built by a job: judged once it is drawn.
                             const auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(
                                 bolt->GetObject()->GetComponent(kComponentGraphics));
                             if (graphics == nullptr || !graphics->IsBuilt())
                                 return false;
                             boltCell = bolt->GetObject()->GetPosition();
                             flying = boltCell.x >= config.playerX + kPastTheFire && boltCell.x < target.x;
                             return flying && QMWorldViewer::GetInstance()->WorldToScreen(
                                                  bolt->GetObject()->GetWorldPosition(), boltX, boltY);
                         }
                         return false;
                     },
                     [&] { ReadFrame(frame); }});
    steps.push_back({"the slow bolt's explosion",
                     [&]
                     {
                         for (const std::shared_ptr<IQMEffect>& effect : GetActiveEffects())
                         {
                             const auto* tile = dynamic_cast<const QMTileEffect*>(effect.get());
                             if (tile != nullptr && tile->GetObject() != nullptr &&
                                 tile->GetObject()->GetType() == QMProjectileEffect::kExplosionGraphic &&
                                 tile->GetObject()->GetPosition().x == target.x)
                             {
                                 explosionCell = tile->GetObject()->GetPosition();
                                 exploded = true;
                             }
                         }
                         return exploded;
                     },
                     [&]
                     {
                         ReadFrame(after);
                         *blastDue = std::chrono::steady_clock::now() + kBlastHeard;
                     }});
    steps.push_back(
        {"the blast played", [blastDue] { return std::chrono::steady_clock::now() > *blastDue; }, nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    // Between the two cells on its row, and drawn where its object stands.
    ASSERT_TRUE(flying);
    EXPECT_EQ(boltCell.y, config.playerY);
    ASSERT_GT(frame.width, 0u);
    ASSERT_EQ(after.width, frame.width);
    ASSERT_EQ(after.height, frame.height);
    // Its colours around the place it was drawn, and in the same place once it has gone.
    const auto colouredAround = [&](const qm::test::Image& image)
    {
        uint32_t coloured = 0;
        for (int32_t y = std::max(boltY - kBoltReach, 0);
             y <= boltY + kBoltReach && y < static_cast<int32_t>(image.height); ++y)
        {
            for (int32_t x = std::max(boltX - kBoltReach, 0);
                 x <= boltX + kBoltReach && x < static_cast<int32_t>(image.width); ++x)
                coloured +=
                    BoltColoured(image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y))) ? 1 : 0;
        }
        return coloured;
    };
    EXPECT_GT(colouredAround(frame), colouredAround(after) + kBoltPixels)
        << "the bolt's pixels around (" << boltX << ", " << boltY << ")";
    // Then the default explosion on its target cell.
    ASSERT_TRUE(exploded);
    EXPECT_EQ(explosionCell.x, target.x);
    EXPECT_EQ(explosionCell.y, target.y);
    // Its blast was heard.
    const int rate = static_cast<int>(CorvAudio::SoundSystem::GetLastDriverRate());
    const std::vector<float> samples = ReadRecording(recording);
    ASSERT_GT(samples.size(), static_cast<size_t>(rate)) << "the disk driver recorded the client's output";
    double blast = 0.0;
    for (const demo_audio::DemoSound& sound : demo_audio::kSounds)
        blast = sound.number == demo_audio::kBlastSound ? sound.frequency : blast;
    EXPECT_GE(FirstWindowWith(samples, rate, 0, {blast}), 0) << "the blast's tone";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

} // namespace
} // namespace defaultui
