// Source textures: defaults and settings, renderer data and the release of application pixels,
// the global texture list and palette search, and the scene-file fields with file look-up.
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPalette.h"
#include "engine/core/NiPersistentSrcTextureRendererData.h"
#include "engine/core/NiSearchPath.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTexturePalette.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/core/NiTexturingProperty.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/NifBuilder.h"

#include <memory>

namespace
{
// A renderer that records texture requests and keeps a size record per texture.
class FakeRenderer : public NiTextureRendererServices
{
public:
    struct Record
    {
        uint32_t width;
        uint32_t height;
    };

    bool CreateSourceTextureRendererData(NiSourceTexture* texture) override
    {
        ++m_creates;
        if (m_refuse)
        {
            return false;
        }
        const NiPixelData* pixels = texture->GetSourcePixelData();
        auto* record = new Record{pixels != nullptr ? pixels->GetWidth() * 10 : 1, 7};
        texture->SetRendererData(reinterpret_cast<NiTextureRendererData*>(record));
        return true;
    }
    void NotifyPalette(NiPalette*) override { ++m_palettes; }
    uint32_t GetRendererDataWidth(const NiTextureRendererData* data) const override
    {
        return reinterpret_cast<const Record*>(data)->width;
    }
    uint32_t GetRendererDataHeight(const NiTextureRendererData* data) const override
    {
        return reinterpret_cast<const Record*>(data)->height;
    }
    void DeleteRendererData(NiTextureRendererData* data) override
    {
        ++m_deletes;
        delete reinterpret_cast<Record*>(data);
    }

    bool m_refuse = false;
    int m_creates = 0;
    int m_deletes = 0;
    int m_palettes = 0;
};

class SourceTextureTest : public EngineTest
{
protected:
    void TearDown() override
    {
        ServiceSlot<NiTextureRendererServices>::Install(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiSourceTexture::SetUseLoadDirectToRendererHint(false);
        NiSourceTexture::SetOverrideLoadDirectToRendererHint(false);
        EngineTest::TearDown();
    }
};

TEST_F(SourceTextureTest, NewTextureDefaults)
{
    NiSourceTexturePtr texture = new NiSourceTexture;
    EXPECT_EQ(texture->GetFormatPreferences().m_ePixelLayout, 6u);
    EXPECT_EQ(texture->GetFormatPreferences().m_eAlphaFmt, 3u);
    EXPECT_EQ(texture->GetFormatPreferences().m_eMipMapped, 2u);
    EXPECT_TRUE(texture->GetStatic());
    EXPECT_FALSE(texture->GetPersistentSourceData());
    EXPECT_FALSE(texture->GetLoadDirectToRendererHint());
    EXPECT_TRUE(texture->GetDestroyAppDataFlag());
    EXPECT_EQ(texture->GetWidth(), 0u);
    NiSourceTexture::SetUseLoadDirectToRendererHint(true);
    EXPECT_TRUE(NiSourceTexturePtr(new NiSourceTexture)->GetLoadDirectToRendererHint());
}

TEST_F(SourceTextureTest, FileNamesAreStandardised)
{
    NiSourceTexturePtr texture = NiSourceTexture::Create("data/tex//a.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetFilename(), "data\\tex\\a.dds");
    EXPECT_STREQ(texture->GetPlatformSpecificFilename(), "data\\tex\\a.dds");
    NiImageConverterBase::SetPlatformSubDirectory("dx9");
    texture->SetFilename("data\\b.dds");
    EXPECT_STREQ(texture->GetPlatformSpecificFilename(), "data\\dx9\\b.dds");
    NiImageConverterBase::SetPlatformSubDirectory(nullptr);
}

TEST_F(SourceTextureTest, PreloadingMakesRendererDataAndDropsStaticPixels)
{
    FakeRenderer renderer;
    ScopedService<NiTextureRendererServices> installedRenderer(&renderer);
    NiPixelDataPtr pixels = new NiPixelData(4, 2, NiPixelFormat::RGBA32);
    NiSourceTexturePtr texture = NiSourceTexture::Create(pixels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(renderer.m_creates, 1);
    EXPECT_NE(texture->GetRendererData(), nullptr);
    EXPECT_EQ(texture->GetSourcePixelData(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 40u);
    EXPECT_EQ(texture->GetHeight(), 7u);
    texture = nullptr;
    EXPECT_EQ(renderer.m_deletes, 1);

    renderer.m_refuse = true;
    EXPECT_EQ(NiSourceTexture::Create(pixels), nullptr);
    EXPECT_EQ(NiSourceTexture::Create("a.dds"), nullptr);
}

TEST_F(SourceTextureTest, WithoutPreloadingRendererDataComesLater)
{
    FakeRenderer renderer;
    ScopedService<NiTextureRendererServices> installedRenderer(&renderer);
    NiSourceTexture::SetUsePreloading(false);
    NiPixelDataPtr pixels = new NiPixelData(3, 5, NiPixelFormat::RGB24);
    NiSourceTexturePtr texture = NiSourceTexture::Create(pixels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetRendererData(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 3u);
    EXPECT_EQ(texture->GetHeight(), 5u);
    ASSERT_TRUE(texture->CreateRendererData());
    EXPECT_EQ(texture->GetSourcePixelData(), nullptr);

    // A texture whose pixels change keeps them.
    NiSourceTexturePtr dynamic = NiSourceTexture::Create(pixels);
    dynamic->SetStatic(false);
    ASSERT_TRUE(dynamic->CreateRendererData());
    EXPECT_EQ(dynamic->GetSourcePixelData(), pixels);
}

TEST_F(SourceTextureTest, PixelsAreLoadedFromTheFileThroughTheConverter)
{
    TempFolder folder;
    ASSERT_TRUE(imagetest::WriteFile(folder.File("t.tga"),
                                     imagetest::WriteTgaTrueColor(imagetest::MakePattern(3, 2, 1), {})));
    NiImageConverterBase::SetImageConverter(new NiImageConverter);
    NiSourceTexturePtr texture = NiSourceTexture::Create(folder.File("t.tga").c_str());
    texture->LoadPixelDataFromFile();
    ASSERT_NE(texture->GetSourcePixelData(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 3u);
    NiSourceTexturePtr missing = NiSourceTexture::Create(folder.File("none.tga").c_str());
    missing->LoadPixelDataFromFile();
    EXPECT_EQ(missing->GetSourcePixelData(), nullptr);
}

TEST_F(SourceTextureTest, PalettesWithColoursAreAnnouncedToTheRenderer)
{
    FakeRenderer renderer;
    ScopedService<NiTextureRendererServices> installedRenderer(&renderer);
    NiPalettePtr empty = new NiPalette;
    EXPECT_EQ(renderer.m_palettes, 0);
    NiPalettePtr coloured = new NiPalette(16, false);
    NiPalettePtr copy = new NiPalette(*coloured);
    EXPECT_EQ(renderer.m_palettes, 2);
}

TEST_F(SourceTextureTest, TexturingPropertyFromAFileNameHasABaseMap)
{
    NiTexturingPropertyPtr property = new NiTexturingProperty("maps/a.dds");
    NiTexturingProperty::Map* base = property->GetBaseMap();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetClampMode(), NiTexturingProperty::WRAP_S_WRAP_T);
    EXPECT_EQ(base->GetFilterMode(), NiTexturingProperty::FILTER_BILERP);
    EXPECT_EQ(base->GetTextureIndex(), 0u);
    auto* texture = NiDynamicCast(NiSourceTexture, base->GetTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetFilename(), "maps\\a.dds");
}

TEST_F(SourceTextureTest, GlobalListSearchFindsTexturesByFileNameIgnoringCase)
{
    NiSourceTexturePtr first = NiSourceTexture::Create("Tex\\Stone.DDS");
    NiSourceTexturePtr second = NiSourceTexture::Create("tex\\other.dds");
    NiTexturePalettePtr palette = new NiTexturePalette;
    EXPECT_EQ(palette->GetTexture("tex\\stone.dds", nullptr), nullptr);
    palette->SetSearchGlobalTextureList(true);
    EXPECT_EQ(palette->GetTexture("tex\\stone.dds", nullptr), first);
    EXPECT_EQ(palette->GetTexture("tex\\stone.dds", first), nullptr);
    EXPECT_EQ(palette->GetTexture("tex\\missing.dds", nullptr), nullptr);
    NiTexture* raw = second;
    second = nullptr;
    for (NiTexture* t = NiTexture::GetListHead(); t != nullptr; t = t->GetListNext())
    {
        EXPECT_NE(t, raw);
    }
}

TEST_F(SourceTextureTest, SavedPixelDataIsEmbeddedAndLoadsBackEqual)
{
    NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::RGB24);
    pixels->GetPixels()[4] = 44;
    NiSourceTexturePtr texture = NiSourceTexture::Create(pixels);
    texture->SetLoadDirectToRendererHint(true);
    const auto bytes = niftest::SaveScene({texture});
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSourcePixelData(), nullptr);
    EXPECT_TRUE(loaded->IsEqual(texture));
    EXPECT_TRUE(loaded->GetLoadDirectToRendererHint());
    NiSourceTexturePtr external = NiSourceTexture::Create("x.dds");
    const auto externalBytes = niftest::SaveScene({external});
    NiStream second;
    ASSERT_TRUE(second.Load(reinterpret_cast<const char*>(externalBytes.data()),
                            static_cast<uint32_t>(externalBytes.size())));
    auto* reloaded = NiDynamicCast(NiSourceTexture, second.GetObjectAt(0));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_STREQ(reloaded->GetFilename(), "x.dds");
    EXPECT_EQ(reloaded->GetSourcePixelData(), nullptr);
}

NiObject* CreatePersistent()
{
    return new NiPersistentSrcTextureRendererData;
}

TEST_F(SourceTextureTest, PersistentFlagLinksThePersistentData)
{
    NiStream::RegisterLoader("NiPersistentSrcTextureRendererData", &CreatePersistent);
    NiSourceTexturePtr texture = new NiSourceTexture;
    NiPersistentSrcTextureRendererDataPtr persistent = new NiPersistentSrcTextureRendererData;
    texture->SetPersistentSourceRendererData(persistent);
    texture->SetPersistentSourceData(true);
    texture->SetSourcePixelData(new NiPixelData(2, 2, NiPixelFormat::RGB24));
    const auto bytes = niftest::SaveScene({texture});
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->GetPersistentSourceRendererData(), nullptr);
    EXPECT_EQ(loaded->GetSourcePixelData(), nullptr);
    EXPECT_TRUE(loaded->GetPersistentSourceData());
    NiStream::UnregisterLoader("NiPersistentSrcTextureRendererData");
}

// A texture record of a 10.1.0.102 file, which has no load-direct byte.
std::vector<uint8_t> OldTextureFile(const std::string& name, uint8_t external)
{
    niftest::NifBytes nif;
    nif.Header(0x0A010066, 1).U16(1).Text("NiSourceTexture").U16(0).U32(0);
    nif.U32(0).U32(0).U32(0).U32(0xFFFFFFFF);
    nif.U8(external).Text(name).U32(0xFFFFFFFF).U32(2).U32(1).U32(0).U8(0);
    nif.U32(1).U32(0);
    return nif.Get();
}

TEST_F(SourceTextureTest, OldFilesWithoutTheLoadDirectByteKeepTheDefault)
{
    NiSourceTexture::SetUseLoadDirectToRendererHint(true);
    const auto bytes = OldTextureFile("old.dds", 0);
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* texture = NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->GetLoadDirectToRendererHint());
    EXPECT_FALSE(texture->GetStatic());
    EXPECT_EQ(texture->GetFormatPreferences().m_ePixelLayout, 2u);
    EXPECT_EQ(texture->GetFormatPreferences().m_eMipMapped, 1u);
    EXPECT_EQ(texture->GetFormatPreferences().m_eAlphaFmt, 0u);
    EXPECT_EQ(stream.GetTexturePalette()->GetTexture("old.dds", nullptr), texture);
}

TEST_F(SourceTextureTest, ExternalFilesAreFoundThroughTheSearchPathAndShared)
{
    TempFolder folder;
    ASSERT_TRUE(imagetest::WriteFile(folder.File("found.tga"), {1, 2, 3}));
    // The file is named by a folder that does not exist; the scene's own folder holds it.
    const auto bytes = OldTextureFile("c:\\elsewhere\\found.tga", 1);
    ASSERT_TRUE(imagetest::WriteFile(folder.File("scene.nif"), bytes));
    NiStream stream;
    ASSERT_TRUE(stream.Load(folder.EnginePath("scene.nif").c_str()));
    auto* texture = NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetPlatformSpecificFilename()), folder.EnginePath("found.tga"));
    EXPECT_EQ(stream.GetTexturePalette()->GetTexture(texture->GetPlatformSpecificFilename(), nullptr),
              texture);

    // A second load through the same palette resolves to the texture it already knows.
    NiStream second;
    second.SetTexturePalette(stream.GetTexturePalette());
    ASSERT_TRUE(second.Load(folder.EnginePath("scene.nif").c_str()));
    EXPECT_EQ(second.GetObjectAt(0), texture);

    // Without a file to find, the name stays as read.
    const auto lost = OldTextureFile("c:\\nowhere\\lost.tga", 1);
    NiStream third;
    ASSERT_TRUE(third.Load(reinterpret_cast<const char*>(lost.data()), static_cast<uint32_t>(lost.size())));
    EXPECT_STREQ(NiDynamicCast(NiSourceTexture, third.GetObjectAt(0))->GetPlatformSpecificFilename(),
                 "c:\\nowhere\\lost.tga");
}

TEST_F(SourceTextureTest, LoadDirectOverrideReplacesTheFileValue)
{
    NiSourceTexturePtr texture = NiSourceTexture::Create("y.dds");
    texture->SetLoadDirectToRendererHint(true);
    const auto bytes = niftest::SaveScene({texture});
    NiSourceTexture::SetOverrideLoadDirectToRendererHint(true);
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    EXPECT_FALSE(NiDynamicCast(NiSourceTexture, stream.GetObjectAt(0))->GetLoadDirectToRendererHint());
}
} // namespace
