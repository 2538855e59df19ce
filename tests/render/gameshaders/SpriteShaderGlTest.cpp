// Every sprite shader drawn on the OpenGL device and compared with its reference frame, with
// pixels the scene determines checked exactly: the FFP sprite with a second texture, the HLSL
// sprite unhued, hued and half masked, the UI sprite hued with a gump mask, the shadow sprite and
// the depth-only sprite hiding the quad behind it.
#include "engine/core/NiExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "files/fs/FileSystem.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/QMSpriteShaderHLSL.h"
#include "render/gameshaders/QMSpriteShaders.h"
#include "render/gameshaders/TextureManager.h"
#include "tests/render/gameshaders/SpriteFrameScope.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/HueTextureFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace spriteframe;

constexpr uint32_t kBackground = 0x1F1F1F; // the clear colour 0.125 of 255
constexpr uint32_t kHue = 38;

// 2 x 2 grey sprite: left column entry 64, right column entry 192, opaque.
uint32_t GreySprite(uint32_t x, uint32_t)
{
    return x == 0 ? 0xFF404040u : 0xFFC0C0C0u;
}

// A mask whose top row hues fully and bottom row not at all.
uint32_t TopRowMask(uint32_t, uint32_t y)
{
    return y == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
}

uint32_t RampRgb(uint32_t entry)
{
    return MakeHueRamp(kHue, 0x20, 0xFF, 0x20).entries[entry] & 0xFFFFFFu;
}

NiPointer<NiSourceTexture> HueTexture()
{
    const std::vector<uint32_t> texels = HueTexels({MakeHueRamp(kHue, 0x20, 0xFF, 0x20)});
    return MakeTexture(kHueTextureSize, kHueTextureSize,
                       [&](uint32_t x, uint32_t y) { return texels[size_t{y} * kHueTextureSize + x]; });
}

// The hue texture coordinates of a hue (third texture-coordinate set).
NiPoint2 HueCoordinates(uint32_t hue)
{
    return NiPoint2(static_cast<float>(hue / 1024) * 0.25f, static_cast<float>(hue % 1024) / 1024.0f);
}

class SpriteShaderGlTest : public SpriteFrameTest
{
};

TEST_F(SpriteShaderGlTest, TheOpenGlDeviceGetsTheHlslSpriteShader)
{
    NiShader* sprite = Shader("QMSpriteShader");
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->GetRTTI()->GetName(), "QMSpriteShaderHLSL");
    NiShader* ui = Shader("QMSpriteUIShader");
    ASSERT_NE(ui, nullptr);
    EXPECT_STREQ(ui->GetRTTI()->GetName(), "QMSpriteUIShaderHLSL");
}

TEST_F(SpriteShaderGlTest, FixedFunctionSpriteWithASecondTexture)
{
    NiShaderPtr shader = new QMSpriteShaderFFP;
    ASSERT_TRUE(shader->Initialize());
    auto* texturing = new NiTexturingProperty;
    // A checker of white and grey, times a second texture green on its left and white on its right.
    texturing->SetShaderMap(
        0, MapOf(MakeTexture(2, 2, [](uint32_t x, uint32_t y) { return x == y ? 0xFFFFFFFFu : 0xFF808080u; }),
                 0, 4));
    texturing->SetShaderMap(
        1, MapOf(MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF00FF00u : 0xFFFFFFFFu; })));
    Quad quad;
    quad.left = -1.5f;
    quad.right = 1.5f;
    quad.top = 1.5f;
    quad.bottom = -1.5f;
    AddQuad(quad, shader, texturing);
    const qm::test::Image frame = Draw();
    EXPECT_EQ(Rgb(frame, 2, 2), kBackground);
    EXPECT_EQ(Rgb(frame, 20, 20), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 44, 20), 0x808080u);
    EXPECT_EQ(Rgb(frame, 20, 44), 0x008000u);
    EXPECT_EQ(Rgb(frame, 44, 44), 0xFFFFFFu);
    // The sprite's map was switched to nearest filtering for good.
    EXPECT_EQ(texturing->GetShaderMap(0)->GetFilterMode(), 0u);
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "ffp_sprite_second_texture", frame));
}

TEST_F(SpriteShaderGlTest, HlslSpriteUnhuedHuedAndHalfMasked)
{
    NiShader* shader = Shader("QMSpriteShader");
    ASSERT_NE(shader, nullptr);
    const NiPointer<NiSourceTexture> sprite = MakeTexture(2, 2, &GreySprite);
    const NiPointer<NiSourceTexture> hues = HueTexture();
    const NiPointer<NiSourceTexture> mask = MakeTexture(2, 2, &TopRowMask);
    const auto quadAt = [&](float left)
    {
        Quad quad;
        quad.left = left;
        quad.right = left + 1.0f;
        quad.top = 0.5f;
        quad.bottom = -0.5f;
        quad.constantSets = {NiPoint2(0, 0), HueCoordinates(kHue)};
        return quad;
    };
    auto* plain = new NiTexturingProperty;
    plain->SetShaderMap(0, MapOf(sprite));
    AddQuad(quadAt(-1.75f), shader, plain);
    auto* hued = new NiTexturingProperty;
    hued->SetShaderMap(0, MapOf(sprite));
    hued->SetMap(NiTexturingProperty::BASE_INDEX, BaseMapOf(hues));
    AddQuad(quadAt(-0.5f), shader, hued);
    auto* masked = new NiTexturingProperty;
    masked->SetShaderMap(0, MapOf(sprite));
    masked->SetMap(NiTexturingProperty::BASE_INDEX, BaseMapOf(hues));
    masked->SetShaderMap(1, nullptr);
    masked->SetShaderMap(2, MapOf(mask));
    AddQuad(quadAt(0.75f), shader, masked);
    const qm::test::Image frame = Draw();

    // Unhued: the texels themselves (columns 4..19, rows 24..39).
    EXPECT_EQ(Rgb(frame, 8, 28), 0x404040u);
    EXPECT_EQ(Rgb(frame, 16, 36), 0xC0C0C0u);
    // Hued: the ramp entries the texels' red picks (columns 24..39).
    EXPECT_EQ(Rgb(frame, 28, 28), RampRgb(64));
    EXPECT_EQ(Rgb(frame, 36, 36), RampRgb(192));
    // Masked: hued on the top row only (columns 44..59).
    EXPECT_EQ(Rgb(frame, 48, 28), RampRgb(64));
    EXPECT_EQ(Rgb(frame, 56, 28), RampRgb(192));
    EXPECT_EQ(Rgb(frame, 48, 36), 0x404040u);
    EXPECT_EQ(Rgb(frame, 56, 36), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 2, 2), kBackground);
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "hlsl_sprite_hues", frame));
}

TEST_F(SpriteShaderGlTest, UiSpriteHuedWithAGumpMask)
{
    ScopedTempFolder folder;
    const std::string archive = folder.Path() + "/hues.qmp";
    const std::vector<uint32_t> maskTexels = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    ASSERT_TRUE(
        qm::test::WriteHueArchive(archive, {MakeHueRamp(kHue, 0x20, 0xFF, 0x20)},
                                  {{"Build/GumpArtMask/01000005.dds", WriteArgbDds(2, 2, maskTexels)}}));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    NiFile::SetFileCreateFunc(&CreateEngineFile);
    NiFile::SetFileAccessFunc(&EngineFileExists);
    TextureManager textures;
    SetCurrentTextureManager(&textures);

    NiShader* shader = Shader("QMSpriteUIShader");
    ASSERT_NE(shader, nullptr);
    auto* ui = static_cast<QMSpriteUIShaderHLSL*>(shader);
    const NiPointer<NiSourceTexture> sprite = MakeTexture(2, 2, &GreySprite);
    const auto quadAt = [&](float left)
    {
        Quad quad;
        quad.left = left;
        quad.right = left + 1.0f;
        quad.top = 0.5f;
        quad.bottom = -0.5f;
        return quad;
    };
    const auto texturingOf = [&]
    {
        auto* texturing = new NiTexturingProperty;
        texturing->SetMap(NiTexturingProperty::BASE_INDEX, BaseMapOf(sprite));
        return texturing;
    };
    const float unhued[1] = {0.0f};
    AddQuad(quadAt(-1.75f), shader, texturingOf())
        ->AddExtraData("CustomShaderData", new NiFloatsExtraData(1, unhued));
    const float huedMasked[3] = {static_cast<float>(kHue), 5.0f, 2.0f};
    AddQuad(quadAt(-0.5f), shader, texturingOf())
        ->AddExtraData("CustomShaderData", new NiFloatsExtraData(3, huedMasked));
    const float huedOnly[1] = {static_cast<float>(kHue)};
    AddQuad(quadAt(0.75f), shader, texturingOf())
        ->AddExtraData("CustomShaderData", new NiFloatsExtraData(1, huedOnly));
    const qm::test::Image frame = Draw();

    EXPECT_NE(ui->GetHueTexture(), nullptr);
    EXPECT_NE(ui->GetMaskTexture(), nullptr);
    EXPECT_EQ(ui->GetMaskId(), 5);
    EXPECT_EQ(Rgb(frame, 8, 28), 0x404040u);
    EXPECT_EQ(Rgb(frame, 16, 36), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 28, 28), RampRgb(64));
    EXPECT_EQ(Rgb(frame, 36, 28), RampRgb(192));
    EXPECT_EQ(Rgb(frame, 28, 36), 0x404040u);
    EXPECT_EQ(Rgb(frame, 36, 36), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 48, 36), RampRgb(64));
    EXPECT_EQ(Rgb(frame, 56, 36), RampRgb(192));
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "ui_sprite_gump_mask", frame));

    SetCurrentTextureManager(nullptr);
    m_spRoot = nullptr;
    m_kShaders.clear();
    NiFile::SetFileCreateFunc(nullptr);
    NiFile::SetFileAccessFunc(nullptr);
    FileSystem::UnmountArchive(archive.c_str());
}

TEST_F(SpriteShaderGlTest, ShadowSpriteDarkensThroughItsAlpha)
{
    NiShader* shader = Shader("QMSpriteShaderShadow");
    ASSERT_NE(shader, nullptr);
    auto* texturing = new NiTexturingProperty;
    texturing->SetShaderMap(
        0, MapOf(MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu; })));
    Quad quad;
    quad.left = -1.5f;
    quad.right = 1.5f;
    quad.top = 1.0f;
    quad.bottom = -1.0f;
    quad.color = NiColorA(0.0f, 0.0f, 0.0f, 0.5f);
    AddQuad(quad, shader, texturing);
    const qm::test::Image frame = Draw();
    // Black at half alpha over the background: half of 31 in each channel.
    for (const int shift : {0, 8, 16})
    {
        const int channel = static_cast<int>((Rgb(frame, 16, 32) >> shift) & 0xFF);
        EXPECT_NEAR(channel, 15.5, 0.6);
    }
    EXPECT_EQ(Rgb(frame, 48, 32), kBackground);
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "shadow_sprite", frame));
}

TEST_F(SpriteShaderGlTest, DepthOnlySpriteHidesTheQuadBehindIt)
{
    NiShader* depthOnly = Shader("QMSpriteShaderDepthOnly");
    ASSERT_NE(depthOnly, nullptr);
    NiShaderPtr sprite = new QMSpriteShaderFFP;
    ASSERT_TRUE(sprite->Initialize());
    auto* front = new NiTexturingProperty;
    front->SetShaderMap(0, MapOf(MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; })));
    Quad near;
    near.left = -1.5f;
    near.right = 0.0f;
    near.top = 1.0f;
    near.bottom = -1.0f;
    near.depth = 4.0f;
    AddQuad(near, depthOnly, front);
    auto* back = new NiTexturingProperty;
    back->SetShaderMap(0, MapOf(MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFFFF0000u; })));
    Quad far;
    far.left = -1.0f;
    far.right = 1.0f;
    far.top = 0.5f;
    far.bottom = -0.5f;
    far.depth = 6.0f;
    AddQuad(far, sprite, back);
    const qm::test::Image frame = Draw();
    EXPECT_EQ(Rgb(frame, 20, 32), kBackground); // hidden behind the depth-only sprite
    EXPECT_EQ(Rgb(frame, 40, 32), 0xFF0000u);   // colour writes came back for the quad
    EXPECT_EQ(Rgb(frame, 8, 20), kBackground);  // the depth-only sprite draws no colour
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "depth_only_sprite", frame));
}
} // namespace
