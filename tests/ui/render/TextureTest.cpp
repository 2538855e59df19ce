// UI textures: made from a file without reading it, loaded on first use, over an engine
// texture, and their slices.
#include "ui/render/Texture.h"

#include "core/text/HashString.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/scene/NiSceneLibrary.h"
#include "render/gameshaders/QMNdlFile.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

namespace
{
// A renderer that makes a size record for every texture it is handed.
class SizeRecordingRenderer final : public NiTextureRendererServices
{
public:
    struct Record
    {
        uint32_t width;
        uint32_t height;
    };
    bool CreateSourceTextureRendererData(NiSourceTexture* texture) override
    {
        ++creates;
        const NiPixelData* pixels = texture->GetSourcePixelData();
        if (!pixels)
            return false;
        texture->SetRendererData(
            reinterpret_cast<NiTextureRendererData*>(new Record{pixels->GetWidth(), pixels->GetHeight()}));
        return true;
    }
    void NotifyPalette(NiPalette*) override {}
    uint32_t GetRendererDataWidth(const NiTextureRendererData* data) const override
    {
        return reinterpret_cast<const Record*>(data)->width;
    }
    uint32_t GetRendererDataHeight(const NiTextureRendererData* data) const override
    {
        return reinterpret_cast<const Record*>(data)->height;
    }
    void DeleteRendererData(NiTextureRendererData* data) override { delete reinterpret_cast<Record*>(data); }

    int creates = 0;
};

class UiTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        ASSERT_TRUE(folder.WriteFile("skin.tga", Tga(48, 24)));
        path = folder / "skin.tga";
    }
    void TearDown() override
    {
        ServiceSlot<NiTextureRendererServices>::Install(nullptr);
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
    }
    static std::vector<unsigned char> Tga(uint32_t width, uint32_t height)
    {
        const auto bytes =
            imagetest::WriteTgaTrueColor(imagetest::MakePattern(width, height, 5), imagetest::TgaOptions{});
        return {bytes.begin(), bytes.end()};
    }

    ScopedTempFolder folder;
    std::string path;
};
} // namespace

TEST_F(UiTextureTest, AFileTextureIsReadOnlyWhenFirstUsed)
{
    for (const bool preload : {true, false})
    {
        SCOPED_TRACE(preload);
        NiSourceTexture::SetUsePreloading(preload);
        CorvUi::TexturePtr texture = CorvUi::Texture::Create(path.c_str());
        ASSERT_NE(texture, nullptr);
        // The switch is put back as it was.
        EXPECT_EQ(NiSourceTexture::GetUsePreloading(), preload);
        auto* source = NiDynamicCast(NiSourceTexture, texture->GetEngineTexture());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetSourcePixelData(), nullptr);
        EXPECT_EQ(texture->GetWidth(), 48u);
        EXPECT_EQ(texture->GetHeight(), 24u);
        EXPECT_NE(source->GetSourcePixelData(), nullptr);
    }
}

TEST_F(UiTextureTest, EnsureLoadedHandsThePixelsToTheCurrentRenderer)
{
    SizeRecordingRenderer renderer;
    ScopedService<NiTextureRendererServices> installedRenderer(&renderer);
    CorvUi::TexturePtr texture = CorvUi::Texture::Create(path.c_str());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(renderer.creates, 0);
    texture->EnsureLoaded();
    EXPECT_EQ(renderer.creates, 1);
    EXPECT_NE(texture->GetEngineTexture()->GetRendererData(), nullptr);
    texture->EnsureLoaded();
    EXPECT_EQ(renderer.creates, 1);
    EXPECT_EQ(texture->GetWidth(), 48u);
    texture = nullptr;
}

TEST_F(UiTextureTest, AMissingFileGivesAnEmptyTextureAndNoPathGivesNone)
{
    CorvUi::TexturePtr missing = CorvUi::Texture::Create((folder / "none.tga").c_str());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetWidth(), 0u);
    EXPECT_EQ(missing->GetHeight(), 0u);
    EXPECT_EQ(CorvUi::Texture::Create(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(CorvUi::Texture::Create(""), nullptr);
    EXPECT_EQ(CorvUi::Texture::Create(static_cast<NiTexture*>(nullptr)), nullptr);
}

TEST_F(UiTextureTest, ATextureOverAnEngineTextureCountsIt)
{
    NiSourceTexturePtr engineTexture = NiSourceTexture::Create(path.c_str());
    ASSERT_NE(engineTexture, nullptr);
    const uint32_t before = engineTexture->GetRefCount();
    {
        CorvUi::TexturePtr texture = CorvUi::Texture::Create(engineTexture);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetEngineTexture(), engineTexture);
        EXPECT_EQ(engineTexture->GetRefCount(), before + 1);
        EXPECT_EQ(texture->GetWidth(), 48u);
    }
    EXPECT_EQ(engineTexture->GetRefCount(), before);
}

TEST_F(UiTextureTest, SlicesAreFoundByTheHashOfTheirNameAndALaterOneReplacesAnEarlier)
{
    CorvUi::TexturePtr texture = CorvUi::Texture::Create(path.c_str());
    ASSERT_NE(texture, nullptr);
    texture->AddSlice(HashString("Left"), 0, 0, 8, 24);
    texture->AddSlice(HashString("Right"), 40, 0, 8, 24);
    texture->AddSlice(HashString("Left"), 1, 2, 3, 4);
    ASSERT_EQ(texture->GetSlices().size(), 2u);
    const CorvUi::Texture::Slice* left = texture->FindSlice(HashString("Left"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->left, 1);
    EXPECT_EQ(left->top, 2);
    EXPECT_EQ(left->width, 3);
    EXPECT_EQ(left->height, 4);
    EXPECT_EQ(texture->FindSlice(HashString("Middle")), nullptr);
}

namespace
{
std::vector<bool> g_looseFirstAtOpen;
NiFile* RecordLooseFirst(const char*, NiFile::OpenMode, uint32_t, bool)
{
    g_looseFirstAtOpen.push_back(UseLooseFilesFirst::Get());
    return nullptr;
}
} // namespace

TEST_F(UiTextureTest, ImagesAreOpenedWithLooseFilesFirstAndTheSwitchIsPutBack)
{
    g_looseFirstAtOpen.clear();
    UseLooseFilesFirst::Set(false);
    NiFile::SetFileCreateFunc(&RecordLooseFirst);
    CorvUi::TexturePtr texture = CorvUi::Texture::Create(path.c_str());
    ASSERT_NE(texture, nullptr);
    texture->EnsureLoaded();
    NiFile::SetFileCreateFunc(nullptr);
    ASSERT_FALSE(g_looseFirstAtOpen.empty());
    for (const bool looseFirst : g_looseFirstAtOpen)
    {
        EXPECT_TRUE(looseFirst);
    }
    EXPECT_FALSE(UseLooseFilesFirst::Get());
}
