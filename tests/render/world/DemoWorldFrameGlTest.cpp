// The demonstration world around the player streamed, built by the chunk jobs (ground and
// statics) and drawn through the world viewer, compared with its reference frame; then picks at
// known points of that frame: a tree's crown names the tree, open ground the cell under it.
#include "tests/support/render/WorldFrameFixture.h"

#include "render/components/QMObjectComponentSprite.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMTarget.h"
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
};

TEST_F(DemoWorldFrameGlTest, TheGroundAndItsStaticsAroundThePlayer)
{
    StreamAroundPlayer();
    const qm::test::Image frame = DrawFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    // The statics went into the draw lists of their areas and were drawn from layers 1 and 2.
    EXPECT_GT(QMSceneGraph::GetDrawListChunkCount(), 0u);
    EXPECT_GT(QMSceneGraph::GetLayer(QMSceneGraph::kLayerDrawKind0)->GetChildCount(), 0u);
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
}
} // namespace demoworldframe
