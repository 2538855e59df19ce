// Drawing real geometry: the alpha accumulator's order (opaque as registered, blended farthest
// first), its flags, geometry without a property state, drawing without a sorter, culling into a
// visible array, and 3-D views and processors that draw.
#include "engine/core/Ni3DRenderView.h"
#include "engine/core/NiAlphaAccumulator.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiViewRenderClick.h"
#include "engine/core/NiVisibleArray.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using DrawOrderTest = EngineTest;

enum class Alpha
{
    None,
    Opaque,
    Blended,
    BlendedNoSort
};

NiTriShapePtr MakeShape(const NiPoint3& centre, float radius, Alpha alpha, bool updateProperties = true)
{
    NiTriShapePtr shape = new NiTriShape;
    if (alpha != Alpha::None)
    {
        NiAlphaPropertyPtr property = new NiAlphaProperty;
        property->SetAlphaBlending(alpha != Alpha::Opaque);
        property->SetNoSorter(alpha == Alpha::BlendedNoSort);
        shape->AttachProperty(property);
    }
    if (updateProperties)
    {
        shape->UpdateProperties();
    }
    shape->SetWorldBound(NiBound(centre, radius));
    return shape;
}

std::vector<const void*> DrawnObjects(const TestRenderer& renderer)
{
    std::vector<const void*> objects;
    for (const TestRenderer::DrawRecord& draw : renderer.GetDraws())
    {
        objects.push_back(draw.object);
    }
    return objects;
}

const void* Id(NiTriShape* shape)
{
    return shape;
}

TEST_F(DrawOrderTest, OpaqueGeometryIsDrawnAsRegisteredAndBlendedFarthestFirst)
{
    TestRenderer renderer;
    renderer.SetSorter(new NiAlphaAccumulator);
    NiCameraPtr camera = new NiCamera;
    NiTriShapePtr nearBlend = MakeShape(NiPoint3(5, 0, 0), 1, Alpha::Blended);
    NiTriShapePtr opaqueA = MakeShape(NiPoint3(50, 0, 0), 1, Alpha::Opaque);
    NiTriShapePtr farBlend = MakeShape(NiPoint3(20, 0, 0), 1, Alpha::Blended);
    NiTriShapePtr opaqueB = MakeShape(NiPoint3(1, 0, 0), 1, Alpha::Opaque);
    NiTriShapePtr midBlend = MakeShape(NiPoint3(10, 3, 0), 1, Alpha::Blended);
    NiVisibleArray array(8, 8);
    for (NiTriShape* shape : {nearBlend.operator->(), opaqueA.operator->(), farBlend.operator->(),
                              opaqueB.operator->(), midBlend.operator->()})
    {
        array.Add(*shape);
    }
    EXPECT_EQ(NiDrawVisibleArray(camera, array), 5u);
    EXPECT_EQ(DrawnObjects(renderer), (std::vector<const void*>{Id(opaqueA), Id(opaqueB), Id(farBlend),
                                                                Id(midBlend), Id(nearBlend)}));
}

TEST_F(DrawOrderTest, NoSortHintAndNeverSortDrawAtOnce)
{
    TestRenderer renderer;
    NiAlphaAccumulatorPtr sorter = new NiAlphaAccumulator;
    renderer.SetSorter(sorter);
    NiCameraPtr camera = new NiCamera;
    NiTriShapePtr farBlend = MakeShape(NiPoint3(20, 0, 0), 1, Alpha::Blended);
    NiTriShapePtr unsorted = MakeShape(NiPoint3(2, 0, 0), 1, Alpha::BlendedNoSort);
    NiTriShapePtr neverSort = MakeShape(NiPoint3(3, 0, 0), 1, Alpha::Blended);
    neverSort->SetFlags(static_cast<uint16_t>(neverSort->GetFlags() | NiAVObject::NEVER_SORT_MASK));
    NiVisibleArray array(8, 8);
    array.Add(*farBlend);
    array.Add(*unsorted);
    array.Add(*neverSort);
    NiDrawVisibleArray(camera, array);
    EXPECT_EQ(DrawnObjects(renderer), (std::vector<const void*>{Id(unsorted), Id(neverSort), Id(farBlend)}));

    // Without the hint the no-sorter geometry waits and is sorted like any other.
    renderer.ClearDraws();
    sorter->SetObserveNoSortHint(false);
    NiDrawVisibleArray(camera, array);
    EXPECT_EQ(DrawnObjects(renderer), (std::vector<const void*>{Id(neverSort), Id(farBlend), Id(unsorted)}));
}

TEST_F(DrawOrderTest, SortByClosestPointPutsTheLargerSphereNearer)
{
    TestRenderer renderer;
    NiAlphaAccumulatorPtr sorter = new NiAlphaAccumulator;
    renderer.SetSorter(sorter);
    NiCameraPtr camera = new NiCamera;
    NiTriShapePtr small = MakeShape(NiPoint3(10, 0, 0), 1, Alpha::Blended);
    NiTriShapePtr large = MakeShape(NiPoint3(10, 0, 0), 5, Alpha::Blended);
    NiVisibleArray array(8, 8);
    array.Add(*large);
    array.Add(*small);
    sorter->SetSortByClosestPoint(true);
    NiDrawVisibleArray(camera, array);
    // The larger sphere counts as nearer, so it is drawn last.
    EXPECT_EQ(DrawnObjects(renderer), (std::vector<const void*>{Id(small), Id(large)}));
}

TEST_F(DrawOrderTest, GeometryWithoutAPropertyStateIsDrawnAtOnce)
{
    TestRenderer renderer;
    renderer.SetSorter(new NiAlphaAccumulator);
    NiCameraPtr camera = new NiCamera;
    NiTriShapePtr blended = MakeShape(NiPoint3(20, 0, 0), 1, Alpha::Blended);
    NiTriShapePtr stateless = MakeShape(NiPoint3(5, 0, 0), 1, Alpha::Blended, false);
    NiVisibleArray array(8, 8);
    array.Add(*blended);
    array.Add(*stateless);
    NiDrawVisibleArray(camera, array);
    EXPECT_EQ(DrawnObjects(renderer), (std::vector<const void*>{Id(stateless), Id(blended)}));
}

TEST_F(DrawOrderTest, WithoutASorterTheArrayIsDrawnInOrder)
{
    TestRenderer renderer;
    NiCameraPtr camera = new NiCamera;
    NiTriShapePtr a = MakeShape(NiPoint3(20, 0, 0), 1, Alpha::Blended);
    NiTriShapePtr b = MakeShape(NiPoint3(5, 0, 0), 1, Alpha::Opaque);
    NiVisibleArray array(8, 8);
    array.Add(*a);
    array.Add(*b);
    EXPECT_EQ(NiDrawVisibleArray(camera, array), 2u);
    EXPECT_EQ(DrawnObjects(renderer), (std::vector<const void*>{Id(a), Id(b)}));
}

TEST_F(DrawOrderTest, CullingFillsTheArrayAndVirtualAppendLeavesItAlone)
{
    TestRenderer renderer;
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 100));
    camera->Update(0.0f);
    NiNodePtr root = new NiNode;
    NiTriShapePtr inside = MakeShape(NiPoint3(10, 0, 0), 1, Alpha::Opaque);
    NiTriShapePtr behind = MakeShape(NiPoint3(-10, 0, 0), 1, Alpha::Opaque);
    root->AttachChild(inside);
    root->AttachChild(behind);
    root->SetWorldBound(NiBound(NiPoint3(0, 0, 0), 20));
    inside->SetWorldBound(NiBound(NiPoint3(10, 0, 0), 1));
    behind->SetWorldBound(NiBound(NiPoint3(-10, 0, 0), 1));

    NiVisibleArray array(1, 1);
    NiCullingProcess culler(&array);
    culler.Cull(camera, root, nullptr);
    ASSERT_EQ(array.GetCount(), 1u);
    EXPECT_EQ(&array.GetAt(0), static_cast<NiGeometry*>(inside));

    struct Collector : NiCullingProcess
    {
        Collector() : NiCullingProcess(nullptr, true) {}
        void AppendVirtual(NiGeometry& geometry) override { collected.push_back(&geometry); }
        std::vector<NiGeometry*> collected;
    };
    NiVisibleArray untouched(4, 4);
    Collector collector;
    collector.Cull(camera, root, &untouched);
    EXPECT_EQ(untouched.GetCount(), 0u);
    EXPECT_EQ(collector.collected, std::vector<NiGeometry*>{inside});
}

TEST_F(DrawOrderTest, AViewWithoutACullerDrawsEveryGeometryOfItsScenes)
{
    TestRenderer renderer;
    NiNodePtr root = new NiNode;
    NiNodePtr hidden = new NiNode;
    hidden->SetAppCulled(true);
    NiTriShapePtr a = MakeShape(NiPoint3(0, 0, 0), 0, Alpha::Opaque);
    NiTriShapePtr b = MakeShape(NiPoint3(0, 0, 0), 0, Alpha::Opaque);
    root->AttachChild(a);
    root->AttachChild(hidden);
    hidden->AttachChild(b);
    Ni3DRenderViewPtr view = new Ni3DRenderView(nullptr, nullptr);
    view->AppendScene(root);
    NiViewRenderClickPtr click = new NiViewRenderClick;
    click->AppendRenderView(view);
    click->PerformRendering(1);
    EXPECT_EQ(click->GetNumObjectsDrawn(), 2u);
    EXPECT_EQ(DrawnObjects(renderer), (std::vector<const void*>{Id(a), Id(b)}));
}

TEST_F(DrawOrderTest, RightAfterConstructionTheDefaultMaterialLeavesNoActiveMaterial)
{
    TestRenderer renderer;
    NiTriShapePtr shape = MakeShape(NiPoint3(0, 0, 0), 1, Alpha::Opaque);
    renderer.ApplyDefaultMaterial(shape);
    EXPECT_EQ(shape->GetActiveMaterial(), nullptr);
    renderer.SetDefaultMaterial(nullptr);
    renderer.ApplyDefaultMaterial(shape);
    EXPECT_NE(shape->GetActiveMaterial(), nullptr);
}
TEST_F(DrawOrderTest, BatchedShapesDrawWithTheirOwnPropertyState)
{
    TestRenderer renderer;
    NiTriShapePtr shape = MakeShape(NiPoint3(0, 0, 0), 1, Alpha::Opaque);
    renderer.BeginBatch(nullptr, nullptr);
    renderer.BatchRenderShape(shape);
    renderer.EndBatch();
    ASSERT_EQ(renderer.GetDraws().size(), 1u);
    EXPECT_EQ(renderer.GetDraws()[0].kind, "TriShape");
    EXPECT_EQ(renderer.GetDraws()[0].batchPropertyState, shape->GetPropertyState());
}

TEST_F(DrawOrderTest, PurgingASceneReachesItsGeometryData)
{
    TestRenderer renderer;
    NiNodePtr root = new NiNode;
    NiTriShapePtr shape = new NiTriShape(new NiTriShapeData);
    root->AttachChild(shape);
    renderer.PurgeAllRendererData(root);
    EXPECT_EQ(renderer.GetEvents(),
              (std::vector<std::string>{"PurgeAllTextures null", "PurgeGeometryData object"}));
}
} // namespace
