// On the OpenGL device: a generic-material quad drawn through the shader's pipeline and then
// replayed from the cached state recorded during that draw (the two frames match), and a shadow
// map of one quad read back.
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "render/shaders/CachingTriShape.h"
#include "render/shaders/CorvelShadowMapGenerator.h"
#include "render/shaders/RenderStateSnapshot.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;

TEST_F(CachedStateGlTest, AReplayedDrawGivesThePipelinesImage)
{
    GenericShader* shader = MakeGeneric();
    ASSERT_NE(shader, nullptr);
    NiPointer<NiTriShape> quad = LitQuad(-1.5f, 1.5f, 1.5f, -1.5f);
    auto* material = new GenericShaderTexturingProperty;
    material->SetMap(NTP::BASE_INDEX, new NTP::Map(Halves(0xFFFF0000u, 0xFF0000FFu), 0, NTP::CLAMP_S_CLAMP_T,
                                                   NTP::FILTER_NEAREST));
    auto* white = new NiMaterialProperty;
    white->SetAmbientColor(NiColor(1, 1, 1));
    white->SetDiffuseColor(NiColor(1, 1, 1));
    white->SetSpecularColor(NiColor(1, 1, 1));
    auto* shape = static_cast<CachingTriShape*>(Add(
        new CachingTriShape(static_cast<NiTriShapeData*>(quad->GetModelData())), shader, {material, white}));
    Sun();
    ConnectLights();

    qm::test::Image pipeline;
    ASSERT_TRUE(Frame(pipeline, [&] { return shape->RenderAndCache(m_spRenderer); }));
    ASSERT_EQ(shape->GetCacheState(), CachingTriShape::kCacheValid);
    qm::test::Image replayed;
    ASSERT_TRUE(Frame(replayed, [&] { return shape->RenderCached(m_spRenderer); }));

    EXPECT_TRUE(Near(pipeline, 16, 32, 204, 0, 0)) << "the lit red half";
    EXPECT_TRUE(Near(pipeline, 48, 32, 0, 0, 204)) << "the lit blue half";
    ASSERT_EQ(replayed.width, pipeline.width);
    ASSERT_EQ(replayed.height, pipeline.height);
    uint32_t different = 0;
    for (uint32_t y = 0; y < pipeline.height; ++y)
    {
        for (uint32_t x = 0; x < pipeline.width; ++x)
        {
            if (!Near(replayed, x, y, pipeline.At(x, y)[0], pipeline.At(x, y)[1], pipeline.At(x, y)[2], 2))
            {
                ++different;
            }
        }
    }
    EXPECT_EQ(different, 0u);

    // The world matrix goes straight into the record: the replay follows the moved shape.
    shape->SetTranslate(NiPoint3(-1.0f, 0.0f, 0.0f));
    shape->Update(0.0f);
    qm::test::Image moved;
    ASSERT_TRUE(Frame(moved, [&] { return shape->RenderCached(m_spRenderer); }));
    EXPECT_TRUE(Near(moved, 48, 32, 31, 31, 31)) << "the background where the blue half was";
    EXPECT_TRUE(Near(moved, 24, 32, 0, 0, 204)) << "the blue half moved left";
}

// The single-channel map's texels, row by row; empty when it cannot be read.
std::vector<float> ReadMap(NiTexture* texture, uint32_t& width)
{
    NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
    auto* d3dTexture = data != nullptr ? dynamic_cast<plat::d3d9::Texture*>(data->GetD3DTexture()) : nullptr;
    std::vector<float> values;
    plat::d3d9::SurfaceDesc desc;
    plat::d3d9::LockedRect locked;
    if (d3dTexture == nullptr || d3dTexture->GetLevelDesc(0, desc) != plat::d3d9::kOk ||
        desc.format != plat::d3d9::FMT_R32F ||
        d3dTexture->LockRect(0, locked, nullptr, plat::d3d9::LOCK_READONLY) != plat::d3d9::kOk)
    {
        return values;
    }
    width = desc.width;
    values.resize(size_t{desc.width} * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y)
    {
        std::memcpy(&values[size_t{y} * desc.width],
                    static_cast<const uint8_t*>(locked.bits) + size_t{y} * locked.pitch,
                    sizeof(float) * desc.width);
    }
    d3dTexture->UnlockRect(0);
    return values;
}

// A light shining straight up at a small quad in the middle of a larger bound (a second quad in a
// corner): the quad's texels hold its depth, the texels where nothing casts the farthest value.
TEST_F(CachedStateGlTest, AShadowMapHoldsTheCastersDepthAndTheFarthestValueElsewhere)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    factory->InsertLibrary(m_spLibrary);
    NiPointer<CorvelShadowMapGenerator> generator = CorvelShadowMapGenerator::Create(64);
    ASSERT_NE(generator, nullptr);
    ASSERT_NE(generator->GetSorter()->GetOverrideMaterial(), nullptr) << "the shadow-map shader";
    NiPointer<NiDirectionalLight> light = new NiDirectionalLight;
    light->SetRotate(NiMatrix3(NiPoint3(0, 0, 1), NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0)));
    light->Update(0.0f);
    CorvelShadowGenerator::AttachToLight(generator, light);

    // Both faces are drawn: the light camera looks at the quads' backs.
    const auto twoSided = []
    {
        auto* stencil = new NiStencilProperty;
        stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
        return stencil;
    };
    NiPointer<NiNode> scene = new NiNode;
    scene->AttachChild(Add(LitQuad(-0.5f, 0.5f, 0.5f, -0.5f), MakeGeneric(), {twoSided()}));
    NiPointer<NiNode> corner = new NiNode;
    corner->AttachChild(Add(LitQuad(3.5f, 4.0f, 4.0f, 3.5f), MakeGeneric(), {twoSided()}));
    scene->Update(0.0f);
    corner->Update(0.0f);

    ASSERT_TRUE(m_spRenderer->BeginFrame());
    generator->Render(NiPoint3(0, 0, 0), scene, corner, false);
    ASSERT_TRUE(m_spRenderer->EndFrame());
    uint32_t width = 0;
    const std::vector<float> map = ReadMap(generator->GetShadowMapTexture(), width);
    ASSERT_EQ(width, 64u);
    const float farthest = *std::max_element(map.begin(), map.end());
    const float centre = map[32 * 64 + 32];
    EXPECT_LT(centre, farthest) << "the caster's depth";
    EXPECT_GT(centre, 0.0f);
    EXPECT_EQ(map[32 * 64 + 12], farthest) << "nothing casts beside the quad";
    EXPECT_EQ(map[12 * 64 + 32], farthest);
    const float* matrix = generator->GetWorldToLightMatrix();
    EXPECT_NE(matrix[15], 0.0f) << "the light's view x projection is stored";
}
} // namespace
} // namespace genericshadertest
