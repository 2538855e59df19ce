// Rendered cube maps: the edge rule, six square face buffers made through the renderer, the
// renderer's refusal, cube maps around existing buffers, and the renderer's record dropped.
#include "engine/scene/NiRenderedCubeMap.h"

#include "engine/core/NiInit.h"
#include "tests/engine/scene/ShadowTestKit.h"

#include <gtest/gtest.h>

namespace
{
class RenderedCubeMapTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST_F(RenderedCubeMapTest, EdgesMustBePowersOfTwo)
{
    shadowtest::ShadowRenderer renderer;
    struct Case
    {
        uint32_t size;
        bool made;
    };
    const Case cases[] = {{96, false}, {0, false}, {128, true}, {1, true}, {600, false}};
    for (const Case& test : cases)
    {
        NiRenderedCubeMapPtr cubeMap = NiRenderedCubeMap::Create(test.size, &renderer);
        EXPECT_EQ(cubeMap != nullptr, test.made) << test.size;
    }
    EXPECT_EQ(renderer.m_cubeMapRequests.size(), 2u);
    EXPECT_EQ(NiRenderedCubeMap::Create(128, nullptr), nullptr);
}

TEST_F(RenderedCubeMapTest, SixSquareFaceBuffersOfTheEdge)
{
    shadowtest::ShadowRenderer renderer;
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    NiRenderedCubeMapPtr cubeMap = NiRenderedCubeMap::Create(128, &renderer, prefs);
    ASSERT_NE(cubeMap, nullptr);
    ASSERT_EQ(renderer.m_cubeMapRequests.size(), 1u);
    EXPECT_EQ(renderer.m_cubeMapRequests[0], cubeMap);
    EXPECT_EQ(cubeMap->GetWidth(), 128u);
    EXPECT_EQ(cubeMap->GetHeight(), 128u);
    EXPECT_EQ(cubeMap->GetBuffer(), nullptr);
    EXPECT_EQ(cubeMap->GetFormatPreferences(), prefs);
    for (uint32_t face = 0; face < NiRenderedCubeMap::kNumFaces; ++face)
    {
        Ni2DBuffer* buffer = cubeMap->GetFaceBuffer(face);
        ASSERT_NE(buffer, nullptr) << face;
        EXPECT_EQ(buffer->GetWidth(), 128u);
        EXPECT_EQ(buffer->GetHeight(), 128u);
        for (uint32_t other = 0; other < face; ++other)
        {
            EXPECT_NE(buffer, cubeMap->GetFaceBuffer(other));
        }
    }
    EXPECT_EQ(cubeMap->GetFaceBuffer(6), nullptr);
}

TEST_F(RenderedCubeMapTest, ARefusalAndTheLastReleaseGoBackToTheRenderer)
{
    shadowtest::ShadowRenderer renderer;
    renderer.m_acceptCubeMaps = false;
    EXPECT_EQ(NiRenderedCubeMap::Create(64, &renderer), nullptr);
    ASSERT_EQ(renderer.m_cubeMapRequests.size(), 1u);
    // The refused cube map was dropped, and with it the renderer's record of it.
    ASSERT_EQ(renderer.m_cubeMapRemovals.size(), 1u);
    EXPECT_EQ(renderer.m_cubeMapRemovals[0], renderer.m_cubeMapRequests[0]);

    renderer.m_acceptCubeMaps = true;
    NiRenderedCubeMapPtr cubeMap = NiRenderedCubeMap::Create(64, &renderer);
    ASSERT_NE(cubeMap, nullptr);
    Ni2DBufferPtr face5 = cubeMap->GetFaceBuffer(5);
    const NiRenderedCubeMap* address = cubeMap;
    const uint32_t before = face5->GetRefCount();
    cubeMap = nullptr;
    ASSERT_EQ(renderer.m_cubeMapRemovals.size(), 2u);
    EXPECT_EQ(renderer.m_cubeMapRemovals[1], address);
    EXPECT_EQ(face5->GetRefCount(), before - 1);
}

TEST_F(RenderedCubeMapTest, AroundExistingBuffersOfOneSquareEdge)
{
    shadowtest::ShadowRenderer renderer;
    Ni2DBufferPtr buffers[6];
    Ni2DBuffer* raw[6];
    for (int i = 0; i < 6; ++i)
    {
        buffers[i] = Ni2DBuffer::Create(32, 32);
        raw[i] = buffers[i];
    }
    NiRenderedCubeMapPtr cubeMap = NiRenderedCubeMap::Create(&renderer, raw);
    ASSERT_NE(cubeMap, nullptr);
    for (uint32_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(cubeMap->GetFaceBuffer(face), buffers[face]) << face;
    }
    EXPECT_EQ(cubeMap->GetWidth(), 32u);

    Ni2DBufferPtr odd = Ni2DBuffer::Create(16, 16);
    Ni2DBufferPtr wide = Ni2DBuffer::Create(32, 16);
    Ni2DBufferPtr notPower = Ni2DBuffer::Create(24, 24);
    struct Case
    {
        const char* what;
        int face;
        Ni2DBuffer* buffer;
    };
    const Case cases[] = {{"smaller face", 3, odd},
                          {"not square", 5, wide},
                          {"missing face", 2, nullptr},
                          {"first not a power of two", 0, notPower}};
    for (const Case& test : cases)
    {
        Ni2DBuffer* faces[6];
        for (int i = 0; i < 6; ++i)
        {
            faces[i] = i == test.face ? test.buffer : raw[i];
        }
        if (test.face == 0)
        {
            for (Ni2DBuffer*& face : faces)
            {
                face = notPower;
            }
        }
        EXPECT_EQ(NiRenderedCubeMap::Create(&renderer, faces), nullptr) << test.what;
    }
    EXPECT_EQ(NiRenderedCubeMap::Create(nullptr, raw), nullptr);
}
} // namespace
