// The player's death as a user meets it in the client: the shard's death screen (`--death 1`, sent
// a few seconds after the world so that the world is seen first) darkens the view to black over
// the picture of the moment, then shows the live world in grey until the shard resurrects him.
// Each stage is read from the frames the client draws, around the player.
#include "DefaultInterfaceFixture.h"

#include "effects/game/QMFadeEffect.h"
#include "render/world/QMWorldViewer.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <memory>
#include <set>

namespace defaultui
{
namespace
{
// The frame around the player, who stands in the middle of the world's view; no window of the
// default interface lies over it.
const CorvUi::UiRect kAroundThePlayerOnceDead{172.0f, 159.0f, 492.0f, 399.0f};
// Seconds between the world and the death screen: the client has drawn the world by then.
constexpr uint32_t kDeathAfter = 4;
// Seconds between the world and the resurrection: the grey world has been seen by then.
constexpr uint32_t kResurrectAfter = kDeathAfter + 8;
// Passes drawn after the resurrection before its frame is read.
constexpr int kLivePasses = 3;
// The fade is judged once it lies at least half over the picture.
constexpr float kDarkFrom = 0.8f;
// Passes drawn under the death filter before its frame is read: the filter's target is made at
// its first pass.
constexpr int kGreyPasses = 5;

std::shared_ptr<QMFadeToDeathEffect> FadeToDeath()
{
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    return viewer != nullptr ? std::dynamic_pointer_cast<QMFadeToDeathEffect>(viewer->GetFadeToDeathEffect())
                             : nullptr;
}

bool DeathFilterOn()
{
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    return viewer != nullptr && viewer->GetDeathEffect() != nullptr;
}

// The black's share of the fade (its alpha) at a time on the fade's curve.
float FadeAlpha(const QMFadeEffect& fade, float time)
{
    const std::vector<QMFadeEffect::Keyframe>& keys = fade.GetKeyframes();
    for (size_t i = 1; i < keys.size(); ++i)
    {
        if (time <= keys[i].time)
        {
            const float t = (time - keys[i - 1].time) / (keys[i].time - keys[i - 1].time);
            return keys[i - 1].alpha + t * (keys[i].alpha - keys[i - 1].alpha);
        }
    }
    return keys.empty() ? 0.0f : keys.back().alpha;
}

TEST_F(DefaultInterfaceTest, ThePlayersDeathFadesTheViewToBlackThenShowsTheWorldInGreyUntilResurrected)
{
    config.deathStep = true;
    config.deathSeconds = kDeathAfter;
    config.resurrectSeconds = kResurrectAfter;
    ASSERT_EQ(kMobileTypeBase + scripted_world::kGhostBody, demo_mobiles::kGhostBodyType);
    StartShard();
    qm::test::Image dark;
    float darkAlpha = 0.0f;
    bool darkRead = false;
    qm::test::Image grey;
    int greyPasses = 0;
    uint32_t typeWhileDead = 0;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the fade half way to black",
                     [&]
                     {
                         const std::shared_ptr<QMFadeToDeathEffect> fade = FadeToDeath();
                         return fade != nullptr && !fade->IsFinished() && fade->GetElapsed() >= kDarkFrom;
                     },
                     [&]
                     {
                         const std::shared_ptr<QMFadeToDeathEffect> fade = FadeToDeath();
                         darkAlpha = FadeAlpha(*fade, fade->GetElapsed());
                         darkRead = ReadFrame(dark);
                     }});
    steps.push_back({"the world in grey",
                     [&]
                     {
                         greyPasses = DeathFilterOn() ? greyPasses + 1 : 0;
                         return greyPasses >= kGreyPasses;
                     },
                     [&]
                     {
                         ReadFrame(grey);
                         QMObjectManager* objects = GetObjectManager();
                         const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
                         typeWhileDead = player != nullptr ? player->GetType() : 0;
                     }});
    // Resurrected in his own body, the filter goes and the world has its colours again.
    qm::test::Image live;
    int livePasses = 0;
    steps.push_back({"the world in colour",
                     [&]
                     {
                         QMObjectManager* objects = GetObjectManager();
                         const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
                         const bool alive = player != nullptr &&
                                            player->GetType() == kMobileTypeBase + config.playerBody &&
                                            !DeathFilterOn();
                         livePasses = alive ? livePasses + 1 : 0;
                         return livePasses >= kLivePasses;
                     },
                     [&] { ReadFrame(live); }});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    // Half way or more, the black lies over the frozen picture: no channel brighter than what
    // the black lets through of full white (one step of rounding aside).
    ASSERT_TRUE(darkRead);
    EXPECT_GE(darkAlpha, 0.5f);
    const qm::test::Image darkPart = CropTo(dark, kAroundThePlayerOnceDead);
    ASSERT_FALSE(darkPart.rgba.empty());
    const int brightest = static_cast<int>((1.0f - darkAlpha) * 255.0f) + 1;
    uint32_t bright = 0;
    for (uint32_t i = 0; i < darkPart.rgba.size(); i += 4)
        bright +=
            std::max({darkPart.rgba[i], darkPart.rgba[i + 1], darkPart.rgba[i + 2]}) > brightest ? 1 : 0;
    EXPECT_EQ(bright, 0u) << "pixels brighter than " << brightest;
    // The picture under it is the world's, darkened, not a black screen.
    std::set<uint8_t> darkShades;
    for (uint32_t i = 0; i < darkPart.rgba.size(); i += 4)
        darkShades.insert(darkPart.rgba[i + 1]);
    EXPECT_GT(darkShades.size(), 8u);

    // Then the live world in grey: every pixel's channels equal, and the world's shades, not one
    // flat colour.
    const qm::test::Image greyPart = CropTo(grey, kAroundThePlayerOnceDead);
    ASSERT_FALSE(greyPart.rgba.empty());
    uint32_t coloured = 0;
    std::set<uint8_t> shades;
    for (uint32_t i = 0; i < greyPart.rgba.size(); i += 4)
    {
        coloured += greyPart.rgba[i] != greyPart.rgba[i + 1] || greyPart.rgba[i + 1] != greyPart.rgba[i + 2];
        shades.insert(greyPart.rgba[i]);
    }
    EXPECT_EQ(coloured, 0u);
    EXPECT_GT(shades.size(), 8u);
    EXPECT_EQ(typeWhileDead, demo_mobiles::kGhostBodyType) << "a ghost while dead";

    // Alive again: most pixels around the player have their colours.
    const qm::test::Image livePart = CropTo(live, kAroundThePlayerOnceDead);
    ASSERT_FALSE(livePart.rgba.empty());
    uint32_t colouredAgain = 0;
    for (uint32_t i = 0; i < livePart.rgba.size(); i += 4)
        colouredAgain +=
            livePart.rgba[i] != livePart.rgba[i + 1] || livePart.rgba[i + 1] != livePart.rgba[i + 2];
    EXPECT_GT(colouredAgain, livePart.rgba.size() / 4 / 2);
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
