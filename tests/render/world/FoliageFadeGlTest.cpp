// The demonstration world's bush on the player's start cell, drawn through the world
// viewer on the OpenGL device: opaque while nobody stands behind it, faded to 30 % over fixed
// frames once the player does (compared with its reference frame, and at its centre with the
// opaque bush mixed 3 : 7 over the ground), not picked while faded, and gone with displayFoliage
// off.
#include "tests/support/render/WorldFrameFixture.h"

#include "render/components/QMObjectComponentFoliage.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMTarget.h"
#include "render/world/SpriteArtInfo.h"
#include "tools/datalib/DemoArtData.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace foliagefadeframe
{
// The player as the foliage fade sees it: the pick quad a mobile with no worn layers gets
// (a box 44 texels wide from 90 above its feet down to 8 above them), moved by the half cell
// every mobile is drawn at, in the player's own frame: bottom-left, bottom-right, top-left,
// top-right.
class PlayerMobileQuad final : public QMObjectComponentSprite
{
public:
    bool GetPickCorners(NiPoint3 (&corners)[4]) override
    {
        const SpriteArtCamera camera = GetSpriteArtCamera();
        const float s = kSpritePixelSize;
        const NiPoint3 offset(0.5f, 0.0f, -1.5f);
        const auto corner = [&](float x, float y)
        { return offset + camera.up * (0.71f - y * s) + camera.right * (0.71f + x * s); };
        corners[0] = corner(-22.0f, -8.0f);
        corners[1] = corner(22.0f, -8.0f);
        corners[2] = corner(-22.0f, -90.0f);
        corners[3] = corner(22.0f, -90.0f);
        return true;
    }
};

// The world as the demo world's fixture has it, with a player the test places.
class PlayerWorld final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    std::shared_ptr<IQMObject> player;
};

class FoliageFadeGlTest : public qm::test::WorldFrameFixture
{
protected:
    std::shared_ptr<IQMObject> BushAt(int32_t x, int32_t y)
    {
        std::vector<std::shared_ptr<IQMObject>> contents;
        EXPECT_TRUE(m_manager->GetTileContents(x, y, contents));
        for (const std::shared_ptr<IQMObject>& object : contents)
        {
            if (object->GetType() == demo_art::kBushType)
                return object;
        }
        return nullptr;
    }

    // The pixel at the middle of the bush's quad.
    void BushCentre(QMObjectComponentFoliage& foliage, int32_t& x, int32_t& y)
    {
        NiPoint3 corners[4];
        ASSERT_TRUE(foliage.GetPickCorners(corners));
        const NiPoint3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
        ASSERT_TRUE(m_viewer->WorldToScreen(centre, x, y));
    }

    PlayerWorld m_playerWorld;
    ScopedService<IWorldViewerWorld> m_playerWorldSlot{&m_playerWorld};
};

TEST_F(FoliageFadeGlTest, TheBushOnThePlayersCellFadesToThirtyPercentAndIsNotPickedWhileFaded)
{
    StreamAroundPlayer();
    // Nearer than the demo world's frame, so the bush is large enough to judge.
    m_viewer->SetZoom(kMinZoom);
    const std::shared_ptr<IQMObject> bush = BushAt(demo_art::kBushX, demo_art::kBushY);
    ASSERT_NE(bush, nullptr);
    const auto foliage =
        std::dynamic_pointer_cast<QMObjectComponentFoliage>(bush->GetComponent(kComponentGraphics));
    ASSERT_NE(foliage, nullptr);
    ASSERT_TRUE(foliage->IsBuilt());
    ASSERT_NE(foliage->GetNode(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerFoliage)->GetChildCount(), 1u);

    // Nobody behind it: opaque, and a click there reaches it.
    const qm::test::Image opaque = DrawFrame();
    int32_t x = 0;
    int32_t y = 0;
    BushCentre(*foliage, x, y);
    EXPECT_EQ(foliage->GetFadeAlpha(), 1.0f);
    m_shell.mouseX = x;
    m_shell.mouseY = y;
    m_viewer->PickUnderCursor(false);
    ASSERT_GE(m_viewer->GetTarget()->GetObjectCount(), 1);
    EXPECT_EQ(m_viewer->GetTarget()->GetObject(0), bush);

    // The player on the start cell behind it: 0.1 a frame at 30 frames a second, down to 0.3.
    auto player = std::make_shared<QMObject>();
    player->SetPosition({kPlayerX, kPlayerY, 0});
    player->SetWorldPosition(
        m_viewer->CellToRender(static_cast<float>(kPlayerX), static_cast<float>(kPlayerY), 0.0f));
    player->AddComponent(kComponentGraphics, std::make_shared<PlayerMobileQuad>());
    m_playerWorld.player = player;
    qm::test::Image faded;
    for (int frame = 0; frame < 8; ++frame)
    {
        faded = DrawFrame();
        EXPECT_NEAR(foliage->GetFadeAlpha(), std::fmax(0.3f, 0.9f - 0.1f * static_cast<float>(frame)), 1e-5f)
            << frame;
    }
    EXPECT_TRUE(foliage->CoversPlayer());
    ASSERT_EQ(foliage->GetFadeAlpha(), QMObjectComponentFoliage::kFadedAlpha);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "foliage", faded));
    // Faded, the bush lets the click through to what lies behind it.
    m_viewer->PickUnderCursor(false);
    for (int32_t i = 0; i < m_viewer->GetTarget()->GetObjectCount(); ++i)
        EXPECT_NE(m_viewer->GetTarget()->GetObject(i), bush);

    // displayFoliage off: the layer is not drawn; the ground shows through.
    m_shell.displayFoliage = false;
    const qm::test::Image ground = DrawFrame();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "foliage_off", ground));

    // At its centre the faded bush is its opaque self blended 0.3 over the ground.
    const uint8_t* const o = opaque.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    const uint8_t* const f = faded.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    const uint8_t* const g = ground.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    bool differs = false;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(f[c], 0.3 * o[c] + 0.7 * g[c], 2.0) << c;
        differs = differs || std::abs(o[c] - g[c]) > 20;
    }
    EXPECT_TRUE(differs) << "the bush's colour must stand apart from the ground's";
}

} // namespace foliagefadeframe
