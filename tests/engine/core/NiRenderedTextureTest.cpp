// Rendered textures: the power-of-two rule and the renderer's capabilities, creation through the
// renderer, sizes from the buffer, and the renderer's record dropped with the texture.
#include "engine/core/NiRenderedTexture.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using RenderedTextureTest = EngineTest;

TEST_F(RenderedTextureTest, SizesThatAreNotPowersOfTwoNeedTheRenderersCapability)
{
    struct Case
    {
        uint32_t flags;
        uint32_t width;
        uint32_t height;
        bool made;
    };
    const Case cases[] = {
        {0, 128, 64, true},
        {0, 100, 64, false},
        {0, 64, 0, false},
        {NiRenderer::CAPS_NONPOW2_CONDITIONAL_TEXT, 100, 64, true},
        {NiRenderer::CAPS_NONPOW2_TEXT, 100, 64, true},
        {NiRenderer::CAPS_HARDWARESKINNING, 100, 64, false},
    };
    for (const Case& c : cases)
    {
        TestRenderer renderer(640, 480, c.flags);
        NiRenderedTexturePtr texture = NiRenderedTexture::Create(&renderer, c.width, c.height, 0u);
        EXPECT_EQ(texture != nullptr, c.made) << c.flags << " " << c.width << "x" << c.height;
        if (texture != nullptr)
        {
            EXPECT_EQ(texture->GetWidth(), c.width);
            EXPECT_EQ(texture->GetHeight(), c.height);
        }
    }
    EXPECT_EQ(NiRenderedTexture::Create(nullptr, 64, 64, 0u), nullptr);
}

TEST_F(RenderedTextureTest, PreferencesAndOptionsReachTheRenderer)
{
    TestRenderer renderer;
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiRenderedTexturePtr texture = NiRenderedTexture::Create(&renderer, 32, 32, prefs, 7);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFormatPreferences(), prefs);
    NiRenderedTexturePtr defaults = NiRenderedTexture::Create(&renderer, 32, 32, 9u);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetFormatPreferences(), NiTexture::FormatPrefs());

    Ni2DBufferPtr buffer = Ni2DBuffer::Create(16, 8);
    NiRenderedTexturePtr around = NiRenderedTexture::Create(buffer, &renderer);
    ASSERT_NE(around, nullptr);
    EXPECT_EQ(around->GetBuffer(), buffer);
    EXPECT_EQ(around->GetWidth(), 16u);
    EXPECT_EQ(renderer.GetRenderedTextureOptions(), (std::vector<uint32_t>{7, 9, 256}));

    Ni2DBufferPtr odd = Ni2DBuffer::Create(15, 8);
    EXPECT_EQ(NiRenderedTexture::Create(odd, &renderer), nullptr);
}

TEST_F(RenderedTextureTest, ARefusedTextureIsDestroyedAndTheRendererForgetsIt)
{
    TestRenderer renderer;
    renderer.SetRenderedTextureResult(false);
    Ni2DBufferPtr buffer = Ni2DBuffer::Create(16, 16);
    const uint32_t references = buffer->GetRefCount();
    EXPECT_EQ(NiRenderedTexture::Create(buffer, &renderer), nullptr);
    EXPECT_EQ(buffer->GetRefCount(), references);
    ASSERT_FALSE(renderer.GetEvents().empty());
    EXPECT_EQ(renderer.GetEvents().back(), "RemoveRenderedTextureData object");

    renderer.SetRenderedTextureResult(true);
    renderer.GetEvents().clear();
    {
        NiRenderedTexturePtr texture = NiRenderedTexture::Create(&renderer, 8, 8, 0u);
        ASSERT_NE(texture, nullptr);
    }
    EXPECT_EQ(renderer.GetEvents(), (std::vector<std::string>{"RemoveRenderedTextureData object"}));
}
} // namespace
