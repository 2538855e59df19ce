// Source cube maps: the creation forms, face assembly with faces that must agree, the renderer
// request, the scene-file round trip, and old files that store six faces of their own.
#include "engine/scene/NiSourceCubeMap.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class CubeRenderer : public NiTextureRendererServices
{
public:
    bool CreateSourceTextureRendererData(NiSourceTexture*) override { return true; }
    void NotifyPalette(NiPalette*) override {}
    uint32_t GetRendererDataWidth(const NiTextureRendererData*) const override { return 0; }
    uint32_t GetRendererDataHeight(const NiTextureRendererData*) const override { return 0; }
    void DeleteRendererData(NiTextureRendererData*) override {}
    bool CreateSourceCubeMapRendererData(NiSourceCubeMap*) override
    {
        ++m_requests;
        return !m_refuse;
    }
    int m_requests = 0;
    bool m_refuse = false;
};

class SourceCubeMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
    }
    void TearDown() override
    {
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    // A face whose pixel bytes all hold `value`.
    static NiPixelDataPtr Face(uint8_t value, uint32_t size = 4, uint32_t levels = 1,
                               const NiPixelFormat& format = NiPixelFormat::RGBA32)
    {
        NiPixelDataPtr face = new NiPixelData(size, size, format, levels);
        for (uint32_t level = 0; level < face->GetNumMipmapLevels(); ++level)
        {
            std::memset(face->GetPixels(level), value, face->GetSizeInBytes(level));
        }
        return face;
    }
};
} // namespace

TEST_F(SourceCubeMapTest, PixelDataMustHoldSixFaces)
{
    EXPECT_EQ(NiSourceCubeMap::Create(Face(1), nullptr), nullptr);
    NiPixelDataPtr six = new NiPixelData(4, 4, NiPixelFormat::RGBA32, 1, 6);
    NiPointer<NiSourceCubeMap> cubeMap = NiSourceCubeMap::Create(six, nullptr);
    ASSERT_NE(cubeMap, nullptr);
    EXPECT_EQ(cubeMap->GetSourcePixelData(), six);
    EXPECT_TRUE(cubeMap->GetStatic());
    EXPECT_FALSE(cubeMap->GetPersistentSourceData());
}

TEST_F(SourceCubeMapTest, RendererRefusalGivesNull)
{
    CubeRenderer renderer;
    NiPixelDataPtr six = new NiPixelData(4, 4, NiPixelFormat::RGBA32, 1, 6);
    EXPECT_NE(NiSourceCubeMap::Create(six, &renderer), nullptr);
    renderer.m_refuse = true;
    EXPECT_EQ(NiSourceCubeMap::Create(six, &renderer), nullptr);
    EXPECT_EQ(renderer.m_requests, 2);
}

TEST_F(SourceCubeMapTest, OneFileWithoutPreloadingAsksNothing)
{
    NiSourceTexture::SetUsePreloading(false);
    CubeRenderer renderer;
    NiPointer<NiSourceCubeMap> cubeMap = NiSourceCubeMap::Create("Textures\\sky.dds", &renderer);
    ASSERT_NE(cubeMap, nullptr);
    EXPECT_EQ(cubeMap->GetSourcePixelData(), nullptr);
    EXPECT_EQ(renderer.m_requests, 0);
    EXPECT_TRUE(cubeMap->GetFilename().Exists());
}

TEST_F(SourceCubeMapTest, SixFacesAreAssembledInOrderWithEveryLevel)
{
    NiPixelDataPtr faces[6];
    NiPixelData* raw[6];
    for (int i = 0; i < 6; ++i)
    {
        faces[i] = Face(static_cast<uint8_t>(10 + i), 8, 0);
        raw[i] = faces[i];
    }
    NiPointer<NiSourceCubeMap> cubeMap = NiSourceCubeMap::Create(raw, nullptr);
    ASSERT_NE(cubeMap, nullptr);
    NiPixelData* pixels = cubeMap->GetSourcePixelData();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetNumFaces(), 6u);
    EXPECT_EQ(pixels->GetNumMipmapLevels(), 4u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        for (uint32_t level = 0; level < 4; ++level)
        {
            const uint8_t* bytes = pixels->GetPixels(level, face);
            const uint32_t size = pixels->GetSizeInBytes(level, face);
            EXPECT_EQ(bytes[0], 10 + face);
            EXPECT_EQ(bytes[size - 1], 10 + face);
        }
    }
}

TEST_F(SourceCubeMapTest, FacesThatDifferFromFaceZeroAreRefused)
{
    struct Case
    {
        const char* what;
        NiPixelDataPtr odd;
    };
    const Case cases[] = {
        {"larger", Face(1, 8)},
        {"other format", Face(1, 4, 1, NiPixelFormat::RGB24)},
        {"more levels", Face(1, 4, 0)},
        {"missing", nullptr},
    };
    for (const Case& test : cases)
    {
        NiPixelDataPtr faces[6];
        NiPixelData* raw[6];
        for (int i = 0; i < 6; ++i)
        {
            faces[i] = i == 4 ? test.odd : Face(1);
            raw[i] = faces[i];
        }
        EXPECT_EQ(NiSourceCubeMap::AssembleFaces(raw), nullptr) << test.what;
        EXPECT_EQ(NiSourceCubeMap::Create(raw, nullptr), nullptr) << test.what;
    }
}

TEST_F(SourceCubeMapTest, SixMissingFilesGiveNull)
{
    const char* names[6] = {"nope0.tga", "nope1.tga", "nope2.tga", "nope3.tga", "nope4.tga", ""};
    EXPECT_EQ(NiSourceCubeMap::Create(names, nullptr), nullptr);
}

TEST_F(SourceCubeMapTest, SavedAndLoadedBackWithItsSixFaces)
{
    NiPixelDataPtr six = new NiPixelData(4, 4, NiPixelFormat::RGBA32, 1, 6);
    std::memset(six->GetPixels(0, 5), 0x5A, six->GetSizeInBytes());
    NiPointer<NiSourceCubeMap> cubeMap = NiSourceCubeMap::Create(six, nullptr);
    ASSERT_NE(cubeMap, nullptr);
    const auto bytes = niftest::SaveScene({cubeMap});
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiSourceCubeMap, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSourcePixelData(), nullptr);
    EXPECT_EQ(loaded->GetSourcePixelData()->GetNumFaces(), 6u);
    EXPECT_EQ(loaded->GetSourcePixelData()->GetPixels(0, 5)[7], 0x5A);
}

namespace
{
constexpr uint32_t kOldCubeMapVersion = 0x0A020000; // 10.2.0.0: six faces of its own

struct OldFace
{
    uint32_t size = 2;
    uint8_t value = 0;
};

// A cube map of an old file with six face links, followed by the six face pixel data (RGBA32,
// one level, every byte `value`), or with six external face names and no links.
std::vector<uint8_t> OldCubeMapFile(const std::vector<OldFace>& faces,
                                    const std::vector<std::string>& names = {})
{
    const bool external = !names.empty();
    const uint32_t objects = 1 + static_cast<uint32_t>(faces.size());
    niftest::NifBytes nif;
    nif.Header(kOldCubeMapVersion, objects).U16(external ? 1 : 2).Text("NiSourceCubeMap");
    if (!external)
    {
        nif.Text("NiPixelData");
    }
    nif.U16(0);
    for (size_t i = 0; i < faces.size(); ++i)
    {
        nif.U16(1);
    }
    nif.U32(0);
    // The cube map: empty name, no extra data, no controller.
    nif.U32(0).U32(0).U32(0xFFFFFFFF);
    nif.U8(external ? 1 : 0);
    for (int face = 0; face < 6; ++face)
    {
        nif.Text(external ? names[static_cast<size_t>(face)] : std::string());
    }
    for (uint32_t face = 0; face < 6; ++face)
    {
        nif.U32(external ? 0xFFFFFFFF : face + 1);
    }
    nif.U32(2).U32(1).U32(3).U8(0);
    for (const OldFace& face : faces)
    {
        nif.U32(1).U32(0xFF).U32(0xFF00).U32(0xFF0000).U32(0xFF000000).U32(32).U32(0).U32(0).U32(0);
        nif.U32(0xFFFFFFFF).U32(1).U32(4);
        const uint32_t bytes = face.size * face.size * 4;
        nif.U32(face.size).U32(face.size).U32(0).U32(bytes);
        nif.Bytes(std::vector<uint8_t>(bytes, face.value));
    }
    nif.U32(1).U32(0);
    return nif.Get();
}

void ExpectFaces(NiPixelData* pixels, uint32_t size, const uint8_t (&values)[6])
{
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetNumFaces(), 6u);
    EXPECT_EQ(pixels->GetWidth(), size);
    EXPECT_EQ(pixels->GetNumMipmapLevels(), 1u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        const uint8_t* bytes = pixels->GetPixels(0, face);
        EXPECT_EQ(bytes[0], values[face]) << face;
        EXPECT_EQ(bytes[pixels->GetSizeInBytes(0, face) - 1], values[face]) << face;
    }
}
} // namespace

TEST_F(SourceCubeMapTest, OldFilesLinkSixFacesThatAreAssembledAndSavedInTheNewLayout)
{
    std::vector<OldFace> faces;
    uint8_t values[6];
    for (uint8_t i = 0; i < 6; ++i)
    {
        values[i] = static_cast<uint8_t>(0x40 + i);
        faces.push_back({2, values[i]});
    }
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, OldCubeMapFile(faces)));
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    NiPointer<NiSourceCubeMap> cubeMap = NiDynamicCast(NiSourceCubeMap, stream.GetObjectAt(0));
    ASSERT_NE(cubeMap, nullptr);
    ExpectFaces(cubeMap->GetSourcePixelData(), 2, values);
    EXPECT_TRUE(cubeMap->GetSourcePixelData()->GetPixelFormat() == NiPixelFormat::RGBA32);
    EXPECT_EQ(cubeMap->GetFormatPreferences().m_ePixelLayout, 2u);
    EXPECT_EQ(cubeMap->GetFormatPreferences().m_eMipMapped, 1u);
    EXPECT_EQ(cubeMap->GetFormatPreferences().m_eAlphaFmt, 3u);
    EXPECT_FALSE(cubeMap->GetStatic());

    // Saved again, the file has the current layout with one six-face pixel data.
    const auto saved = niftest::SaveScene({cubeMap});
    NiStream again;
    ASSERT_TRUE(LoadBytes(again, saved));
    auto* reloaded = NiDynamicCast(NiSourceCubeMap, again.GetObjectAt(0));
    ASSERT_NE(reloaded, nullptr);
    ExpectFaces(reloaded->GetSourcePixelData(), 2, values);
    EXPECT_EQ(reloaded->GetFormatPreferences(), cubeMap->GetFormatPreferences());
    EXPECT_FALSE(reloaded->GetStatic());
}

TEST_F(SourceCubeMapTest, OldFilesWhoseFacesDisagreeFailToLoad)
{
    std::vector<OldFace> faces(6, OldFace{2, 1});
    faces[3].size = 4;
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, OldCubeMapFile(faces)));
    EXPECT_EQ(stream.GetObjectCount(), 0u);
}

TEST_F(SourceCubeMapTest, OldFilesNamingSixImagesReadThemBesideTheScene)
{
    ScopedTempFolder folder;
    std::vector<std::string> names;
    imagetest::Image images[6];
    for (uint32_t face = 0; face < 6; ++face)
    {
        images[face] = imagetest::MakePattern(4, 4, face + 1);
        imagetest::TgaOptions options;
        options.depth = 32;
        const std::string name = "face" + std::to_string(face) + ".tga";
        ASSERT_TRUE(folder.WriteFile(name, imagetest::WriteTgaTrueColor(images[face], options)));
        // Named by a folder that does not exist; the scene's own folder holds the images.
        names.push_back("c:\\art\\" + name);
    }
    ASSERT_TRUE(folder.WriteFile("cube.nif", OldCubeMapFile({}, names)));
    NiStream stream;
    ASSERT_TRUE(stream.Load((folder / "cube.nif").c_str()));
    auto* cubeMap = NiDynamicCast(NiSourceCubeMap, stream.GetObjectAt(0));
    ASSERT_NE(cubeMap, nullptr);
    NiPixelData* pixels = cubeMap->GetSourcePixelData();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetNumFaces(), 6u);
    EXPECT_EQ(pixels->GetWidth(), 4u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        NiPixelDataPtr single = NiImageConverterBase::GetImageConverter()->ReadImageFile(
            (folder / ("face" + std::to_string(face) + ".tga")).c_str(), nullptr);
        ASSERT_NE(single, nullptr);
        ASSERT_EQ(single->GetSizeInBytes(0), pixels->GetSizeInBytes(0, face));
        EXPECT_EQ(std::memcmp(single->GetPixels(0), pixels->GetPixels(0, face), single->GetSizeInBytes(0)), 0)
            << face;
    }
}

TEST_F(SourceCubeMapTest, OldFilesNamingAMissingImageLoadWithoutPixels)
{
    ScopedTempFolder folder;
    std::vector<std::string> names;
    for (uint32_t face = 0; face < 6; ++face)
    {
        const std::string name = "face" + std::to_string(face) + ".tga";
        if (face != 2)
        {
            ASSERT_TRUE(
                folder.WriteFile(name, imagetest::WriteTgaTrueColor(imagetest::MakePattern(4, 4, face),
                                                                    imagetest::TgaOptions())));
        }
        names.push_back(name);
    }
    ASSERT_TRUE(folder.WriteFile("cube.nif", OldCubeMapFile({}, names)));
    NiStream stream;
    ASSERT_TRUE(stream.Load((folder / "cube.nif").c_str()));
    auto* cubeMap = NiDynamicCast(NiSourceCubeMap, stream.GetObjectAt(0));
    ASSERT_NE(cubeMap, nullptr);
    EXPECT_EQ(cubeMap->GetSourcePixelData(), nullptr);
}
