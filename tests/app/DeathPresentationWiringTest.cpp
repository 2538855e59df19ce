// The world state's death screen and the end of the death presentation reach the world viewer:
// the fade to death starts for the player, and ending the presentation stops it.
#include "app/shell/AppObjectMessageServices.h"
#include "app/shell/AppWorldViewerServices.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/world/BareEffect.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/QMObject.h"
#include "world/objects/WorldStateServices.h"

#include <gtest/gtest.h>

namespace
{
class PlayerWorld final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    std::shared_ptr<IQMObject> player = std::make_shared<QMObject>();
};

// Effects made for the viewer, by their definitions' kinds, stopped when asked.
class StoppableEffect final : public BareEffect
{
public:
    bool Stop() override
    {
        stopped = true;
        return true;
    }
    bool IsFinished() const override { return stopped; }
    bool stopped = false;
};

class KindEffects final : public IWorldViewerEffects
{
public:
    bool CreateEffectFromDefinition(const std::shared_ptr<IQMObject>&,
                                    const std::shared_ptr<IQMEffectDefinition>& definition,
                                    std::shared_ptr<IQMEffect>& effect) override
    {
        kinds.push_back(definition->GetType());
        auto made = std::make_shared<StoppableEffect>();
        effects.push_back(made);
        effect = made;
        return true;
    }
    std::vector<int32_t> kinds;
    std::vector<std::shared_ptr<StoppableEffect>> effects;
};

TEST(DeathPresentationWiringTest, TheDeathScreenFadesAndTheEndStopsTheFade)
{
    InstallAppWorldViewerServices();
    InstallAppObjectMessageServices();
    PlayerWorld world;
    KindEffects effects;
    ScopedService<IWorldViewerWorld> worldSlot(&world);
    ScopedService<IWorldViewerEffects> effectsSlot(&effects);
    // Without a world viewer neither does anything.
    GetService<IWorldStateViewer>().StartFadeToDeath(world.player);
    GetService<ObjectMessageServices>().EndDeathPresentation();
    EXPECT_TRUE(effects.kinds.empty());

    QMWorldViewer* const viewer = CreateWorldViewer();
    ASSERT_NE(viewer, nullptr);
    GetService<IWorldStateViewer>().StartFadeToDeath(world.player);
    EXPECT_EQ(effects.kinds, (std::vector<int32_t>{kEffectKindFade}));
    ASSERT_NE(viewer->GetFadeToDeathEffect(), nullptr);
    GetService<ObjectMessageServices>().EndDeathPresentation();
    EXPECT_EQ(viewer->GetFadeToDeathEffect(), nullptr);
    EXPECT_TRUE(effects.effects[0]->stopped);

    DestroyWorldViewer();
    RemoveAppObjectMessageServices();
    RemoveAppWorldViewerServices();
}
} // namespace
