// The run command's world as a new user first sees it: the client with the default interface
// against the shard as tools/testshard starts it, the frame around the player once the scripted
// world has settled (the walker back at its start and standing, the mobile dead, the effects and
// the rain over, the names the shard gives over the sitter and the walker, the brazier taken away),
// compared with its reference; the world's programs are built while it loads, a step a frame, so
// that once that is done its frames build none.
#include "DefaultInterfaceFixture.h"

#include "platform/d3d9/GlDevice.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectManager.h"

#include <memory>

namespace defaultui
{
namespace
{
// The walker paces an even number of legs: it ends where it started, three cells west and three
// south of the player, and stands.
constexpr int32_t kWalkerEndX = 1000 - 3;
constexpr int32_t kWalkerEndY = 1000 + 3;
constexpr int32_t kStandAction = 0;
// Passes drawn with the world settled before the frame is read: the last effects are gone well
// within them.
constexpr int kSettledPasses = 60;
// Play frames in which the world's shapes arrive from the jobs and are first drawn.
constexpr int kFirstPlayFrames = 30;
// The frame around the player, who stands in the middle of the world's view.
const CorvUi::UiRect kAroundThePlayer{172.0f, 159.0f, 492.0f, 399.0f};

bool WarmingUp()
{
    QMApplication* const app = QMApplication::GetInstance();
    const auto* const play =
        app != nullptr ? dynamic_cast<const PlayState*>(app->GetStateManager()->GetCurrent()) : nullptr;
    return play != nullptr && play->IsWarmingUp();
}

uint32_t ProgramsLinked()
{
    NiDX9Renderer* const renderer = GetGlueRenderer();
    const auto* const device =
        renderer != nullptr ? dynamic_cast<plat::d3d9::GlDevice*>(renderer->GetD3DDevice()) : nullptr;
    return device != nullptr ? device->GetStats().programsLinked : 0;
}

bool WorldSettled()
{
    QMObjectManager* objects = GetObjectManager();
    if (objects == nullptr || objects->GetPlayer() == nullptr ||
        objects->FindObject(scripted_world::kDyingMobile) != nullptr)
        return false;
    const QMObjectPtr walker = objects->FindObject(scripted_world::kWalker);
    const auto animation = walker != nullptr ? std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                                                   walker->GetComponent(kComponentGraphics))
                                             : nullptr;
    return animation != nullptr && objects->FindObject(scripted_world::kAnimatedItem) == nullptr &&
           walker->GetPosition().x == kWalkerEndX && walker->GetPosition().y == kWalkerEndY &&
           animation->GetCurrentAction() == kStandAction && animation->GetMovementState() == 0;
}

TEST_F(DefaultInterfaceTest, TheRunCommandsWorldAroundThePlayerOnceItHasSettled)
{
    config = MakeDemonstrationShardConfig();
    config.loginPorts = {0};
    config.gamePort = 0;
    config.pingPort = 0;
    config.chatterSeconds = 0; // no line in the chat window
    config.weather = -1;       // no rain: its drops fall on the clock
    StartShard();
    int settled = 0;
    qm::test::Image frame;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    uint32_t linkedAtEntry = 0;
    uint32_t linkedAfterWarmUp = 0;
    uint32_t linkedAfterFirstFrames = 0;
    int playFrames = 0;
    steps.push_back({"the first play frame", [] { return true; }, [&] { linkedAtEntry = ProgramsLinked(); }});
    steps.push_back(
        {"the warm-up done", [] { return !WarmingUp(); }, [&] { linkedAfterWarmUp = ProgramsLinked(); }});
    steps.push_back({"the first play frames", [&] { return ++playFrames >= kFirstPlayFrames; },
                     [&] { linkedAfterFirstFrames = ProgramsLinked(); }});
    // The brazier's flames change on the clock, as rain does: once it is shown the shard takes it
    // away.
    steps.push_back({"the brazier shown",
                     []
                     {
                         QMObjectManager* objects = GetObjectManager();
                         return objects != nullptr &&
                                objects->FindObject(scripted_world::kAnimatedItem) != nullptr;
                     },
                     [this] { shard->SendToClients(BuildDeleteMessage(scripted_world::kAnimatedItem)); }});
    steps.push_back({"the world settled",
                     [&]
                     {
                         settled = WorldSettled() ? settled + 1 : 0;
                         return settled >= kSettledPasses;
                     },
                     [&] { ReadFrame(frame); }});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;
    EXPECT_GT(linkedAfterWarmUp, linkedAtEntry);
    EXPECT_EQ(linkedAfterFirstFrames, linkedAfterWarmUp);
    ASSERT_EQ(frame.width, 800u);
    ASSERT_EQ(frame.height, 600u);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "run_world",
                                        CropTo(frame, kAroundThePlayer)));
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
