// Level of detail: range and screen measures, the child a cull shows (stepping down past empty
// slots), the bound derived from the children, level-to-index mapping, and the file form, clone,
// comparison and viewer lines, including range counts the file cannot hold.
#include "engine/scene/NiLODNode.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiLines.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/scene/NiParticles.h"
#include "engine/scene/NiRangeLODData.h"
#include "engine/scene/NiScreenLODData.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class LODNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

NiTriShape* MakeLeaf()
{
    return new NiTriShape(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0,
                          0, 2, geomtest::EngineArray(geomtest::SquareTriangles()));
}

// At the origin looking along +x, 45 degrees to each side.
NiCameraPtr MakeCamera(bool ortho = false)
{
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 1000, ortho));
    camera->Update(0.0f);
    return camera;
}

struct LODScene
{
    NiLODNodePtr m_node = new NiLODNode;
    std::vector<NiTriShape*> m_children;

    explicit LODScene(uint32_t children)
    {
        for (uint32_t i = 0; i < children; ++i)
        {
            m_children.push_back(MakeLeaf());
            m_node->AttachChild(m_children.back());
        }
    }
    // The child a cull from the camera shows (-1 for none) with the node at `distance` along +x.
    int Cull(NiCamera& camera, float distance)
    {
        m_node->SetTranslate(NiPoint3(distance, 0, 0));
        m_node->Update(0.0f);
        NiVisibleArray visible(4, 4);
        NiCullingProcess culler(&visible);
        culler.Cull(&camera, m_node, nullptr);
        if (visible.GetCount() == 0)
        {
            return -1;
        }
        EXPECT_EQ(visible.GetCount(), 1u);
        for (size_t i = 0; i < m_children.size(); ++i)
        {
            if (visible.GetPointerAt(0) == m_children[i])
            {
                return static_cast<int>(i);
            }
        }
        return -2;
    }
};

TEST_F(LODNodeTest, RangesPickTheChildByDistanceAlongTheView)
{
    LODScene scene(2);
    NiRangeLODDataPtr ranges = new NiRangeLODData;
    ranges->SetNumRanges(2);
    ranges->SetRange(0, 0.0f, 10.0f);
    ranges->SetRange(1, 10.0f, 50.0f);
    scene.m_node->SetLODData(ranges);
    NiCameraPtr camera = MakeCamera();

    struct Case
    {
        float m_distance;
        float m_adjust;
        int m_shown;
    };
    const Case cases[] = {{5, 1, 0},   {10, 1, 1}, {49, 1, 1}, {50, 1, -1},
                          {80, 1, -1}, {5, 2, 1},  {25, 2, -1}};
    for (const Case& c : cases)
    {
        camera->SetLODAdjust(c.m_adjust);
        EXPECT_EQ(scene.Cull(*camera, c.m_distance), c.m_shown) << c.m_distance << " adjust " << c.m_adjust;
    }
    // The world values follow the node: scale 2 doubles every range.
    scene.m_node->SetScale(2.0f);
    camera->SetLODAdjust(1.0f);
    EXPECT_EQ(scene.Cull(*camera, 15), 0);
    EXPECT_EQ(ranges->GetWorldCenter(), NiPoint3(15, 0, 0));
    EXPECT_FLOAT_EQ(ranges->GetRangeRecord(1)->m_fWorldFar, 100.0f);
}

TEST_F(LODNodeTest, ScreenProportionsPickTheChildByProjectedSize)
{
    NiScreenLODDataPtr screen = new NiScreenLODData;
    screen->SetBound(NiBound(NiPoint3(0, 0, 0), 1.0f));
    screen->SetNumProportions(2);
    screen->SetProportion(0, 0.5f);
    screen->SetProportion(1, 0.1f);
    NiCameraPtr camera = MakeCamera();
    NiCameraPtr ortho = MakeCamera(true);

    struct Case
    {
        const char* m_name;
        NiCamera* m_camera;
        float m_distance; // the projected size is 1 / distance for the perspective camera
        int m_level;
        int m_shownOfTwo;
    };
    const Case cases[] = {
        {"size 0.6", camera, 1.0f / 0.6f, 0, 0},
        {"size 0.3", camera, 1.0f / 0.3f, 1, 1},
        {"size 0.05, past the last child", camera, 20.0f, 2, 1},
        {"camera inside the sphere", camera, 0.5f, 0, 0},
        {"orthographic: the radius alone", ortho, 20.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        LODScene scene(2);
        scene.m_node->SetLODData(screen);
        EXPECT_EQ(scene.Cull(*c.m_camera, c.m_distance), c.m_shownOfTwo) << c.m_name;
        EXPECT_EQ(screen->GetLODLevel(*c.m_camera, *scene.m_node), c.m_level) << c.m_name;
    }
}

TEST_F(LODNodeTest, ALevelOnAnEmptySlotShowsTheNearestExistingChildBelow)
{
    LODScene scene(3);
    scene.m_node->DetachChildAt(1);
    NiRangeLODDataPtr ranges = new NiRangeLODData;
    ranges->SetNumRanges(4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        ranges->SetRange(i, 10.0f * i, 10.0f * (i + 1));
    }
    scene.m_node->SetLODData(ranges);
    NiCameraPtr camera = MakeCamera();
    EXPECT_EQ(scene.Cull(*camera, 15), 0);
    EXPECT_EQ(scene.Cull(*camera, 25), 2);
    EXPECT_EQ(scene.Cull(*camera, 35), 2);

    // With the measure switched off the index set by hand stays.
    scene.m_node->SetLODActive(false);
    scene.m_node->SetIndex(0);
    EXPECT_EQ(scene.Cull(*camera, 25), 0);
}

TEST_F(LODNodeTest, AnEmptyScreenBoundIsTakenFromTheChildrenOnce)
{
    LODScene scene(2);
    scene.m_children[1]->SetTranslate(NiPoint3(0, 4, 0));
    NiScreenLODDataPtr screen = new NiScreenLODData;
    scene.m_node->SetLODData(screen);
    scene.m_node->SetTranslate(NiPoint3(10, 0, 0));
    scene.m_node->Update(0.0f);
    // Child 1 is not the active child, yet it was brought up to date to lend its bound.
    EXPECT_EQ(scene.m_children[1]->GetWorldTranslate(), NiPoint3(10, 4, 0));
    const NiBound& world = screen->GetWorldBound();
    EXPECT_GT(world.GetRadius(), 0.0f);
    EXPECT_TRUE(scene.m_children[0]->GetWorldBound().IsWithin(world));
    EXPECT_TRUE(scene.m_children[1]->GetWorldBound().IsWithin(world));
    const NiBound model = screen->GetBound();
    EXPECT_NEAR(model.GetCenter().x, world.GetCenter().x - 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(model.GetRadius(), world.GetRadius());

    // From now on the stored bound is carried by the node.
    scene.m_node->SetTranslate(NiPoint3(20, 0, 0));
    scene.m_node->Update(0.0f);
    EXPECT_EQ(screen->GetBound(), model);
    EXPECT_NEAR(screen->GetWorldBound().GetCenter().x, model.GetCenter().x + 20.0f, 1e-4f);
}

TEST_F(LODNodeTest, LevelsMapToRangesByNearDistanceAndToProportions)
{
    NiRangeLODDataPtr ranges = new NiRangeLODData;
    EXPECT_EQ(ranges->GetLODIndex(0), -1);
    ranges->SetNumRanges(4);
    const float nears[] = {10, 0, 10, 30};
    for (uint32_t i = 0; i < 4; ++i)
    {
        ranges->SetRange(i, nears[i], nears[i] + 5);
    }
    const int expected[][2] = {{-3, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 3}, {9, 3}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(ranges->GetLODIndex(e[0]), e[1]) << "level " << e[0];
    }

    NiScreenLODDataPtr screen = new NiScreenLODData;
    screen->SetNumProportions(2);
    EXPECT_EQ(screen->GetLODIndex(-1), 0);
    EXPECT_EQ(screen->GetLODIndex(1), 1);
    EXPECT_EQ(screen->GetLODIndex(5), 2);
}

TEST_F(LODNodeTest, ResizingKeepsTheLeadingEntries)
{
    NiRangeLODDataPtr ranges = new NiRangeLODData;
    ranges->SetNumRanges(3);
    ranges->SetRange(1, 4.0f, 8.0f);
    ranges->SetNumRanges(2);
    float nearDistance = -1.0f;
    float farDistance = -1.0f;
    ranges->GetRange(1, nearDistance, farDistance);
    EXPECT_EQ(nearDistance, 4.0f);
    EXPECT_EQ(farDistance, 8.0f);
    ranges->GetRange(2, nearDistance, farDistance);
    EXPECT_EQ(nearDistance, 4.0f);
    ranges->SetRange(7, 1.0f, 2.0f);
    EXPECT_EQ(ranges->GetNumRanges(), 2u);

    NiScreenLODDataPtr screen = new NiScreenLODData;
    screen->SetNumProportions(2);
    screen->SetProportion(0, 0.25f);
    screen->SetNumProportions(5);
    EXPECT_EQ(screen->GetProportion(0), 0.25f);
    EXPECT_EQ(screen->GetProportion(4), 0.0f);
    EXPECT_EQ(screen->GetProportion(9), 0.0f);
}

NiLODNodePtr RangeNode(float far)
{
    LODScene scene(2);
    NiRangeLODDataPtr ranges = new NiRangeLODData;
    ranges->SetCenter(NiPoint3(1, 2, 3));
    ranges->SetNumRanges(2);
    ranges->SetRange(0, 0.0f, far);
    ranges->SetRange(1, far, 2.0f * far);
    scene.m_node->SetLODData(ranges);
    return scene.m_node;
}

TEST_F(LODNodeTest, RoundTripsBothMeasuresAndCompares)
{
    NiLODNodePtr range = RangeNode(10.0f);
    LODScene screenScene(1);
    NiScreenLODDataPtr screen = new NiScreenLODData;
    screen->SetBound(NiBound(NiPoint3(0, 1, 0), 2.0f));
    screen->SetNumProportions(1);
    screen->SetProportion(0, 0.3f);
    screenScene.m_node->SetLODData(screen);
    LODScene bare(1);

    for (NiLODNode* node : {static_cast<NiLODNode*>(range), static_cast<NiLODNode*>(screenScene.m_node),
                            static_cast<NiLODNode*>(bare.m_node)})
    {
        node->SetLODActive(false);
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({node})));
        auto* loaded = NiDynamicCast(NiLODNode, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->IsEqual(node));
        EXPECT_TRUE(loaded->GetLODActive());
        EXPECT_EQ(loaded->GetIndex(), 0);
        ASSERT_EQ(loaded->GetLODData() == nullptr, node->GetLODData() == nullptr);
        if (node->GetLODData() != nullptr)
        {
            EXPECT_STREQ(loaded->GetLODData()->GetRTTI()->GetName(),
                         node->GetLODData()->GetRTTI()->GetName());
        }
        if (auto* loadedRanges = NiDynamicCast(NiRangeLODData, loaded->GetLODData()))
        {
            EXPECT_EQ(loadedRanges->GetCenter(), NiPoint3(1, 2, 3));
        }
    }

    EXPECT_FALSE(range->IsEqual(screenScene.m_node));
    EXPECT_FALSE(range->IsEqual(bare.m_node));
    EXPECT_FALSE(range->IsEqual(RangeNode(12.0f)));
    EXPECT_TRUE(range->IsEqual(RangeNode(10.0f)));
}

TEST_F(LODNodeTest, ASceneOfTheseClassesLoadsAndSavesToTheSameBytes)
{
    NiNodePtr root = new NiNode;
    NiLODNodePtr range = RangeNode(10.0f);
    LODScene screenScene(2);
    NiScreenLODDataPtr screen = new NiScreenLODData;
    screen->SetNumProportions(1);
    screen->SetProportion(0, 0.2f);
    screenScene.m_node->SetLODData(screen);
    root->AttachChild(range);
    root->AttachChild(screenScene.m_node);
    root->AttachChild(new NiLines(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr));
    NiParticlesDataPtr particles = new NiParticlesData(
        2, geomtest::EngineArray(std::vector<NiPoint3>{{0, 0, 0}, {1, 0, 0}}), nullptr, nullptr,
        geomtest::EngineArray(std::vector<NiQuaternion>{{1, 0, 0, 0}, {0, 0, 1, 0}}), nullptr, nullptr);
    root->AttachChild(new NiParticles(particles));
    root->Update(0.0f);

    const std::vector<uint8_t> first = niftest::SaveScene({root});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, first));
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    EXPECT_TRUE(stream.GetObjectAt(0)->IsEqual(root));
    EXPECT_EQ(niftest::SaveScene({stream.GetObjectAt(0)}), first);
}

TEST_F(LODNodeTest, ACloneOwnsACopyOfTheDataAndMeasuresAgain)
{
    NiLODNodePtr node = RangeNode(10.0f);
    node->SetLODActive(false);
    NiLODNodePtr clone = static_cast<NiLODNode*>(node->Clone());
    ASSERT_NE(clone->GetLODData(), nullptr);
    EXPECT_NE(clone->GetLODData(), node->GetLODData());
    EXPECT_TRUE(clone->GetLODData()->IsEqual(node->GetLODData()));
    EXPECT_TRUE(clone->GetLODActive());
    EXPECT_TRUE(clone->IsEqual(node));
    EXPECT_EQ(clone->GetArrayCount(), 2u);
}

TEST_F(LODNodeTest, CountsTheFileCannotHoldFailTheLoad)
{
    NiRangeLODDataPtr ranges = new NiRangeLODData;
    ranges->SetNumRanges(2);
    NiScreenLODDataPtr screen = new NiScreenLODData;
    screen->SetNumProportions(2);
    // Each record ends with its count and two entries (8 or 16 bytes), then the file's 8-byte
    // top-level list follows.
    const struct
    {
        NiObject* m_object;
        size_t m_countFromEnd;
    } cases[] = {{ranges, 8 + 16 + 4}, {screen, 8 + 8 + 4}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = niftest::SaveScene({c.m_object});
        {
            NiStream stream;
            ASSERT_TRUE(LoadBytes(stream, bytes));
        }
        const size_t at = bytes.size() - c.m_countFromEnd;
        ASSERT_EQ(bytes[at], 2u);
        for (uint32_t count : {3u, 0x10000000u, 0xFFFFFFFFu})
        {
            std::vector<uint8_t> broken = bytes;
            for (int i = 0; i < 4; ++i)
            {
                broken[at + i] = static_cast<uint8_t>(count >> (8 * i));
            }
            NiStream stream;
            EXPECT_FALSE(LoadBytes(stream, broken)) << count;
        }
    }
}

std::vector<std::string> ViewerLines(NiObject* object)
{
    NiViewerStringsArray strings(4, 4);
    object->GetViewerStrings(&strings);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        lines.emplace_back(strings.GetAt(i));
        NiFree(strings.GetAt(i));
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
    {
        if (l == line)
        {
            return true;
        }
    }
    return false;
}

TEST_F(LODNodeTest, ViewerLinesNameTheMeasure)
{
    NiLODNodePtr node = RangeNode(10.0f);
    const std::vector<std::string> lines = ViewerLines(node);
    EXPECT_TRUE(HasLine(lines, "--- NiLODNode ---"));
    EXPECT_TRUE(HasLine(lines, "--- NiRangeLODData ---"));
    EXPECT_TRUE(HasLine(lines, "range[1] = 10   20"));

    LODScene bare(1);
    EXPECT_TRUE(HasLine(ViewerLines(bare.m_node), "NULL LOD Data"));
    NiScreenLODDataPtr screen = new NiScreenLODData;
    screen->SetNumProportions(1);
    screen->SetProportion(0, 0.25f);
    EXPECT_TRUE(HasLine(ViewerLines(screen), "Proportion[0] = 0.25"));
}
} // namespace
