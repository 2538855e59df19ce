// The fixed-function emulation of the OpenGL device: texture-stage operations against CPU
// results, alpha test and blending, lights and fog against reviewed references, cube faces,
// every texture format, and four-matrix vertex blending.
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace d3d = plat::d3d9;
using qm::test::Image;

namespace
{

constexpr uint32_t RS_ZENABLE = 7;
constexpr uint32_t RS_ALPHATESTENABLE = 15;
constexpr uint32_t RS_SRCBLEND = 19;
constexpr uint32_t RS_DESTBLEND = 20;
constexpr uint32_t RS_CULLMODE = 22;
constexpr uint32_t RS_ALPHAREF = 24;
constexpr uint32_t RS_ALPHAFUNC = 25;
constexpr uint32_t RS_ALPHABLENDENABLE = 27;
constexpr uint32_t RS_FOGENABLE = 28;
constexpr uint32_t RS_FOGCOLOR = 34;
constexpr uint32_t RS_FOGSTART = 36;
constexpr uint32_t RS_FOGEND = 37;
constexpr uint32_t RS_TEXTUREFACTOR = 60;
constexpr uint32_t RS_LIGHTING = 137;
constexpr uint32_t RS_AMBIENT = 139;
constexpr uint32_t RS_FOGVERTEXMODE = 140;
constexpr uint32_t RS_VERTEXBLEND = 151;

constexpr uint32_t TSS_COLOROP = 1;
constexpr uint32_t TSS_COLORARG1 = 2;
constexpr uint32_t TSS_COLORARG2 = 3;
constexpr uint32_t TSS_ALPHAOP = 4;
constexpr uint32_t TSS_ALPHAARG1 = 5;
constexpr uint32_t TSS_ALPHAARG2 = 6;
constexpr uint32_t TSS_COLORARG0 = 26;
constexpr uint32_t TSS_TEXTURETRANSFORMFLAGS = 24;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class GlFixedFunctionTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        ASSERT_TRUE(CreateDevice());
        m_device->SetRenderState(RS_CULLMODE, 1);
    }

    void TearDown() override
    {
        for (d3d::BaseTexture* texture : m_owned)
        {
            texture->Release();
        }
        qm::test::GlDeviceFixture::TearDown();
    }

    d3d::Texture* SolidTexture(uint32_t argb)
    {
        d3d::Texture* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(2, 2, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
                  d3d::kOk);
        d3d::LockedRect locked;
        texture->LockRect(0, locked, nullptr, 0);
        for (int y = 0; y < 2; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            row[0] = row[1] = argb;
        }
        texture->UnlockRect(0);
        m_owned.push_back(texture);
        return texture;
    }

    template <class Vertex>
    void Draw(uint32_t fvf, const std::vector<Vertex>& vertices, d3d::PrimitiveType type, uint32_t primitives)
    {
        d3d::VertexBuffer* buffer = nullptr;
        const auto bytes = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
        ASSERT_EQ(m_device->CreateVertexBuffer(bytes, 0, fvf, d3d::POOL_MANAGED, &buffer), d3d::kOk);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        m_device->SetFVF(fvf);
        m_device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        EXPECT_EQ(m_device->DrawPrimitive(type, 0, primitives), d3d::kOk);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    struct ScreenVertex
    {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };

    void ScreenQuad(uint32_t color, float left = 0, float top = 0, float right = 64, float bottom = 64)
    {
        std::vector<ScreenVertex> quad = {{left - 0.5f, top - 0.5f, 0.5f, 1, color, 0, 0},
                                          {right - 0.5f, top - 0.5f, 0.5f, 1, color, 1, 0},
                                          {left - 0.5f, bottom - 0.5f, 0.5f, 1, color, 0, 1},
                                          {right - 0.5f, bottom - 0.5f, 0.5f, 1, color, 1, 1}};
        Draw(d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE | d3d::FVF_TEX1, quad, d3d::PT_TRIANGLESTRIP, 2);
    }

    std::vector<d3d::BaseTexture*> m_owned;
};

struct Rgba
{
    float r, g, b, a;
};

Rgba FromArgb(uint32_t c)
{
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

TEST_F(GlFixedFunctionTest, StageOperationsMatchTheirFormulas)
{
    const uint32_t textureColor = 0x80C04020;
    const uint32_t diffuseColor = 0x40208060;
    const uint32_t factorColor = 0xC0406080;
    const Rgba t = FromArgb(textureColor);
    const Rgba d = FromArgb(diffuseColor);
    const Rgba f = FromArgb(factorColor);
    auto sat = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    struct Case
    {
        uint32_t op;
        const char* name;
        float (*rgb)(float t, float d, float ta, float da, float fa);
    };
    const Case cases[] = {
        {2, "SELECTARG1", [](float t, float, float, float, float) { return t; }},
        {3, "SELECTARG2", [](float, float d, float, float, float) { return d; }},
        {4, "MODULATE", [](float t, float d, float, float, float) { return t * d; }},
        {5, "MODULATE2X", [](float t, float d, float, float, float) { return 2 * t * d; }},
        {6, "MODULATE4X", [](float t, float d, float, float, float) { return 4 * t * d; }},
        {7, "ADD", [](float t, float d, float, float, float) { return t + d; }},
        {8, "ADDSIGNED", [](float t, float d, float, float, float) { return t + d - 0.5f; }},
        {10, "SUBTRACT", [](float t, float d, float, float, float) { return t - d; }},
        {11, "ADDSMOOTH", [](float t, float d, float, float, float) { return t + d - t * d; }},
        {12, "BLENDDIFFUSEALPHA",
         [](float t, float d, float, float da, float) { return t * da + d * (1 - da); }},
        {13, "BLENDTEXTUREALPHA",
         [](float t, float d, float ta, float, float) { return t * ta + d * (1 - ta); }},
        {14, "BLENDFACTORALPHA",
         [](float t, float d, float, float, float fa) { return t * fa + d * (1 - fa); }},
        {16, "BLENDCURRENTALPHA",
         [](float t, float d, float, float da, float) { return t * da + d * (1 - da); }},
    };
    d3d::Texture* texture = SolidTexture(textureColor);
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(RS_TEXTUREFACTOR, factorColor);
    m_device->BeginScene();
    for (const Case& c : cases)
    {
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
        m_device->SetTextureStageState(0, TSS_COLOROP, c.op);
        m_device->SetTextureStageState(0, TSS_COLORARG1, 2); // TEXTURE
        m_device->SetTextureStageState(0, TSS_COLORARG2, 0); // DIFFUSE
        m_device->SetTextureStageState(0, TSS_ALPHAOP, 2);
        m_device->SetTextureStageState(0, TSS_ALPHAARG1, 0);
        ScreenQuad(diffuseColor);
        const Image frame = ReadBackBuffer();
        const uint8_t* pixel = frame.At(32, 32);
        const float expected[3] = {sat(c.rgb(t.r, d.r, t.a, d.a, f.a)), sat(c.rgb(t.g, d.g, t.a, d.a, f.a)),
                                   sat(c.rgb(t.b, d.b, t.a, d.a, f.a))};
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(pixel[channel], expected[channel] * 255.0f, 2.0f) << c.name << " channel " << channel;
        }
    }
    m_device->EndScene();
    m_device->SetTexture(0, nullptr);
}

// A stage argument that its operation does not read is left over from some earlier draw: it
// must neither change the picture nor cost a program of its own, while one that is read does.
TEST_F(GlFixedFunctionTest, OnlyArgumentsAnOperationReadsChooseItsProgram)
{
    struct Case
    {
        const char* name;
        uint32_t colorOp;
        uint32_t alphaOp;
        uint32_t changedState;
        bool read;
    };
    const Case cases[] = {
        {"SELECTARG1, arg2", 2, 2, TSS_COLORARG2, false},
        {"SELECTARG1, arg0", 2, 2, TSS_COLORARG0, false},
        {"SELECTARG2, arg1", 3, 2, TSS_COLORARG1, false},
        {"MODULATE, arg2", 4, 2, TSS_COLORARG2, true},
        {"MULTIPLYADD, arg0", 25, 2, TSS_COLORARG0, true},
        {"alpha SELECTARG1, arg2", 4, 2, TSS_ALPHAARG2, false},
        {"alpha MODULATEALPHA_ADDCOLOR, arg2", 4, 18, TSS_ALPHAARG2, false},
        {"alpha MODULATE, arg2", 4, 4, TSS_ALPHAARG2, true},
    };
    d3d::Texture* texture = SolidTexture(0x80C04020);
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(RS_TEXTUREFACTOR, 0xC0406080);
    m_device->BeginScene();
    for (const Case& c : cases)
    {
        m_device->ClearProgramCache();
        m_device->SetTextureStageState(0, TSS_COLOROP, c.colorOp);
        m_device->SetTextureStageState(0, TSS_COLORARG0, 1); // CURRENT
        m_device->SetTextureStageState(0, TSS_COLORARG1, 2); // TEXTURE
        m_device->SetTextureStageState(0, TSS_COLORARG2, 0); // DIFFUSE
        m_device->SetTextureStageState(0, TSS_ALPHAOP, c.alphaOp);
        m_device->SetTextureStageState(0, TSS_ALPHAARG1, 2);
        m_device->SetTextureStageState(0, TSS_ALPHAARG2, 0);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
        ScreenQuad(0x40208060);
        const Image before = ReadBackBuffer();
        const uint32_t linked = m_device->GetStats().programsLinked;

        m_device->SetTextureStageState(0, c.changedState, 3); // TFACTOR
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
        ScreenQuad(0x40208060);
        EXPECT_EQ(m_device->GetStats().programsLinked, linked + (c.read ? 1u : 0u)) << c.name;
        if (!c.read)
        {
            EXPECT_TRUE(qm::test::ImagesMatch(before, ReadBackBuffer(), {0, 0.0})) << c.name;
        }
    }
    m_device->EndScene();
    m_device->SetTexture(0, nullptr);
}

TEST_F(GlFixedFunctionTest, SecondStageReadsTheFirstStagesResult)
{
    d3d::Texture* texture = SolidTexture(0xFF808080);
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(RS_TEXTUREFACTOR, 0xFF4080C0);
    m_device->SetTextureStageState(0, TSS_COLOROP, 4);   // texture * diffuse
    m_device->SetTextureStageState(1, TSS_COLOROP, 7);   // current + factor
    m_device->SetTextureStageState(1, TSS_COLORARG1, 1); // CURRENT
    m_device->SetTextureStageState(1, TSS_COLORARG2, 3); // TFACTOR
    m_device->SetTextureStageState(1, TSS_ALPHAOP, 2);
    m_device->SetTextureStageState(1, TSS_ALPHAARG1, 1);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    ScreenQuad(0xFF404040);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    const float base = (128.0f / 255.0f) * (64.0f / 255.0f) * 255.0f;
    EXPECT_NEAR(frame.At(10, 10)[0], std::min(255.0f, base + 64.0f), 2.0f);
    EXPECT_NEAR(frame.At(10, 10)[1], std::min(255.0f, base + 128.0f), 2.0f);
    EXPECT_NEAR(frame.At(10, 10)[2], std::min(255.0f, base + 192.0f), 2.0f);
    m_device->SetTexture(0, nullptr);
}

TEST_F(GlFixedFunctionTest, AlphaTestDiscardsAndBlendingMixes)
{
    m_device->SetTextureStageState(0, TSS_COLOROP, 3);
    m_device->SetTextureStageState(0, TSS_COLORARG2, 0);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, 3);
    m_device->SetTextureStageState(0, TSS_ALPHAARG2, 0);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    m_device->SetRenderState(RS_ALPHATESTENABLE, 1);
    m_device->SetRenderState(RS_ALPHAFUNC, 7); // GREATEREQUAL
    m_device->SetRenderState(RS_ALPHAREF, 0x80);
    ScreenQuad(0x7FFF0000, 0, 0, 32, 64);  // alpha 127 < 128: discarded
    ScreenQuad(0x80FF0000, 32, 0, 64, 32); // alpha 128: kept
    m_device->SetRenderState(RS_ALPHATESTENABLE, 0);
    m_device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(RS_SRCBLEND, 5);  // SRCALPHA
    m_device->SetRenderState(RS_DESTBLEND, 6); // INVSRCALPHA
    ScreenQuad(0x4000FF00, 32, 32, 64, 64);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(10, 10)[2], 255);
    EXPECT_EQ(frame.At(10, 10)[0], 0);
    EXPECT_EQ(frame.At(40, 10)[0], 255);
    const float a = 64.0f / 255.0f;
    EXPECT_NEAR(frame.At(40, 40)[1], 255.0f * a, 2.0f);
    EXPECT_NEAR(frame.At(40, 40)[2], 255.0f * (1 - a), 2.0f);
}

// A camera-facing grid of 16 x 16 cells lit from the front: a directional, a point and a spot light.
class GlLightingTest : public GlFixedFunctionTest
{
protected:
    struct LitVertex
    {
        float x, y, z;
        float nx, ny, nz;
    };

    void DrawLitGrid()
    {
        std::vector<LitVertex> vertices;
        const int n = 16;
        for (int row = 0; row < n; ++row)
        {
            for (int col = 0; col < n; ++col)
            {
                const float x0 = -1.0f + 2.0f * col / n;
                const float x1 = -1.0f + 2.0f * (col + 1) / n;
                const float y0 = -1.0f + 2.0f * row / n;
                const float y1 = -1.0f + 2.0f * (row + 1) / n;
                const LitVertex quad[6] = {{x0, y0, 1, 0, 0, -1}, {x1, y0, 1, 0, 0, -1},
                                           {x0, y1, 1, 0, 0, -1}, {x1, y0, 1, 0, 0, -1},
                                           {x1, y1, 1, 0, 0, -1}, {x0, y1, 1, 0, 0, -1}};
                vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
            }
        }
        // Projection: x and y through, z 0..2 to depth 0..1.
        d3d::Matrix projection;
        projection.m[0][0] = 1;
        projection.m[1][1] = 1;
        projection.m[2][2] = 0.5f;
        projection.m[3][3] = 1;
        m_device->SetTransform(d3d::TS_PROJECTION, projection);
        d3d::Material material;
        material.diffuse = {1, 1, 1, 1};
        material.ambient = {1, 1, 1, 1};
        m_device->SetMaterial(material);
        m_device->SetRenderState(RS_LIGHTING, 1);
        m_device->SetRenderState(RS_AMBIENT, 0xFF101010);
        m_device->SetTextureStageState(0, TSS_COLOROP, 3);
        m_device->SetTextureStageState(0, TSS_COLORARG2, 0);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
        Draw(d3d::FVF_XYZ | d3d::FVF_NORMAL, vertices, d3d::PT_TRIANGLELIST,
             static_cast<uint32_t>(vertices.size() / 3));
        m_device->EndScene();
    }
};

TEST_F(GlLightingTest, DirectionalLightShadesByAngle)
{
    d3d::Light light;
    light.type = d3d::LIGHT_DIRECTIONAL;
    light.diffuse = {0.5f, 0.75f, 1.0f, 1.0f};
    light.direction = {0.0f, 0.0f, 1.0f};
    m_device->SetLight(0, light);
    m_device->LightEnable(0, true);
    DrawLitGrid();
    const Image frame = ReadBackBuffer();
    // Facing the light: ambient 16 plus the full diffuse colour.
    EXPECT_NEAR(frame.At(32, 32)[0], 16 + 127.5f, 2.0f);
    EXPECT_NEAR(frame.At(32, 32)[1], 16 + 191.25f, 2.0f);
    EXPECT_NEAR(frame.At(32, 32)[2], 255, 2.0f);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/platform/d3d9/golden"),
                                        "light_directional", frame));
}

TEST_F(GlLightingTest, PointLightFallsOffWithDistance)
{
    d3d::Light light;
    light.type = d3d::LIGHT_POINT;
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.position = {-0.5f, 0.5f, 0.5f};
    light.range = 10.0f;
    light.attenuation0 = 0.5f;
    light.attenuation2 = 2.0f;
    m_device->SetLight(3, light);
    m_device->LightEnable(3, true);
    DrawLitGrid();
    const Image frame = ReadBackBuffer();
    // Pixel (16, 16) lies under the light (y up in the scene, rows down in the image).
    EXPECT_GT(frame.At(16, 16)[0], frame.At(48, 48)[0]);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/platform/d3d9/golden"), "light_point", frame));
}

TEST_F(GlLightingTest, SpotLightLightsItsConeOnly)
{
    d3d::Light light;
    light.type = d3d::LIGHT_SPOT;
    light.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    light.position = {0.0f, 0.0f, -1.0f};
    light.direction = {0.0f, 0.0f, 1.0f};
    light.range = 10.0f;
    light.attenuation0 = 1.0f;
    light.theta = 0.3f;
    light.phi = 0.6f;
    light.falloff = 1.0f;
    m_device->SetLight(1, light);
    m_device->LightEnable(1, true);
    DrawLitGrid();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(32, 32)[0], 255);
    EXPECT_NEAR(frame.At(2, 2)[0], 16, 2.0f) << "outside the cone only the ambient light is left";
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/platform/d3d9/golden"), "light_spot", frame));
}

TEST_F(GlFixedFunctionTest, LinearVertexFogBlendsTowardsTheFogColour)
{
    struct Vertex
    {
        float x, y, z;
        uint32_t color;
    };
    // Left edge at depth 0, right edge at depth 1 (camera space = world space here).
    const std::vector<Vertex> quad = {
        {-1, 1, 0, 0xFFFFFFFF}, {1, 1, 1, 0xFFFFFFFF}, {-1, -1, 0, 0xFFFFFFFF}, {1, -1, 1, 0xFFFFFFFF}};
    d3d::Matrix projection;
    projection.m[0][0] = projection.m[1][1] = projection.m[2][2] = projection.m[3][3] = 1;
    m_device->SetTransform(d3d::TS_PROJECTION, projection);
    m_device->SetRenderState(RS_ZENABLE, 0);
    m_device->SetRenderState(RS_LIGHTING, 0);
    m_device->SetRenderState(RS_FOGENABLE, 1);
    m_device->SetRenderState(RS_FOGVERTEXMODE, 3);
    m_device->SetRenderState(RS_FOGCOLOR, 0xFF0000FF);
    m_device->SetRenderState(RS_FOGSTART, Bits(0.0f));
    m_device->SetRenderState(RS_FOGEND, Bits(1.0f));
    m_device->SetTextureStageState(0, TSS_COLOROP, 3);
    m_device->SetTextureStageState(0, TSS_COLORARG2, 0);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    Draw(d3d::FVF_XYZ | d3d::FVF_DIFFUSE, quad, d3d::PT_TRIANGLESTRIP, 2);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    for (int x : {0, 16, 32, 48, 63})
    {
        // Pixel centre x + 0.5 of 64 is the depth; fog factor = 1 - depth keeps the white.
        const float depth = (static_cast<float>(x) + 0.5f) / 64.0f;
        EXPECT_NEAR(frame.At(static_cast<uint32_t>(x), 32)[0], 255.0f * (1.0f - depth), 3.0f) << x;
        EXPECT_EQ(frame.At(static_cast<uint32_t>(x), 32)[2], 255) << x;
    }
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/platform/d3d9/golden"), "fog_linear", frame));
}

TEST_F(GlFixedFunctionTest, FourMatrixBlendingWeighsTheWorldMatrices)
{
    struct Vertex
    {
        float x, y, z;
        float w0, w1, w2;
        uint32_t color;
    };
    // One small triangle per matrix, each vertex fully weighted to it; each matrix moves it to a quadrant.
    std::vector<Vertex> vertices;
    const float weights[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    const uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int m = 0; m < 4; ++m)
    {
        const Vertex tri[3] = {{-0.2f, 0.2f, 0.5f, weights[m][0], weights[m][1], weights[m][2], colors[m]},
                               {0.2f, 0.2f, 0.5f, weights[m][0], weights[m][1], weights[m][2], colors[m]},
                               {-0.2f, -0.2f, 0.5f, weights[m][0], weights[m][1], weights[m][2], colors[m]}};
        vertices.insert(vertices.end(), std::begin(tri), std::end(tri));
    }
    const float offsets[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (uint32_t m = 0; m < 4; ++m)
    {
        d3d::Matrix world;
        world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1;
        world.m[3][0] = offsets[m][0];
        world.m[3][1] = offsets[m][1];
        m_device->SetTransform(d3d::TransformWorldMatrix(m), world);
    }
    m_device->SetRenderState(RS_VERTEXBLEND, 3);
    m_device->SetRenderState(RS_LIGHTING, 0);
    m_device->SetTextureStageState(0, TSS_COLOROP, 3);
    m_device->SetTextureStageState(0, TSS_COLORARG2, 0);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    Draw(d3d::FVF_XYZB3 | d3d::FVF_DIFFUSE, vertices, d3d::PT_TRIANGLELIST, 4);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    // Each triangle's corner near (quadrant centre - 0.15) in each axis.
    const struct
    {
        uint32_t x, y;
        uint8_t r, g, b;
    } probes[] = {{12, 12, 255, 0, 0}, {44, 12, 0, 255, 0}, {12, 44, 0, 0, 255}, {44, 44, 255, 255, 255}};
    for (const auto& p : probes)
    {
        const uint8_t* pixel = frame.At(p.x, p.y);
        EXPECT_EQ(pixel[0], p.r) << p.x << "," << p.y;
        EXPECT_EQ(pixel[1], p.g) << p.x << "," << p.y;
        EXPECT_EQ(pixel[2], p.b) << p.x << "," << p.y;
    }
    EXPECT_EQ(frame.At(32, 32)[0] + frame.At(32, 32)[1] + frame.At(32, 32)[2], 0);
}

TEST_F(GlFixedFunctionTest, CubeFacesRenderedAndSampledByDirection)
{
    d3d::CubeTexture* cube = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(8, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8, d3d::POOL_DEFAULT,
                                          &cube),
              d3d::kOk);
    const uint32_t faceColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    d3d::Surface* back = nullptr;
    m_device->GetRenderTarget(0, &back);
    m_device->BeginScene();
    for (uint32_t face = 0; face < 6; ++face)
    {
        d3d::Surface* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<d3d::CubeMapFace>(face), 0, &surface), d3d::kOk);
        m_device->SetRenderTarget(0, surface);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, faceColors[face], 1.0f, 0);
        surface->Release();
    }
    m_device->SetRenderTarget(0, back);
    back->Release();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    struct Vertex
    {
        float x, y, z, rhw;
        float u, v, w;
    };
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vertex> vertices;
    for (int face = 0; face < 6; ++face)
    {
        const float left = static_cast<float>(face * 10);
        const float* d = directions[face];
        const Vertex quad[6] = {
            {left, 0, 0.5f, 1, d[0], d[1], d[2]},       {left + 10, 0, 0.5f, 1, d[0], d[1], d[2]},
            {left, 10, 0.5f, 1, d[0], d[1], d[2]},      {left + 10, 0, 0.5f, 1, d[0], d[1], d[2]},
            {left + 10, 10, 0.5f, 1, d[0], d[1], d[2]}, {left, 10, 0.5f, 1, d[0], d[1], d[2]}};
        vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
    }
    m_device->SetTexture(0, cube);
    m_device->SetTextureStageState(0, TSS_COLOROP, 2);
    m_device->SetTextureStageState(0, TSS_COLORARG1, 2);
    constexpr uint32_t kTexCoordSize3 = 1u << 16;
    Draw(d3d::FVF_XYZRHW | d3d::FVF_TEX1 | kTexCoordSize3, vertices, d3d::PT_TRIANGLELIST, 12);
    m_device->EndScene();
    m_device->SetTexture(0, nullptr);
    const Image frame = ReadBackBuffer();
    for (uint32_t face = 0; face < 6; ++face)
    {
        const uint8_t* pixel = frame.At(face * 10 + 5, 5);
        const uint32_t c = faceColors[face];
        EXPECT_EQ(pixel[0], (c >> 16) & 0xFF) << "face " << face;
        EXPECT_EQ(pixel[1], (c >> 8) & 0xFF) << "face " << face;
        EXPECT_EQ(pixel[2], c & 0xFF) << "face " << face;
    }
    cube->Release();
}

TEST_F(GlFixedFunctionTest, EveryTextureFormatSamplesItsStoredColour)
{
    struct FormatCase
    {
        d3d::Format format;
        std::vector<uint8_t> texel; // one texel in the format's memory order
        uint8_t r, g, b, a;
    };
    auto u16 = [](uint16_t v) {
        return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    };
    const FormatCase cases[] = {
        {d3d::FMT_A8R8G8B8, {0x30, 0x60, 0x90, 0xC0}, 0x90, 0x60, 0x30, 0xC0},
        {d3d::FMT_X8R8G8B8, {0x30, 0x60, 0x90, 0x00}, 0x90, 0x60, 0x30, 0xFF},
        {d3d::FMT_A8B8G8R8, {0x30, 0x60, 0x90, 0xC0}, 0x30, 0x60, 0x90, 0xC0},
        {d3d::FMT_R5G6B5, u16(0xF81F), 255, 0, 255, 255},
        {d3d::FMT_A1R5G5B5, u16(0xFC00), 255, 0, 0, 255},
        {d3d::FMT_X1R5G5B5, u16(0x03E0), 0, 255, 0, 255},
        {d3d::FMT_A4R4G4B4, u16(0x80F0), 0, 255, 0, 0x88},
        {d3d::FMT_L8, {0x80}, 0x80, 0x80, 0x80, 0xFF},
        {d3d::FMT_A8, {0x80}, 0, 0, 0, 0x80},
        {d3d::FMT_A8L8, {0x40, 0xC0}, 0x40, 0x40, 0x40, 0xC0},
        // Signed channels: negative ones are written as 0, the most positive as 1.
        {d3d::FMT_V8U8, {0x7F, 0x80}, 255, 0, 255, 255},
        {d3d::FMT_Q8W8V8U8, {0x7F, 51, 0x80, 0x7F}, 255, 102, 0, 255},
        // u 15 (the most positive of 5 bits), v -1, luminance 21 of 63.
        {d3d::FMT_L6V5U5, u16(15 | (31 << 5) | (21 << 10)), 255, 0, 85, 255},
        {d3d::FMT_X8L8V8U8, {0x7F, 0xFF, 0x80, 0x00}, 255, 0, 128, 255},
    };
    m_device->SetTextureStageState(0, TSS_COLOROP, 2);
    m_device->SetTextureStageState(0, TSS_COLORARG1, 2);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, 2);
    m_device->SetTextureStageState(0, TSS_ALPHAARG1, 2);
    d3d::Texture* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8,
                                      d3d::POOL_DEFAULT, &target),
              d3d::kOk);
    d3d::Surface* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    m_device->SetRenderTarget(0, level);
    m_device->BeginScene();
    for (const FormatCase& c : cases)
    {
        d3d::Texture* texture = nullptr;
        ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, c.format, d3d::POOL_MANAGED, &texture), d3d::kOk)
            << c.format;
        d3d::LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), d3d::kOk);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * c.texel.size(),
                            c.texel.data(), c.texel.size());
            }
        }
        texture->UnlockRect(0);
        m_device->SetTexture(0, texture);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
        ScreenQuad(0xFFFFFFFF);
        Image frame;
        ASSERT_TRUE(qm::test::ReadSurface(level, frame));
        const uint8_t* pixel = frame.At(20, 20);
        EXPECT_NEAR(pixel[0], c.r, 1) << "format " << c.format;
        EXPECT_NEAR(pixel[1], c.g, 1) << "format " << c.format;
        EXPECT_NEAR(pixel[2], c.b, 1) << "format " << c.format;
        EXPECT_NEAR(pixel[3], c.a, 1) << "format " << c.format;
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
    m_device->EndScene();
    d3d::Surface* back = nullptr;
    m_device->GetBackBuffer(0, 0, &back);
    m_device->SetRenderTarget(0, back);
    back->Release();
    level->Release();
    target->Release();
}

TEST_F(GlFixedFunctionTest, ProjectedTextureTransformDividesByTheLastCount)
{
    // A texture-coordinate transform that doubles every component, then divided by z = 2: unchanged.
    d3d::Texture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 1, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::kOk);
    d3d::LockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    static_cast<uint32_t*>(locked.bits)[0] = 0xFFFF0000;
    static_cast<uint32_t*>(locked.bits)[1] = 0xFF00FF00;
    texture->UnlockRect(0);
    m_owned.push_back(texture);
    d3d::Matrix twice;
    twice.m[0][0] = twice.m[1][1] = twice.m[2][2] = 2;
    twice.m[3][3] = 1;
    m_device->SetTransform(d3d::TS_TEXTURE0, twice);
    m_device->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, 3 | 256);
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(0, TSS_COLOROP, 2);
    m_device->SetTextureStageState(0, TSS_COLORARG1, 2);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    ScreenQuad(0xFFFFFFFF);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(10, 10)[0], 255);
    EXPECT_EQ(frame.At(54, 10)[1], 255);
    m_device->SetTexture(0, nullptr);
}

} // namespace

namespace
{

constexpr uint32_t RS_POINTSIZE = 154;
constexpr uint32_t RS_POINTSIZE_MIN = 155;
constexpr uint32_t RS_POINTSPRITEENABLE = 156;
constexpr uint32_t RS_POINTSCALEENABLE = 157;
constexpr uint32_t RS_POINTSCALE_A = 158;
constexpr uint32_t RS_POINTSCALE_C = 160;
constexpr uint32_t RS_POINTSIZE_MAX = 166;

TEST_F(GlFixedFunctionTest, PointSpritesSpanTheirTextureFromTheTopLeft)
{
    const uint32_t texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFF00}};
    d3d::Texture* texture = SetTexelTexture(2, 2, &texels[0][0]);
    ASSERT_NE(texture, nullptr);
    m_owned.push_back(texture);
    m_device->SetTextureStageState(0, TSS_COLOROP, 2);
    m_device->SetTextureStageState(0, TSS_COLORARG1, 2);
    m_device->SetRenderState(RS_POINTSIZE, Bits(16.0f));
    // A 16-pixel point whose centre lies on a pixel corner, with the first texel's coordinates.
    const std::vector<ScreenVertex> point = {{31.5f, 31.5f, 0.5f, 1, 0xFFFFFFFF, 0.25f, 0.25f}};
    struct Case
    {
        uint32_t sprite;
        uint32_t quadrants[4]; // top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {{0, {texels[0][0], texels[0][0], texels[0][0], texels[0][0]}},
                          {1, {texels[0][0], texels[0][1], texels[1][0], texels[1][1]}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sprite);
        m_device->SetRenderState(RS_POINTSPRITEENABLE, c.sprite);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        Draw(d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE | d3d::FVF_TEX1, point, d3d::PT_POINTLIST, 1);
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        const uint32_t places[4][2] = {{25, 25}, {38, 25}, {25, 38}, {38, 38}};
        for (int q = 0; q < 4; ++q)
        {
            const uint8_t* p = frame.At(places[q][0], places[q][1]);
            EXPECT_EQ(p[0], static_cast<uint8_t>(c.quadrants[q] >> 16)) << q;
            EXPECT_EQ(p[1], static_cast<uint8_t>(c.quadrants[q] >> 8)) << q;
            EXPECT_EQ(p[2], static_cast<uint8_t>(c.quadrants[q])) << q;
        }
        // The point covers 24..39 and nothing beyond.
        EXPECT_EQ(frame.At(23, 32)[0] + frame.At(23, 32)[1] + frame.At(23, 32)[2], 0);
        EXPECT_EQ(frame.At(40, 32)[0] + frame.At(40, 32)[1] + frame.At(40, 32)[2], 0);
        EXPECT_EQ(frame.At(32, 23)[0] + frame.At(32, 23)[1] + frame.At(32, 23)[2], 0);
        EXPECT_NE(frame.At(24, 24)[0] + frame.At(24, 24)[1] + frame.At(24, 24)[2], 0);
        EXPECT_NE(frame.At(39, 39)[0] + frame.At(39, 39)[1] + frame.At(39, 39)[2], 0);
    }
    // Triangles drawn with sprites on keep their own coordinates: the texture over the frame.
    m_device->BeginScene();
    ScreenQuad(0xFFFFFFFF);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(48, 16)[1], 255);
    EXPECT_EQ(frame.At(48, 16)[0], 0);
    EXPECT_EQ(frame.At(16, 48)[2], 255);
    EXPECT_EQ(frame.At(16, 48)[0], 0);
}

TEST_F(GlFixedFunctionTest, PointSizesScaleWithDistanceWithinTheirLimits)
{
    d3d::Caps caps;
    ASSERT_EQ(m_device->GetDeviceCaps(caps), d3d::kOk);
    EXPECT_GE(caps.maxPointSize, 16.0f);
    struct Vertex
    {
        float x, y, z;
        uint32_t color;
    };
    // Two units in front of the eye, its centre on a pixel corner (the projection divides by 2).
    const std::vector<Vertex> point = {{-2.0f / 64.0f, 2.0f / 64.0f, 2.0f, 0xFFFFFFFF}};
    d3d::Matrix projection;
    projection.m[0][0] = projection.m[1][1] = projection.m[2][2] = projection.m[2][3] = 1.0f;
    projection.m[3][2] = -1.0f;
    m_device->SetTransform(d3d::TS_PROJECTION, projection);
    m_device->SetRenderState(RS_ZENABLE, 0);
    m_device->SetRenderState(RS_LIGHTING, 0);
    m_device->SetTextureStageState(0, TSS_COLOROP, 3);
    struct Case
    {
        const char* name;
        uint32_t scale;
        float size, a, c, minimum, maximum;
        int width;
    };
    const Case cases[] = {
        {"state size", 0, 6, 0, 0, 1, 64, 6},
        // Viewport height 64 x size / distance.
        {"by distance", 1, 0.25f, 0, 1, 1, 64, 8},
        {"by the constant term", 1, 0.5f, 4, 0, 1, 64, 16},
        {"at most the maximum", 1, 0.25f, 0, 1, 1, 4, 4},
        {"at least the minimum", 0, 6, 0, 0, 10, 64, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_device->SetRenderState(RS_POINTSCALEENABLE, c.scale);
        m_device->SetRenderState(RS_POINTSIZE, Bits(c.size));
        m_device->SetRenderState(RS_POINTSCALE_A, Bits(c.a));
        m_device->SetRenderState(RS_POINTSCALE_C, Bits(c.c));
        m_device->SetRenderState(RS_POINTSIZE_MIN, Bits(c.minimum));
        m_device->SetRenderState(RS_POINTSIZE_MAX, Bits(c.maximum));
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Draw(d3d::FVF_XYZ | d3d::FVF_DIFFUSE, point, d3d::PT_POINTLIST, 1);
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        int width = 0;
        int height = 0;
        for (uint32_t i = 0; i < 64; ++i)
        {
            width += frame.At(i, 31)[0] > 128 ? 1 : 0;
            height += frame.At(31, i)[0] > 128 ? 1 : 0;
        }
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.width);
    }
}

} // namespace

namespace
{

constexpr uint32_t RS_SRGBWRITEENABLE = 194;
constexpr uint32_t SAMP_SRGBTEXTURE = 11;

// Mid grey through the decode on sampling and the encode on writing, alone and together.
TEST_F(GlFixedFunctionTest, SrgbTexelsAreDecodedAndWritesEncoded)
{
    m_device->SetTexture(0, SolidTexture(0xFF808080));
    m_device->SetTextureStageState(0, TSS_COLOROP, 2);
    m_device->SetTextureStageState(0, TSS_COLORARG1, 2);
    struct Case
    {
        uint32_t read;
        uint32_t write;
        int expected;
    };
    const Case cases[] = {{0, 0, 128}, {1, 0, 55}, {0, 1, 188}, {1, 1, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.read * 10 + c.write);
        m_device->SetSamplerState(0, SAMP_SRGBTEXTURE, c.read);
        m_device->SetRenderState(RS_SRGBWRITEENABLE, c.write);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ScreenQuad(0xFFFFFFFF);
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        EXPECT_NEAR(frame.At(32, 32)[0], c.expected, 1);
        EXPECT_NEAR(frame.At(32, 32)[2], c.expected, 1);
    }
    // A floating-point target keeps linear values.
    d3d::Texture* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A16B16G16R16F,
                                      d3d::POOL_DEFAULT, &target),
              d3d::kOk);
    d3d::Surface* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), d3d::kOk);
    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), d3d::kOk);
    m_device->SetSamplerState(0, SAMP_SRGBTEXTURE, 0);
    m_device->SetRenderState(RS_SRGBWRITEENABLE, 1);
    m_device->SetRenderTarget(0, surface);
    m_device->SetRenderState(RS_ZENABLE, 0);
    m_device->BeginScene();
    ScreenQuad(0xFFFFFFFF);
    m_device->EndScene();
    m_device->SetRenderTarget(0, back);
    // Copied to the back buffer with the encoding off.
    m_device->SetRenderState(RS_SRGBWRITEENABLE, 0);
    ASSERT_EQ(m_device->StretchRect(surface, nullptr, back, nullptr, d3d::TEXF_POINT), d3d::kOk);
    EXPECT_NEAR(ReadBackBuffer().At(32, 32)[0], 128, 1);
    back->Release();
    surface->Release();
    target->Release();
}

} // namespace

namespace
{

// A block of DXT1 (one colour), DXT3 and DXT5 (with alpha) per slice of a volume.
std::vector<uint8_t> SolidBlock(d3d::Format format, uint16_t rgb565, uint8_t alpha)
{
    const std::vector<uint8_t> colour = {static_cast<uint8_t>(rgb565),
                                         static_cast<uint8_t>(rgb565 >> 8),
                                         static_cast<uint8_t>(rgb565),
                                         static_cast<uint8_t>(rgb565 >> 8),
                                         0,
                                         0,
                                         0,
                                         0};
    if (format == d3d::FMT_DXT1)
    {
        return colour;
    }
    std::vector<uint8_t> block;
    if (format == d3d::FMT_DXT3)
    {
        block.assign(8, static_cast<uint8_t>((alpha >> 4) * 0x11));
    }
    else
    {
        // Both end points the alpha; every index 0.
        block = {alpha, alpha, 0, 0, 0, 0, 0, 0};
    }
    block.insert(block.end(), colour.begin(), colour.end());
    return block;
}

TEST_F(GlFixedFunctionTest, CompressedVolumesAreSampledSliceBySlice)
{
    struct Slice
    {
        uint16_t rgb565;
        uint8_t alpha;
        uint8_t r, g, b;
    };
    const Slice slices[2] = {{0xF800, 0xFF, 255, 0, 0}, {0x001F, 0x80, 0, 0, 255}};
    struct Vertex
    {
        float x, y, z, rhw;
        float u, v, w;
    };
    constexpr uint32_t kFvf = d3d::FVF_XYZRHW | d3d::FVF_TEX1 | 0x10000; // three-component coordinates
    m_device->SetTextureStageState(0, TSS_COLOROP, 2);
    m_device->SetTextureStageState(0, TSS_COLORARG1, 2);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, 2);
    m_device->SetTextureStageState(0, TSS_ALPHAARG1, 2);
    for (const d3d::Format format : {d3d::FMT_DXT1, d3d::FMT_DXT3, d3d::FMT_DXT5})
    {
        SCOPED_TRACE(format);
        d3d::VolumeTexture* volume = nullptr;
        ASSERT_EQ(m_device->CreateVolumeTexture(4, 4, 2, 1, 0, format, d3d::POOL_MANAGED, &volume), d3d::kOk);
        d3d::LockedBox locked;
        ASSERT_EQ(volume->LockBox(0, locked, nullptr, 0), d3d::kOk);
        for (int z = 0; z < 2; ++z)
        {
            const std::vector<uint8_t> block = SolidBlock(format, slices[z].rgb565, slices[z].alpha);
            ASSERT_GE(locked.rowPitch, static_cast<int32_t>(block.size()));
            std::memcpy(static_cast<uint8_t*>(locked.bits) + z * locked.slicePitch, block.data(),
                        block.size());
        }
        volume->UnlockBox(0);
        m_device->SetTexture(0, volume);
        for (int z = 0; z < 2; ++z)
        {
            // The middle of slice z.
            const float w = (static_cast<float>(z) + 0.5f) / 2.0f;
            const std::vector<Vertex> quad = {{-0.5f, -0.5f, 0.5f, 1, 0, 0, w},
                                              {63.5f, -0.5f, 0.5f, 1, 1, 0, w},
                                              {-0.5f, 63.5f, 0.5f, 1, 0, 1, w},
                                              {63.5f, 63.5f, 0.5f, 1, 1, 1, w}};
            m_device->BeginScene();
            m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            Draw(kFvf, quad, d3d::PT_TRIANGLESTRIP, 2);
            m_device->EndScene();
            const Image frame = ReadBackBuffer();
            const uint8_t* pixel = frame.At(32, 32);
            EXPECT_EQ(pixel[0], slices[z].r) << z;
            EXPECT_EQ(pixel[1], slices[z].g) << z;
            EXPECT_EQ(pixel[2], slices[z].b) << z;
        }
        // The second slice's alpha over black: DXT1 has none, DXT3 keeps 4 bits of it.
        m_device->SetRenderState(RS_ALPHABLENDENABLE, 1);
        m_device->SetRenderState(RS_SRCBLEND, 5);
        m_device->SetRenderState(RS_DESTBLEND, 6);
        const std::vector<Vertex> back = {{-0.5f, -0.5f, 0.5f, 1, 0, 0, 0.75f},
                                          {63.5f, -0.5f, 0.5f, 1, 1, 0, 0.75f},
                                          {-0.5f, 63.5f, 0.5f, 1, 0, 1, 0.75f},
                                          {63.5f, 63.5f, 0.5f, 1, 1, 1, 0.75f}};
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        Draw(kFvf, back, d3d::PT_TRIANGLESTRIP, 2);
        m_device->EndScene();
        const int alpha = format == d3d::FMT_DXT1 ? 255 : (format == d3d::FMT_DXT3 ? 136 : 128);
        EXPECT_NEAR(ReadBackBuffer().At(32, 32)[2], alpha, 1);
        m_device->SetRenderState(RS_ALPHABLENDENABLE, 0);
        m_device->SetTexture(0, nullptr);
        volume->Release();
    }
    EXPECT_EQ(m_device->GetGlErrorCount(), 0u);
}

} // namespace

namespace
{

constexpr uint32_t RS_INDEXEDVERTEXBLENDENABLE = 167;

// Indexed vertex blending: the vertex's indices pick world matrices from the palette, given as
// bytes (with one weight for two matrices) or as a D3DCOLOR (one matrix, no weights).
TEST_F(GlFixedFunctionTest, IndexedBlendingPicksWorldMatricesByTheVertexIndices)
{
    d3d::Caps caps;
    ASSERT_EQ(m_device->GetDeviceCaps(caps), d3d::kOk);
    EXPECT_EQ(caps.maxVertexBlendMatrixIndex, 63u);
    const uint32_t palette[4] = {10, 20, 40, 63};
    const float offsets[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (uint32_t m = 0; m < 4; ++m)
    {
        d3d::Matrix world;
        world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1;
        world.m[3][0] = offsets[m][0];
        world.m[3][1] = offsets[m][1];
        m_device->SetTransform(d3d::TransformWorldMatrix(palette[m]), world);
    }
    const uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    m_device->SetRenderState(RS_LIGHTING, 0);
    m_device->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 1);
    m_device->SetTextureStageState(0, TSS_COLOROP, 3);
    m_device->SetTextureStageState(0, TSS_COLORARG2, 0);
    auto expectQuadrants = [&](const char* what)
    {
        SCOPED_TRACE(what);
        const Image frame = ReadBackBuffer();
        const uint32_t probes[4][2] = {{12, 12}, {44, 12}, {12, 44}, {44, 44}};
        for (int m = 0; m < 4; ++m)
        {
            const uint8_t* pixel = frame.At(probes[m][0], probes[m][1]);
            EXPECT_EQ(pixel[0], static_cast<uint8_t>(colors[m] >> 16)) << m;
            EXPECT_EQ(pixel[1], static_cast<uint8_t>(colors[m] >> 8)) << m;
            EXPECT_EQ(pixel[2], static_cast<uint8_t>(colors[m])) << m;
        }
        EXPECT_EQ(frame.At(32, 32)[0] + frame.At(32, 32)[1] + frame.At(32, 32)[2], 0);
    };

    struct ByteVertex
    {
        float x, y, z;
        float w0;
        uint8_t indices[4];
        uint32_t color;
    };
    std::vector<ByteVertex> byteVertices;
    for (uint8_t m = 0; m < 4; ++m)
    {
        // The last triangle puts all its weight on its second index.
        const bool second = m == 3;
        const ByteVertex corner{0,
                                0,
                                0.5f,
                                second ? 0.0f : 1.0f,
                                {second ? uint8_t{0} : static_cast<uint8_t>(palette[m]),
                                 second ? static_cast<uint8_t>(palette[m]) : uint8_t{0}, 0, 0},
                                colors[m]};
        for (const auto& xy : {std::pair<float, float>{-0.2f, 0.2f}, {0.2f, 0.2f}, {-0.2f, -0.2f}})
        {
            ByteVertex v = corner;
            v.x = xy.first;
            v.y = xy.second;
            byteVertices.push_back(v);
        }
    }
    m_device->SetRenderState(RS_VERTEXBLEND, 1);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    Draw(0x8 | 0x1000 | d3d::FVF_DIFFUSE, byteVertices, d3d::PT_TRIANGLELIST, 4); // XYZB2, last beta UBYTE4
    m_device->EndScene();
    expectQuadrants("byte indices");

    struct ColourVertex
    {
        float x, y, z;
        uint32_t indices;
        uint32_t color;
    };
    std::vector<ColourVertex> colourVertices;
    for (int m = 0; m < 4; ++m)
    {
        // A D3DCOLOR's first index is its red byte.
        const uint32_t indices = palette[m] << 16;
        colourVertices.push_back({-0.2f, 0.2f, 0.5f, indices, colors[m]});
        colourVertices.push_back({0.2f, 0.2f, 0.5f, indices, colors[m]});
        colourVertices.push_back({-0.2f, -0.2f, 0.5f, indices, colors[m]});
    }
    m_device->SetRenderState(RS_VERTEXBLEND, 256); // no weights: one matrix
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    Draw(0x6 | 0x8000 | d3d::FVF_DIFFUSE, colourVertices, d3d::PT_TRIANGLELIST,
         4); // XYZB1, last beta D3DCOLOR
    m_device->EndScene();
    expectQuadrants("colour indices");

    // Moving one palette matrix moves its triangle.
    d3d::Matrix moved;
    moved.m[0][0] = moved.m[1][1] = moved.m[2][2] = moved.m[3][3] = 1;
    moved.m[3][0] = 0.5f;
    moved.m[3][1] = 0.5f;
    m_device->SetTransform(d3d::TransformWorldMatrix(palette[0]), moved);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    Draw(0x6 | 0x8000 | d3d::FVF_DIFFUSE, colourVertices, d3d::PT_TRIANGLELIST, 1);
    m_device->EndScene();
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(44, 12)[0], 255);
    EXPECT_EQ(frame.At(12, 12)[0], 0);
    m_device->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 0);
    m_device->SetRenderState(RS_VERTEXBLEND, 0);
}

} // namespace
