// The shard's world effects as a user meets them in the client: the bolt the shard sends from the
// player to the mobile beside him explodes on the mobile's cell as it arrives, and the rain the
// shard starts falls around the player until the shard ends it. Watched frame by frame through the
// client's active effects and weather.
#include "DefaultInterfaceFixture.h"

#include "app/settings/UserSettings.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/QMProjectileEffect.h"
#include "effects/game/QMRainEffect.h"
#include "effects/game/QMTileEffect.h"
#include "effects/game/WeatherEffects.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentMovementProjectile.h"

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

} // namespace
} // namespace defaultui
