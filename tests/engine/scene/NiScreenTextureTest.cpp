// Screen textures: the rectangle list, the texturing property a new one gets, comparison,
// cloning, the scene-file round trip, and what it asks of the renderer.
#include "engine/scene/NiScreenTexture.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/NifBuilder.h"

#include <gtest/gtest.h>

namespace
{
class ScreenRenderer : public NiTextureRendererServices
{
public:
    bool CreateSourceTextureRendererData(NiSourceTexture*) override { return true; }
    void NotifyPalette(NiPalette*) override {}
    uint32_t GetRendererDataWidth(const NiTextureRendererData*) const override { return 0; }
    uint32_t GetRendererDataHeight(const NiTextureRendererData*) const override { return 0; }
    void DeleteRendererData(NiTextureRendererData*) override {}
    void RenderScreenTexture(NiScreenTexture* texture) override { m_drawn = texture; }
    void PurgeScreenTextureRendererData(NiScreenTexture* texture) override { m_purged = texture; }

    NiScreenTexture* m_drawn = nullptr;
    NiScreenTexture* m_purged = nullptr;
};

class ScreenTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_texture = NiSourceTexture::Create(new NiPixelData(4, 4, NiPixelFormat::RGBA32));
    }
    void TearDown() override
    {
        ServiceSlot<NiTextureRendererServices>::Install(nullptr);
        m_texture = nullptr;
        NiShutdown();
    }

    NiPointer<NiScreenTexture> MakeThree()
    {
        NiPointer<NiScreenTexture> screen = new NiScreenTexture(m_texture);
        screen->AddScreenRect(0, 0, 10, 10, 0, 0);
        screen->AddScreenRect(5, 6, 20, 30, 1, 2, NiColorA(0.5f, 0.25f, 1.0f, 0.75f));
        screen->AddScreenRect(-3, 7, 40, 50, 3, 4);
        return screen;
    }

    NiPointer<NiSourceTexture> m_texture;
};
} // namespace

TEST_F(ScreenTextureTest, NewScreenTextureReplacesAndClampsItsTexture)
{
    NiPointer<NiScreenTexture> screen = new NiScreenTexture(m_texture);
    NiTexturingProperty* property = screen->GetTexturingProperty();
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetApplyMode(), NiTexturingProperty::APPLY_REPLACE);
    ASSERT_NE(property->GetBaseMap(), nullptr);
    EXPECT_EQ(property->GetBaseMap()->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
    EXPECT_EQ(property->GetBaseMap()->GetFilterMode(), NiTexturingProperty::FILTER_BILERP);
    EXPECT_EQ(screen->GetNumScreenRects(), 0u);
    EXPECT_EQ(screen->GetRevisionID(), 0);
}

TEST_F(ScreenTextureTest, RemovingARectangleMovesTheLaterOnesDown)
{
    NiPointer<NiScreenTexture> screen = MakeThree();
    ASSERT_EQ(screen->GetNumScreenRects(), 3u);
    screen->RemoveScreenRect(0);
    ASSERT_EQ(screen->GetNumScreenRects(), 2u);
    EXPECT_EQ(screen->GetScreenRect(0)->m_usPixWidth, 20);
    EXPECT_EQ(screen->GetScreenRect(0)->m_kColor.a, 0.75f);
    EXPECT_EQ(screen->GetScreenRect(1)->m_sPixTop, -3);
    EXPECT_EQ(screen->GetScreenRect(2), nullptr);
    screen->RemoveScreenRect(7); // outside the list: nothing happens
    EXPECT_EQ(screen->GetNumScreenRects(), 2u);
}

TEST_F(ScreenTextureTest, TexturesDifferingInOneWidthCompareUnequal)
{
    NiPointer<NiScreenTexture> a = MakeThree();
    NiPointer<NiScreenTexture> b = MakeThree();
    EXPECT_TRUE(a->IsEqual(b));
    b->GetScreenRect(1)->m_usPixWidth = 21;
    EXPECT_FALSE(a->IsEqual(b));
}

TEST_F(ScreenTextureTest, CloneCopiesRectanglesAndSharesTheProperty)
{
    NiPointer<NiScreenTexture> screen = MakeThree();
    screen->MarkAsChanged(NiScreenTexture::EVERYTHING_MASK);
    NiPointer<NiScreenTexture> clone = static_cast<NiScreenTexture*>(screen->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, screen);
    EXPECT_TRUE(clone->IsEqual(screen));
    EXPECT_EQ(clone->GetTexturingProperty(), screen->GetTexturingProperty());
    EXPECT_EQ(clone->GetRevisionID(), NiScreenTexture::EVERYTHING_MASK);
    clone->GetScreenRect(0)->m_usTexTop = 9;
    EXPECT_EQ(screen->GetScreenRect(0)->m_usTexTop, 0);
}

TEST_F(ScreenTextureTest, SavedAndLoadedBackEqual)
{
    NiPointer<NiScreenTexture> screen = MakeThree();
    const auto bytes = niftest::SaveScene({screen});
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiScreenTexture, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(screen));
    ASSERT_NE(loaded->GetTexturingProperty(), nullptr);
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(ScreenTextureTest, TruncatedRectangleListFailsTheLoad)
{
    NiPointer<NiScreenTexture> screen = MakeThree();
    auto bytes = niftest::SaveScene({screen});
    // Claim a million rectangles: the count field follows the four-byte count of rectangles.
    NiStream probe;
    bool patched = false;
    for (size_t i = 0; i + 4 <= bytes.size() && !patched; ++i)
    {
        if (bytes[i] == 3 && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 0 &&
            i + 4 < bytes.size() && bytes[i + 4] == 0 && bytes[i + 5] == 0 && bytes[i + 6] == 0 &&
            bytes[i + 7] == 0 && bytes[i + 8] == 10)
        {
            bytes[i + 2] = 0x0F;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    EXPECT_FALSE(
        probe.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
}

TEST_F(ScreenTextureTest, DrawAndDestructionGoThroughTheRenderer)
{
    ScreenRenderer renderer;
    ScopedService<NiTextureRendererServices> installedRenderer(&renderer);
    NiPointer<NiScreenTexture> screen = MakeThree();
    NiScreenTexture* raw = screen;
    screen->Draw();
    EXPECT_EQ(renderer.m_drawn, raw);
    screen = nullptr;
    EXPECT_EQ(renderer.m_purged, raw);
}
