// The stand-in world viewer: installation as the rendering services, layer roots only while the
// engine runs, sprites that build and hang under a layer, and tile animations that never attach.
#include "render/StandInWorldViewer.h"

#include "engine/core/NiInit.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace
{
TEST(StandInWorldViewerTest, InstallsItselfOnceAndUninstalls)
{
    CreateStandInWorldViewer();
    IQMRenderingServices* const installed = GetRenderingServices();
    ASSERT_NE(installed, nullptr);
    EXPECT_NE(GetObjectServices().worldViewer, nullptr);
    CreateStandInWorldViewer();
    EXPECT_EQ(GetRenderingServices(), installed);
    DestroyStandInWorldViewer();
    EXPECT_EQ(GetRenderingServices(), nullptr);
    EXPECT_EQ(GetObjectServices().worldViewer, nullptr);
}

TEST(StandInWorldViewerTest, WithoutTheEngineNothingIsBuiltOrRooted)
{
    StandInWorldViewer viewer;
    EXPECT_EQ(viewer.GetLayerRoot(kSceneLayerPick), nullptr);
    const auto owner = std::make_shared<QMObject>();
    const auto sprite = viewer.CreateSprite();
    ASSERT_TRUE(sprite->Attach(owner, nullptr));
    sprite->Build();
    EXPECT_FALSE(sprite->IsBuilt());
}

TEST(StandInWorldViewerTest, SpritesHangUnderTheLayerTheyAreGivenAndLeaveItWhenUnbuilt)
{
    NiInit(nullptr);
    {
        StandInWorldViewer viewer;
        NiNode* const root = viewer.GetLayerRoot(kSceneLayerPick);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(viewer.GetLayerRoot(kSceneLayerCount), nullptr);

        const auto owner = std::make_shared<QMObject>();
        const auto sprite = viewer.CreateSprite();
        ASSERT_TRUE(sprite->Attach(owner, nullptr));
        EXPECT_EQ(sprite->GetOwner(), owner);
        sprite->Build();
        ASSERT_TRUE(sprite->IsBuilt());
        viewer.LockLayerExclusive(kSceneLayerPick);
        sprite->AttachToNode(root, false);
        viewer.UnlockLayer(kSceneLayerPick);
        EXPECT_EQ(root->GetChildCount(), 1u);
        sprite->Unbuild();
        EXPECT_FALSE(sprite->IsBuilt());
        EXPECT_EQ(root->GetChildCount(), 0u);

        EXPECT_FALSE(viewer.CreateAnimationTile()->Attach(owner, nullptr));
        EXPECT_EQ(viewer.CreateAnimationMob()->GetKind(), kGraphicsMobileAnimation);
        EXPECT_EQ(viewer.CreateAnimationCorpse(1)->GetKind(), kGraphicsCorpseAnimation);
        EXPECT_EQ(viewer.CreateFoliage()->GetKind(), kGraphicsFoliage);
    }
    NiShutdown();
}
} // namespace
