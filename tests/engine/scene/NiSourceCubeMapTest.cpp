// Source cube maps: the creation forms, face assembly with faces that must agree, the renderer
// request, and the scene-file round trip.
#include "engine/scene/NiSourceCubeMap.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/NifBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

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
    ASSERT_TRUE(stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiSourceCubeMap, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSourcePixelData(), nullptr);
    EXPECT_EQ(loaded->GetSourcePixelData()->GetNumFaces(), 6u);
    EXPECT_EQ(loaded->GetSourcePixelData()->GetPixels(0, 5)[7], 0x5A);
}
