// World screenshots: the 24-bit bitmap bytes (header, row padding, bottom-up BGR), exclusive
// creation and failure without a partial file, the tile frustum table, tiles landing in their
// place in the picture, and whole shots: the next free index, the interface only in a one-tile
// shot, the picture equal to the read-back, and refusals (also when no frame can be read back).
#include "render/world/QMWorldScreenshot.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/math/NiFrustum.h"
#include "net/core/GameServerConnection.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> ReadBitmapBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
    {
        std::fclose(file);
    }
    return file != nullptr;
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

uint16_t Little16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// An RGB picture whose pixel (x, y) is (x, y, 100 + x + y).
std::vector<uint8_t> MakePicture(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            rgb.push_back(static_cast<uint8_t>(x));
            rgb.push_back(static_cast<uint8_t>(y));
            rgb.push_back(static_cast<uint8_t>(100 + x + y));
        }
    }
    return rgb;
}

void ExpectBitmap(const std::vector<uint8_t>& file, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& original)
{
    const uint32_t row = width * 3;
    const uint32_t padded = (row + 3) / 4 * 4;
    ASSERT_EQ(file.size(), 58u + padded * height);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Little32(file, 2), 58u + padded * height);
    EXPECT_EQ(Little32(file, 6), 0u);
    EXPECT_EQ(Little32(file, 10), 58u);
    EXPECT_EQ(Little32(file, 14), 40u);
    EXPECT_EQ(Little32(file, 18), width);
    EXPECT_EQ(Little32(file, 22), height);
    EXPECT_EQ(Little16(file, 26), 1u);
    EXPECT_EQ(Little16(file, 28), 24u);
    EXPECT_EQ(Little32(file, 30), 0u);
    EXPECT_EQ(Little32(file, 34), padded * height);
    for (size_t at = 38; at < 58; ++at)
    {
        EXPECT_EQ(file[at], 0) << at;
    }
    for (uint32_t stored = 0; stored < height; ++stored)
    {
        const uint32_t y = height - 1 - stored; // bottom row first
        for (uint32_t x = 0; x < width; ++x)
        {
            const size_t at = 58 + stored * padded + x * 3;
            const size_t from = (y * width + x) * 3;
            ASSERT_EQ(file[at], original[from + 2]);
            ASSERT_EQ(file[at + 1], original[from + 1]);
            ASSERT_EQ(file[at + 2], original[from]);
        }
        for (uint32_t pad = row; pad < padded; ++pad)
        {
            ASSERT_EQ(file[58 + stored * padded + pad], 0);
        }
    }
}

TEST(WorldBitmapTest, WritesHeaderPaddingAndBottomUpBgr)
{
    ScopedTempFolder folder;
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{3, 2}, {1023, 1}, {4, 3}})
    {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const std::vector<uint8_t> original = MakePicture(width, height);
        std::vector<uint8_t> buffer = original;
        const std::string path = folder / ("shot" + std::to_string(width) + ".bmp");
        ASSERT_TRUE(WriteBitmap24(width, path.c_str(), buffer.data(), height));
        ExpectBitmap(ReadBitmapBytes(path), width, height, original);
    }
}

TEST(WorldBitmapTest, NeverOverwritesAndLeavesNothingOnFailure)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("taken.bmp", std::string("keep")));
    std::vector<uint8_t> buffer = MakePicture(2, 2);
    EXPECT_FALSE(WriteBitmap24(2, (folder / "taken.bmp").c_str(), buffer.data(), 2));
    EXPECT_EQ(ReadBitmapBytes(folder / "taken.bmp"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

    const std::string missing = folder / "no-such-folder/shot.bmp";
    EXPECT_FALSE(WriteBitmap24(2, missing.c_str(), buffer.data(), 2));
    EXPECT_FALSE(Exists(missing));
}

TEST(WorldBitmapTest, FailedWriteRemovesThePartialFile)
{
    ScopedTempFolder folder;
    const std::string path = folder / "short.bmp";
    std::vector<uint8_t> buffer = MakePicture(8, 8);
    // A file-size limit below the header makes the writes fail after the file was created.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    void (*const previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = WriteBitmap24(8, path.c_str(), buffer.data(), 8);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(Exists(path));
}

TEST(WorldTileTest, FrustumTable)
{
    const NiFrustum full(-8.0f, 8.0f, 6.0f, -6.0f, 1.0f, 100.0f, true);
    struct Case
    {
        int32_t tile;
        int32_t tiles;
        float left, right, top, bottom;
    };
    const Case cases[] = {
        {0, 1, -8.0f, 8.0f, 6.0f, -6.0f},  {0, 2, -8.0f, 0.0f, 6.0f, 0.0f},
        {1, 2, 0.0f, 8.0f, 6.0f, 0.0f},    {2, 2, -8.0f, 0.0f, 0.0f, -6.0f},
        {3, 2, 0.0f, 8.0f, 0.0f, -6.0f},   {0, 8, -8.0f, -6.0f, 6.0f, 4.5f},
        {63, 8, 6.0f, 8.0f, -4.5f, -6.0f}, {-1, 8, -8.0f, 8.0f, 6.0f, -6.0f},
    };
    NiInit(nullptr);
    {
        NiPointer<NiCamera> camera = new NiCamera;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.tile << " of " << c.tiles);
            SetTileFrustum(c.tile, c.tiles, *camera, full);
            const NiFrustum& f = camera->GetViewFrustum();
            EXPECT_FLOAT_EQ(f.m_fLeft, c.left);
            EXPECT_FLOAT_EQ(f.m_fRight, c.right);
            EXPECT_FLOAT_EQ(f.m_fTop, c.top);
            EXPECT_FLOAT_EQ(f.m_fBottom, c.bottom);
            EXPECT_EQ(f.m_fNear, 1.0f);
            EXPECT_EQ(f.m_fFar, 100.0f);
            EXPECT_TRUE(f.m_bOrtho);
        }
    }
    NiShutdown();
}

class ScreenshotShell final : public IWorldViewerShell
{
public:
    std::string GetUserFolder(int32_t index) override { return index == kScreenshotFolder ? folder : ""; }
    bool RenderInterface() override
    {
        ++interfaceDraws;
        return true;
    }
    std::string folder;
    int interfaceDraws = 0;
};

class WorldScreenshotTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kWidth = 4;
    static constexpr uint32_t kHeight = 2;

    void SetUp() override
    {
        NiInit(nullptr);
        shell.folder = folder.Path();
        renderer = new TestRenderer(kWidth, kHeight);
        // The read-back: pixel (x, y) of the frame is (x, y, 100 + x + y).
        tile = new NiPixelData(kWidth, kHeight, NiPixelFormat::RGB24);
        const std::vector<uint8_t> frame = MakePicture(kWidth, kHeight);
        std::copy(frame.begin(), frame.end(), tile->GetPixels(0));
        renderer->SetScreenShot(tile);
    }
    void TearDown() override
    {
        DestroyWorldViewer();
        DestroyGameServerConnection();
        tile = nullptr;
        renderer = nullptr;
        NiShutdown();
    }

    ScopedTempFolder folder;
    ScreenshotShell shell;
    ScopedService<IWorldViewerShell> shellSlot{&shell};
    NiPointer<TestRenderer> renderer;
    NiPointer<NiPixelData> tile;
};

TEST_F(WorldScreenshotTest, TileZeroOfEightByEightLandsTopLeft)
{
    std::vector<uint8_t> picture(kWidth * kHeight * 64 * 3, 0xEE);
    ASSERT_TRUE(CopyTileIntoPicture(kWidth, renderer, 8, picture.data(), kHeight, 0));
    ASSERT_TRUE(CopyTileIntoPicture(kWidth, renderer, 8, picture.data(), kHeight, 9)); // row 1, column 1
    const std::vector<uint8_t> frame = MakePicture(kWidth, kHeight);
    const size_t pictureRow = kWidth * 8 * 3;
    for (uint32_t y = 0; y < kHeight; ++y)
    {
        for (uint32_t b = 0; b < kWidth * 3; ++b)
        {
            ASSERT_EQ(picture[y * pictureRow + b], frame[y * kWidth * 3 + b]);
            ASSERT_EQ(picture[(kHeight + y) * pictureRow + kWidth * 3 + b], frame[y * kWidth * 3 + b]);
        }
        ASSERT_EQ(picture[y * pictureRow + kWidth * 3], 0xEE); // the tile to its right is untouched
    }
}

TEST_F(WorldScreenshotTest, NoReadBackCopiesNothing)
{
    renderer->SetScreenShot(nullptr);
    std::vector<uint8_t> picture(kWidth * kHeight * 3, 0xEE);
    EXPECT_FALSE(CopyTileIntoPicture(kWidth, renderer, 1, picture.data(), kHeight, 0));
    EXPECT_EQ(picture, std::vector<uint8_t>(kWidth * kHeight * 3, 0xEE));
}

TEST_F(WorldScreenshotTest, NextShotTakesTheFirstFreeIndexAndEqualsTheReadBack)
{
    for (int i = 0; i < 5; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "screenshot_%03d.bmp", i);
        ASSERT_TRUE(folder.WriteFile(name, std::string("old")));
    }
    QMWorldViewer& viewer = *CreateWorldViewer();
    const NiFrustum before = viewer.GetCamera()->GetViewFrustum();
    ASSERT_TRUE(SaveWorldScreenshotTiles("screenshot", 1));
    const std::string path = folder / "screenshot_005.bmp";
    ASSERT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(folder / "screenshot_006.bmp"));
    ExpectBitmap(ReadBitmapBytes(path), kWidth, kHeight, MakePicture(kWidth, kHeight));
    EXPECT_EQ(ReadBitmapBytes(folder / "screenshot_004.bmp"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(viewer.GetCamera()->GetViewFrustum(), before);
    EXPECT_EQ(shell.interfaceDraws, 1);
    EXPECT_EQ(renderer->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
}

TEST_F(WorldScreenshotTest, TiledShotIsLargerAndLeavesOutTheInterface)
{
    QMWorldViewer& viewer = *CreateWorldViewer();
    const NiFrustum before = viewer.GetCamera()->GetViewFrustum();
    ASSERT_TRUE(SaveWorldScreenshotTiles("uber", 2));
    const std::vector<uint8_t> file = ReadBitmapBytes(folder / "uber_000.bmp");
    ASSERT_GE(file.size(), 58u);
    EXPECT_EQ(Little32(file, 18), kWidth * 2);
    EXPECT_EQ(Little32(file, 22), kHeight * 2);
    EXPECT_EQ(shell.interfaceDraws, 0);
    EXPECT_EQ(viewer.GetCamera()->GetViewFrustum(), before);
    // Four frames were drawn, each with its own camera frustum.
    EXPECT_GE(renderer->GetCameraRecords().size(), 4u);
}

TEST_F(WorldScreenshotTest, Refusals)
{
    // No viewer: no camera.
    EXPECT_FALSE(SaveWorldScreenshotTiles("screenshot", 1));
    CreateWorldViewer();
    // A path that does not fit its 256-character buffer.
    EXPECT_FALSE(SaveWorldScreenshotTiles(std::string(300, 'a').c_str(), 1));
    // No screenshot folder.
    shell.folder.clear();
    EXPECT_FALSE(SaveWorldScreenshotTiles("screenshot", 1));
    shell.folder = folder / "missing";
    // The folder does not exist: the file cannot be created.
    EXPECT_FALSE(SaveWorldScreenshotTiles("screenshot", 1));
}

TEST_F(WorldScreenshotTest, ShotWithoutAReadBackWritesNothing)
{
    QMWorldViewer& viewer = *CreateWorldViewer();
    const NiFrustum before = viewer.GetCamera()->GetViewFrustum();
    renderer->SetScreenShot(nullptr);
    EXPECT_FALSE(SaveWorldScreenshotTiles("screenshot", 1));
    EXPECT_FALSE(Exists(folder / "screenshot_000.bmp"));
    EXPECT_EQ(viewer.GetCamera()->GetViewFrustum(), before);
    EXPECT_EQ(renderer->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
}

TEST_F(WorldScreenshotTest, AllNamesTakenIsRefused)
{
    for (int i = 0; i < kScreenshotIndexLimit; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "full_%03d.bmp", i);
        ASSERT_TRUE(folder.WriteFile(name, std::string()));
    }
    CreateWorldViewer();
    EXPECT_FALSE(SaveWorldScreenshotTiles("full", 1));
    EXPECT_FALSE(Exists(folder / "full_999.bmp"));
}
} // namespace
