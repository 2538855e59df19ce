// The demonstration world around the player streamed, built by the chunk jobs (ground and
// statics), the test shard's scripted items put around the player by the object handlers, all
// drawn through the world viewer and compared with its reference frame; then picks at known
// points of that frame: a tree's crown names the tree, open ground the cell under it, and the
// items show in their own colours, the hued stack in its hue.
#include "tests/support/render/WorldFrameFixture.h"

#include "render/components/QMObjectComponentSprite.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMTarget.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "world/objects/IQMObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace demoworldframe
{
constexpr uint32_t kTreeType = 3274;
// A tree of the demo world's grid of trees near the player, and a cell of open ground.
constexpr int32_t kTreeX = 1003;
constexpr int32_t kTreeY = 1001;
constexpr int32_t kGroundX = 998;
constexpr int32_t kGroundY = 995;

class DemoWorldFrameGlTest : public qm::test::WorldFrameFixture
{
protected:
    std::shared_ptr<IQMObject> StaticAt(int32_t x, int32_t y, uint32_t type)
    {
        std::vector<std::shared_ptr<IQMObject>> contents;
        EXPECT_TRUE(m_manager->GetTileContents(x, y, contents));
        for (const std::shared_ptr<IQMObject>& object : contents)
        {
            if (object->GetType() == type)
                return object;
        }
        return nullptr;
    }

    void PickAtPoint(const NiPoint3& point)
    {
        ASSERT_TRUE(m_viewer->WorldToScreen(point, m_shell.mouseX, m_shell.mouseY));
        m_viewer->PickUnderCursor(false);
    }

    // The sprite of a scripted item, and the screen point a third of the way up its quad.
    std::shared_ptr<QMObjectComponentSprite> ItemSprite(uint32_t serial, int32_t& x, int32_t& y)
    {
        const QMObjectPtr item = m_world.manager->FindObject(serial);
        if (item == nullptr)
            return nullptr;
        auto sprite =
            std::dynamic_pointer_cast<QMObjectComponentSprite>(item->GetComponent(kComponentGraphics));
        NiPoint3 corners[4];
        if (sprite == nullptr || !sprite->GetPickCorners(corners))
            return nullptr;
        const NiPoint3 bottom = (corners[0] + corners[1]) * 0.5f;
        const NiPoint3 top = (corners[2] + corners[3]) * 0.5f;
        if (!m_viewer->WorldToScreen(bottom + (top - bottom) * 0.35f, x, y))
            return nullptr;
        return sprite;
    }
};

TEST_F(DemoWorldFrameGlTest, TheGroundAndItsStaticsAroundThePlayer)
{
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    const qm::test::Image frame = DrawFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    // The statics went into the draw lists of their areas and were drawn from layers 1 and 2.
    EXPECT_GT(QMSceneGraph::GetDrawListChunkCount(), 0u);
    EXPECT_GT(QMSceneGraph::GetLayer(QMSceneGraph::kLayerDrawKind0)->GetChildCount(), 0u);
    // The server's items went into their area's server lists, drawn from layer 3.
    EXPECT_GT(QMSceneGraph::GetLayer(QMSceneGraph::kLayerDrawKind2)->GetChildCount(), 0u);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "demo_world", frame));

    // The tree's crown, a third of its height below its top: the tree is the first object.
    const std::shared_ptr<IQMObject> tree = StaticAt(kTreeX, kTreeY, kTreeType);
    ASSERT_NE(tree, nullptr);
    const auto sprite =
        std::dynamic_pointer_cast<QMObjectComponentSprite>(tree->GetComponent(kComponentGraphics));
    ASSERT_NE(sprite, nullptr);
    NiPoint3 corners[4];
    ASSERT_TRUE(sprite->GetPickCorners(corners)); // bottom-left, bottom-right, top-left, top-right
    const NiPoint3 bottom = (corners[0] + corners[1]) * 0.5f;
    const NiPoint3 top = (corners[2] + corners[3]) * 0.5f;
    PickAtPoint(bottom + (top - bottom) * 0.65f);
    const QMTarget& target = *m_viewer->GetTarget();
    ASSERT_GE(target.GetObjectCount(), 1);
    EXPECT_EQ(target.GetObject(0), tree);
    // The tree is drawn there in its own unhued texels: the crown's leaf colours (red 20, green
    // 120 to 200, blue 30) hide the ground.
    const uint8_t* const crown =
        frame.At(static_cast<uint32_t>(m_shell.mouseX), static_cast<uint32_t>(m_shell.mouseY));
    EXPECT_NEAR(crown[0], 20, 2);
    EXPECT_GE(crown[1], 118);
    EXPECT_LE(crown[1], 202);
    EXPECT_NEAR(crown[2], 30, 2);

    // Beside the tree, at its trunk's height but off its crown, only ground.
    PickAtPoint(bottom + (corners[1] - corners[0]) * 0.45f + (top - bottom) * 0.05f);
    EXPECT_EQ(target.GetObjectCount(), 0);
    EXPECT_GE(target.GetTerrainPointCount(), 1u);

    // The middle of an open cell at the cell's average height: that cell is the first point.
    const auto z = static_cast<float>(m_manager->GetTerrainAverageZ(kGroundX, kGroundY));
    PickAtPoint(m_viewer->CellToRender(kGroundX + 0.5f, kGroundY + 0.5f, z));
    EXPECT_EQ(target.GetObjectCount(), 0);
    ASSERT_GE(target.GetTerrainPointCount(), 1u);
    EXPECT_EQ(target.GetTerrainPoint(0).x, kGroundX);
    EXPECT_EQ(target.GetTerrainPoint(0).y, kGroundY);

    // The bag on the ground in its own unhued brown (red over green over blue); the stack of
    // pale coins in hue 33, whose ramp is green: green leads both other channels there.
    using namespace scripted_world;
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_NE(ItemSprite(kRecordItem, x, y), nullptr);
    const uint8_t* const bag = frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    EXPECT_GT(bag[0], bag[1] + 30);
    EXPECT_GT(bag[1], bag[2] + 30);
    ASSERT_NE(ItemSprite(kStack, x, y), nullptr);
    EXPECT_EQ(m_world.manager->FindObject(kStack)->GetHue(), kStackHue);
    const HueBitmap hue = MakeDemoHue(kStackHue);
    ASSERT_GT((hue.representative >> 8) & 0xFFu, (hue.representative & 0xFFu) + 60);
    const uint8_t* const stack = frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    EXPECT_GT(stack[1], stack[0] + 30);
    EXPECT_GT(stack[1], stack[2] + 30);
    // The brazier burns beside them.
    EXPECT_NE(ItemSprite(kAnimatedItem, x, y), nullptr);
}
} // namespace demoworldframe
