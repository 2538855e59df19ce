// The fixed-function default shader's passes drawn on the OpenGL back-end: one quad per property
// fixture in its own 32 x 32 tile of a 96 x 64 frame (base map replacing and modulating, base and
// glow over a full pass, three decals without BLENDTEXTUREALPHA, fog over two passes, bump maps
// on a device without bump support, a projected light cut by its clipping plane), compared with
// references and checked exactly where the texels decide the colour.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDevice.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace defaultshadergl
{
namespace d3d = plat::d3d9;

constexpr uint32_t kWidth = 96;
constexpr uint32_t kHeight = 64;
constexpr uint32_t kTile = 32;
constexpr uint32_t kBackground = 0x1F1F1F; // the clear colour 0.125 of 255

// The OpenGL device offers every texture operation; a device without some of them is the default
// shader as it initialises from such caps.
class LimitedDefaultShader final : public NiD3DDefaultShader
{
public:
    LimitedDefaultShader(bool blendTextureAlpha, bool bump)
        : m_blendTextureAlpha(blendTextureAlpha), m_bump(bump)
    {
    }
    bool Initialize() override
    {
        const bool initialized = NiD3DDefaultShader::Initialize();
        m_bBlendTextureAlpha = m_bBlendTextureAlpha && m_blendTextureAlpha;
        if (!m_bump)
        {
            m_uiBumpOp = d3d::TOP_DISABLE;
        }
        return initialized;
    }

private:
    bool m_blendTextureAlpha;
    bool m_bump;
};

// 2 x 2 texel colours: upper left, upper right, lower left, lower right.
NiPointer<NiSourceTexture> Texels(uint32_t upperLeft, uint32_t upperRight, uint32_t lowerLeft,
                                  uint32_t lowerRight)
{
    return qm::test::MakeTexture(2, 2,
                                 [=](uint32_t x, uint32_t y) {
                                     return y == 0 ? (x == 0 ? upperLeft : upperRight)
                                                   : (x == 0 ? lowerLeft : lowerRight);
                                 });
}

NiPointer<NiSourceTexture> Solid(uint32_t argb)
{
    return Texels(argb, argb, argb, argb);
}

// Point-sampled, clamped, first coordinate set.
NiTexturingProperty::Map* MapOf(NiTexture* texture)
{
    return new NiTexturingProperty::Map(texture, 0, 0, 0);
}

uint32_t Rgb(const qm::test::Image& frame, uint32_t x, uint32_t y)
{
    const uint8_t* p = frame.At(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

class DefaultShaderGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kWidth, kHeight),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
        // Looking along +x, up +y, right +z: 16 pixels a unit.
        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-3.0f, 3.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spCamera->Update(0.0f);
    }
    void TearDown() override
    {
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                {
                    messages += message + "\n";
                }
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        NiDX9RenderState::SetStageCounts(8, 16, 8);
        m_kTiles.clear();
        m_kShaders.clear();
        m_spCamera = nullptr;
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    struct Tile
    {
        NiPointer<NiNode> root;
        uint32_t stages = 8;
    };

    // A quad over the middle 24 x 24 pixels of tile (column, row), facing the camera, in one
    // vertex colour, drawn with the material and the texturing property; more properties and
    // effects may be added to the returned shape.
    NiTriShape* AddQuad(uint32_t column, uint32_t row, const NiColorA& color, NiTexturingProperty* texturing,
                        NiMaterial* material, uint32_t stages = 8)
    {
        const float right = -2.0f + 2.0f * static_cast<float>(column);
        const float up = 1.0f - 2.0f * static_cast<float>(row);
        const float h = 0.75f;
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        positions[0] = NiPoint3(5.0f, up + h, right - h);
        positions[1] = NiPoint3(5.0f, up + h, right + h);
        positions[2] = NiPoint3(5.0f, up - h, right - h);
        positions[3] = NiPoint3(5.0f, up - h, right + h);
        auto* normals = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        auto* colors = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * 4));
        auto* uvs = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 4));
        const NiPoint2 corners[4] = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
        for (int i = 0; i < 4; ++i)
        {
            normals[i] = NiPoint3(-1.0f, 0.0f, 0.0f);
            colors[i] = color;
            uvs[i] = corners[i];
        }
        auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
        const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(triangles, list, sizeof(list));
        auto* shape =
            new NiTriShape(new NiTriShapeData(4, positions, normals, colors, uvs, 1, 0, 2, triangles));
        // Unlit: the vertex colour is the emissive colour.
        auto* vertexColors = new NiVertexColorProperty;
        vertexColors->SetFlags(0x10);
        shape->AttachProperty(vertexColors);
        shape->AttachProperty(texturing);
        shape->ApplyAndSetActiveMaterial(material);
        Tile tile;
        tile.root = new NiNode;
        tile.root->AttachChild(shape);
        tile.stages = stages;
        m_kTiles.push_back(tile);
        return shape;
    }

    NiD3DDefaultShader* Limited(bool blendTextureAlpha, bool bump)
    {
        NiPointer<NiD3DDefaultShader> shader = new LimitedDefaultShader(blendTextureAlpha, bump);
        EXPECT_TRUE(shader->Initialize());
        m_kShaders.push_back(shader);
        return shader;
    }

    // Each tile drawn with its own stage count, all in one frame. A device never gains stages, and
    // one stage disables none after it: the tiles of one stage go first, before any later stage
    // was used.
    qm::test::Image Draw()
    {
        qm::test::Image frame;
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
        std::vector<Tile> ordered;
        for (const bool oneStage : {true, false})
        {
            for (const Tile& tile : m_kTiles)
            {
                if ((tile.stages == 1) == oneStage)
                {
                    ordered.push_back(tile);
                }
            }
        }
        for (Tile& tile : ordered)
        {
            tile.root->UpdatePropertiesDownward(nullptr);
            tile.root->UpdateEffectsDownward(nullptr);
            tile.root->Update(0.0f);
            NiDX9RenderState::SetStageCounts(tile.stages, tile.stages, tile.stages);
            NiVisibleArray visible(4, 4);
            NiCullingProcess culler(&visible);
            NiDrawScene(m_spCamera, tile.root, culler);
        }
        NiDX9RenderState::SetStageCounts(8, 16, 8);
        m_spRenderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_spRenderer->EndFrame());
        d3d::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, frame));
            back->Release();
        }
        EXPECT_TRUE(m_spRenderer->DisplayFrame());
        return frame;
    }

    // The pixel in the middle of one quarter of a tile's quad (0 upper left ... 3 lower right).
    static uint32_t Quarter(const qm::test::Image& frame, uint32_t column, uint32_t row, uint32_t quarter)
    {
        const uint32_t x = column * kTile + 4 + 6 + (quarter % 2) * 12;
        const uint32_t y = row * kTile + 4 + 6 + (quarter / 2) * 12;
        return Rgb(frame, x, y);
    }

    NiDX9RendererPtr m_spRenderer;
    NiPointer<NiCamera> m_spCamera;
    std::vector<Tile> m_kTiles;
    std::vector<NiPointer<NiD3DDefaultShader>> m_kShaders;
};

TEST_F(DefaultShaderGlTest, PropertyFixturesMatchTheirReference)
{
    NiMaterial* fixedFunction = m_spRenderer->GetDefaultShaderMaterial();
    ASSERT_NE(fixedFunction, nullptr);
    const NiPointer<NiSourceTexture> colours = Texels(0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu);

    // Apply mode 0 (replace): the texels alone, whatever the vertex colour.
    auto* replace = new NiTexturingProperty;
    replace->SetApplyMode(0);
    replace->SetMap(NiTexturingProperty::BASE_INDEX, MapOf(colours));
    AddQuad(0, 0, NiColorA(0.25f, 0.25f, 0.25f, 1.0f), replace, fixedFunction);

    // Apply mode 2 (modulate): the texels times a half-grey vertex colour.
    auto* modulate = new NiTexturingProperty;
    modulate->SetApplyMode(2);
    modulate->SetMap(NiTexturingProperty::BASE_INDEX, MapOf(colours));
    AddQuad(1, 0, NiColorA(0.5f, 0.5f, 0.5f, 1.0f), modulate, fixedFunction);

    // One texture a pass: the base fills the first pass, the glow is added in a second.
    auto* glow = new NiTexturingProperty;
    glow->SetApplyMode(0);
    glow->SetMap(NiTexturingProperty::BASE_INDEX,
                 MapOf(Texels(0xFF800000u, 0xFF008000u, 0xFF000000u, 0xFF404040u)));
    glow->SetMap(NiTexturingProperty::GLOW_INDEX, MapOf(Solid(0xFF000060u)));
    AddQuad(2, 0, NiColorA(1, 1, 1, 1), glow, fixedFunction, 1);

    // Three decals over a grey base, each a pass of its own blended by its alpha.
    auto* decals = new NiTexturingProperty;
    decals->SetApplyMode(0);
    decals->SetMap(NiTexturingProperty::BASE_INDEX, MapOf(Solid(0xFF808080u)));
    decals->SetDecalMap(0, MapOf(Texels(0xFFFF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u)));
    decals->SetDecalMap(1, MapOf(Texels(0x0000FF00u, 0xFF00FF00u, 0x0000FF00u, 0x0000FF00u)));
    decals->SetDecalMap(2, MapOf(Texels(0x000000FFu, 0x000000FFu, 0xFF0000FFu, 0x000000FFu)));
    AddQuad(0, 1, NiColorA(1, 1, 1, 1), decals, NiSingleShaderMaterial::Create(Limited(false, true), true));

    // Fog over a two-pass draw: both passes fog to black, a last pass adds the fog colour.
    auto* fogged = new NiTexturingProperty;
    fogged->SetApplyMode(0);
    fogged->SetMap(NiTexturingProperty::BASE_INDEX, MapOf(Solid(0xFF800000u)));
    fogged->SetMap(NiTexturingProperty::GLOW_INDEX, MapOf(Solid(0xFF000060u)));
    NiTriShape* foggedShape = AddQuad(1, 1, NiColorA(1, 1, 1, 1), fogged, fixedFunction, 1);
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetFogFunction(NiFogProperty::FOG_Z_LINEAR);
    fog->SetDepth(0.75f);
    fog->SetFogColor(NiColor(0.0f, 1.0f, 1.0f));
    foggedShape->AttachProperty(fog);

    // A bump map on a device without bump support is left out; the environment map is added.
    auto* bumped = new NiTexturingProperty;
    bumped->SetApplyMode(0);
    bumped->SetMap(NiTexturingProperty::BASE_INDEX, MapOf(Solid(0xFF808080u)));
    auto* bump = new NiTexturingProperty::BumpMap;
    bump->SetTexture(Solid(0xFF8080FFu));
    bumped->SetMap(NiTexturingProperty::BUMP_INDEX, bump);
    AddQuad(2, 1, NiColorA(1, 1, 1, 1), bumped, NiSingleShaderMaterial::Create(Limited(true, false), true));
    NiPointer<NiTextureEffect> environment = new NiTextureEffect;
    environment->SetEffectTexture(Solid(0xFF004000u));
    environment->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
    environment->SetTextureCoordGen(NiTextureEffect::SPHERE_MAP);
    environment->AttachAffectedNode(m_kTiles.back().root);
    m_kTiles.back().root->AttachChild(environment);

    const qm::test::Image frame = Draw();
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(Rgb(frame, 1, 1), kBackground);
    const uint32_t texels[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu};
    for (uint32_t q = 0; q < 4; ++q)
    {
        SCOPED_TRACE(q);
        EXPECT_EQ(Quarter(frame, 0, 0, q), texels[q]);
        const uint32_t half = ((texels[q] >> 1) & 0x7F7F7Fu);
        const uint32_t got = Quarter(frame, 1, 0, q);
        // Half of 255 rounds either way.
        for (int shift = 0; shift < 24; shift += 8)
        {
            EXPECT_NEAR(
                static_cast<int>((got >> shift) & 0xFF),
                static_cast<int>((half >> shift) & 0xFF) + (((texels[q] >> shift) & 0xFF) != 0 ? 1 : 0), 1);
        }
    }
    EXPECT_EQ(Quarter(frame, 2, 0, 0), 0x800060u);
    EXPECT_EQ(Quarter(frame, 2, 0, 1), 0x008060u);
    EXPECT_EQ(Quarter(frame, 2, 0, 2), 0x000060u);
    EXPECT_EQ(Quarter(frame, 2, 0, 3), 0x4040A0u);
    EXPECT_EQ(Quarter(frame, 0, 1, 0), 0xFF0000u);
    EXPECT_EQ(Quarter(frame, 0, 1, 1), 0x00FF00u);
    EXPECT_EQ(Quarter(frame, 0, 1, 2), 0x0000FFu);
    EXPECT_EQ(Quarter(frame, 0, 1, 3), 0x808080u);
    // Fog: with f the share of the object, red is 0x80·f, green the fog's 255·(1 − f) and blue
    // both: 0x60·f + 255·(1 − f). The passes fogged to black and the fog pass add up to that.
    const uint32_t foggedPixel = Quarter(frame, 1, 1, 0);
    const double f = static_cast<double>(foggedPixel >> 16) / 128.0;
    EXPECT_GT(f, 0.1);
    EXPECT_LT(f, 0.9);
    EXPECT_NEAR(static_cast<double>((foggedPixel >> 8) & 0xFF), 255.0 * (1.0 - f), 3.0);
    EXPECT_NEAR(static_cast<double>(foggedPixel & 0xFF), 96.0 * f + 255.0 * (1.0 - f), 3.0);
    EXPECT_EQ(Quarter(frame, 1, 1, 3), foggedPixel);
    EXPECT_EQ(Quarter(frame, 2, 1, 0), 0x80C080u);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/shaders/golden"),
                                        "default_shader_fixtures", frame));
}
// A projected light over a modulated white base, its texture laid once over the quad of tile
// (0, 0) and its clipping plane through the quad's middle: the half in front of the plane lit by
// the light's texels, the other black.
TEST_F(DefaultShaderGlTest, ProjectedLightWithAClippingPlaneMatchesItsReference)
{
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(2);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, MapOf(Solid(0xFFFFFFFFu)));
    AddQuad(0, 0, NiColorA(1, 1, 1, 1), texturing, m_spRenderer->GetDefaultShaderMaterial());
    NiPointer<NiTextureEffect> light = new NiTextureEffect;
    light->SetEffectTexture(Texels(0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u));
    light->SetTextureType(NiTextureEffect::PROJECTED_LIGHT);
    light->SetTextureCoordGen(NiTextureEffect::WORLD_PARALLEL);
    light->SetTextureFilter(0);
    light->SetTextureClamp(0);
    // The quad spans right -2.75..-1.25 and up 0.25..1.75: u runs along right, v down. Pixel
    // centres sit on whole pixels, so the texel edges and the plane are moved half a pixel off
    // them (1/48 of the texture, 1/32 of a unit): no centre falls on an edge.
    NiMatrix3 projection;
    projection.MakeZero();
    projection.SetEntry(0, 2, 1.0f / 1.5f);
    projection.SetEntry(1, 1, -1.0f / 1.5f);
    light->SetModelProjectionMatrix(projection);
    light->SetModelProjectionTranslation(
        NiPoint3(2.75f / 1.5f + 1.0f / 48.0f, 1.75f / 1.5f + 1.0f / 48.0f, 0.0f));
    light->SetClippingPlaneEnable(true);
    light->SetModelClippingPlane(NiPlane(NiPoint3(0.0f, 0.0f, 1.0f), -2.0f - 1.0f / 32.0f));
    light->AttachAffectedNode(m_kTiles.back().root);
    m_kTiles.back().root->AttachChild(light);

    const qm::test::Image frame = Draw();
    // The side in front of the plane (right) shows the light's right column of texels, the side
    // behind it is cut off.
    EXPECT_EQ(Quarter(frame, 0, 0, 0), 0u);
    EXPECT_EQ(Quarter(frame, 0, 0, 2), 0u);
    EXPECT_EQ(Quarter(frame, 0, 0, 1), 0x00FF00u);
    EXPECT_EQ(Quarter(frame, 0, 0, 3), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 48, 16), kBackground);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/shaders/golden"),
                                        "default_shader_projected_light", frame));
}
} // namespace defaultshadergl
