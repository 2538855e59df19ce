// Drawing the world's layers: the fixed layer order, the depth pre-pass through the override
// sorter, foliage by setting, a lost device, and every geometry's own shader after the pass.
#include "engine/core/NiCamera.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVisibleArray.h"
#include "net/core/GameServerConnection.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMShaderOverrideSorter.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/TestShaderFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
class DrawingShell final : public IWorldViewerShell
{
public:
    bool GetCircleOfTransparency() override { return circle; }
    bool GetDisplayFoliage() override { return foliage; }
    bool circle = false;
    bool foliage = true;
};

// Records, per drawn shape, the shader of the material active while it was drawn.
class ShaderRecordingRenderer final : public TestRenderer
{
public:
    void RenderTriShape(NiTriShape* shape) override
    {
        TestRenderer::RenderTriShape(shape);
        NiMaterial* const material = shape->GetActiveMaterial();
        auto* const single = dynamic_cast<NiSingleShaderMaterial*>(material);
        shaders.push_back(single != nullptr ? single->GetShader() : nullptr);
    }
    std::vector<NiShader*> shaders;
};

// A factory that answers the one shader it was given, by name.
class OneShaderFactory final : public TestShaderFactory
{
public:
    explicit OneShaderFactory(NiShader* shader) : m_shader(shader) {}
    NiShader* RetrieveShader(const char* name, uint32_t, bool) override
    {
        return m_shader->GetName() == NiFixedString(name) ? m_shader.operator->() : nullptr;
    }

private:
    NiShaderPtr m_shader;
};

NiShader* MakeShader(const char* name)
{
    auto* const shader = new NiShader;
    shader->SetName(NiFixedString(name));
    return shader;
}

class WorldDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        renderer = new ShaderRecordingRenderer;
    }
    void TearDown() override
    {
        DestroyWorldViewer();
        DestroyGameServerConnection();
        // Engine objects go before the engine does.
        shapes.clear();
        layerShapes.clear();
        ownShaders.clear();
        renderer = nullptr;
        NiShaderFactory::Shutdown();
        NiShutdown();
    }

    // One always-visible shape per layer, each with a shader of its own (none on layer 7).
    QMWorldViewer& StartWithShapes()
    {
        QMWorldViewer& viewer = *CreateWorldViewer();
        for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
        {
            NiTriShapePtr shape = new NiTriShape;
            if (layer != QMSceneGraph::kLayerDrawKind5)
            {
                ownShaders[layer] = MakeShader(("Own" + std::to_string(layer)).c_str());
                shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(ownShaders[layer], true));
            }
            QMSceneGraph::AttachToLayer(layer, shape);
            // Large enough to meet every frustum.
            shape->SetWorldBound(NiBound(NiPoint3(0, 0, 0), 1.0e6f));
            QMSceneGraph::GetLayer(layer)->SetWorldBound(NiBound(NiPoint3(0, 0, 0), 1.0e6f));
            shapes[shape.operator->()] = layer;
            layerShapes[layer] = shape;
        }
        return viewer;
    }

    std::vector<int32_t> DrawnLayers() const
    {
        std::vector<int32_t> layers;
        for (const TestRenderer::DrawRecord& draw : renderer->GetDraws())
        {
            layers.push_back(shapes.at(draw.object));
        }
        return layers;
    }

    void OpenFrame()
    {
        ASSERT_TRUE(renderer->BeginFrame());
        ASSERT_TRUE(renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(), 7));
        clearsBefore = renderer->GetClears().size();
    }
    void CloseFrame()
    {
        renderer->EndUsingRenderTargetGroup();
        renderer->EndFrame();
        renderer->DisplayFrame();
    }

    size_t DepthClears() const
    {
        size_t count = 0;
        const auto& clears = renderer->GetClears();
        for (size_t i = clearsBefore; i < clears.size(); ++i)
        {
            count += clears[i].first == NiRenderer::CLEAR_ZBUFFER ? 1 : 0;
        }
        return count;
    }

    DrawingShell shell;
    ScopedService<IWorldViewerShell> shellSlot{&shell};
    size_t clearsBefore = 0;
    NiPointer<ShaderRecordingRenderer> renderer;
    std::map<const void*, int32_t> shapes;
    std::map<int32_t, NiTriShapePtr> layerShapes;
    std::map<int32_t, NiShaderPtr> ownShaders;
};

TEST_F(WorldDrawingTest, LayersAreDrawnInTheirFixedOrder)
{
    struct Case
    {
        bool circle;
        bool foliage;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {false, false, {0, 1, 2, 3, 11, 6, 7}},
        {false, true, {0, 1, 2, 3, 11, 6, 7, 9}},
        {true, false, {1, 10, 0, 1, 2, 3, 11, 6, 7}},
        {true, true, {1, 10, 0, 1, 2, 3, 11, 6, 7, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "circle " << c.circle << " foliage " << c.foliage);
        shell.circle = c.circle;
        shell.foliage = c.foliage;
        QMWorldViewer& viewer = StartWithShapes();
        OpenFrame();
        renderer->ClearDraws();
        EXPECT_TRUE(viewer.RenderWorld(viewer.GetCamera()));
        EXPECT_EQ(DrawnLayers(), c.order);
        // The depth is cleared once, between the pre-pass and the main pass, only with the circle.
        EXPECT_EQ(DepthClears(), c.circle ? 1u : 0u);
        CloseFrame();
        DestroyWorldViewer();
        shapes.clear();
        layerShapes.clear();
    }
}

TEST_F(WorldDrawingTest, PrePassDrawsWithTheOverrideShaderAndGivesEveryShaderBack)
{
    shell.circle = true;
    NiShaderPtr depthOnly = MakeShader("QMSpriteShaderDepthOnly");
    QMWorldViewer& viewer = StartWithShapes();
    viewer.GetOverrideSorter()->SetOverrideShader(depthOnly);
    const NiAccumulatorPtr installed = renderer->GetSorter();
    OpenFrame();
    renderer->ClearDraws();
    ASSERT_TRUE(viewer.RenderWorld(viewer.GetCamera()));

    ASSERT_GE(renderer->shaders.size(), 2u);
    EXPECT_EQ(renderer->shaders[0], depthOnly.operator->()); // layer 1
    EXPECT_EQ(renderer->shaders[1], depthOnly.operator->()); // layer 10
    EXPECT_EQ(renderer->shaders[2], ownShaders[0].operator->());
    EXPECT_EQ(renderer->GetSorter(), installed.operator->());
    for (const auto& [layer, shape] : layerShapes)
    {
        SCOPED_TRACE(layer);
        auto* const single = dynamic_cast<NiSingleShaderMaterial*>(shape->GetActiveMaterial());
        if (layer == QMSceneGraph::kLayerDrawKind5)
        {
            EXPECT_EQ(shape->GetActiveMaterial(), nullptr);
        }
        else
        {
            ASSERT_NE(single, nullptr);
            EXPECT_EQ(single->GetShader(), ownShaders[layer].operator->());
        }
    }
    // Drawing again adds no material to the drawn geometry.
    const uint32_t materials = layerShapes[1]->GetMaterialCount();
    renderer->ClearDraws();
    viewer.RenderWorld(viewer.GetCamera());
    EXPECT_EQ(layerShapes[1]->GetMaterialCount(), materials);
    CloseFrame();
}

TEST_F(WorldDrawingTest, LostDeviceDrawsNothingAndKeepsTheSorter)
{
    shell.circle = true;
    QMWorldViewer& viewer = StartWithShapes();
    const NiAccumulatorPtr installed = renderer->GetSorter();
    OpenFrame();
    renderer->ClearDraws();
    renderer->SetDeviceLost(true);
    EXPECT_FALSE(viewer.RenderWorld(viewer.GetCamera()));
    EXPECT_TRUE(renderer->GetDraws().empty());
    EXPECT_EQ(DepthClears(), 0u);
    EXPECT_EQ(renderer->GetSorter(), installed.operator->());
    renderer->SetDeviceLost(false);
    CloseFrame();
}

TEST_F(WorldDrawingTest, NoRendererDrawsNothing)
{
    QMWorldViewer& viewer = StartWithShapes();
    renderer = nullptr;
    EXPECT_FALSE(viewer.RenderWorld(viewer.GetCamera()));
}

TEST_F(WorldDrawingTest, InitTakesTheDepthOnlyShaderFromTheFactory)
{
    NiShaderPtr depthOnly = MakeShader("QMSpriteShaderDepthOnly");
    NiShaderFactory::SetInstance(new OneShaderFactory(depthOnly));
    QMWorldViewer& viewer = *CreateWorldViewer();
    ASSERT_NE(viewer.GetOverrideSorter(), nullptr);
    EXPECT_EQ(viewer.GetOverrideSorter()->GetOverrideShader(), depthOnly.operator->());
    viewer.Shutdown();
    EXPECT_EQ(viewer.GetOverrideSorter(), nullptr);
}

TEST_F(WorldDrawingTest, SorterDrawsNothingForAnEmptyArrayAndRestoresANullShader)
{
    QMShaderOverrideSorterPtr sorter = new QMShaderOverrideSorter;
    NiShaderPtr depthOnly = MakeShader("DepthOnlyForSorter");
    sorter->SetOverrideShader(depthOnly);
    NiVisibleArray visible(4, 4);
    sorter->RegisterObjectArray(visible);
    EXPECT_TRUE(renderer->GetDraws().empty());

    NiTriShapePtr bare = new NiTriShape;
    visible.Add(*bare);
    sorter->RegisterObjectArray(visible);
    ASSERT_EQ(renderer->shaders.size(), 1u);
    EXPECT_EQ(renderer->shaders[0], depthOnly.operator->());
    EXPECT_EQ(bare->GetActiveMaterial(), nullptr);
    EXPECT_EQ(bare->ComputeShaderFromMaterial(), nullptr);
}
} // namespace
