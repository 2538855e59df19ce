// Surfaces saved through the D3DX substitute: PNG reads back texel for texel (with alpha where the
// format has it), JPEG within a small tolerance; bad requests are refused.
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXTexture.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace d3d = plat::d3d9;
namespace dx = plat::d3dx;

namespace
{

struct SaveRgba
{
    uint8_t r, g, b, a;
};

SaveRgba Pattern(uint32_t x, uint32_t y)
{
    return {static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(200 - y * 23),
            static_cast<uint8_t>((x * y * 13) & 0xFF), static_cast<uint8_t>(255 - x * 9)};
}

class D3DXSurfaceSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_direct3D = d3d::CreateRecordingDirect3D(32);
        d3d::PresentParameters parameters;
        parameters.backBufferWidth = 16;
        parameters.backBufferHeight = 16;
        parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
        ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, parameters, &m_device),
                  d3d::kOk);
        ASSERT_EQ(
            m_device->CreateTexture(kWidth, kHeight, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &m_texture),
            d3d::kOk);
        d3d::LockedRect locked;
        ASSERT_EQ(m_texture->LockRect(0, locked, nullptr, 0), d3d::kOk);
        for (uint32_t y = 0; y < kHeight; ++y)
        {
            for (uint32_t x = 0; x < kWidth; ++x)
            {
                const SaveRgba c = Pattern(x, y);
                uint8_t* texel = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4;
                texel[0] = c.b, texel[1] = c.g, texel[2] = c.r, texel[3] = c.a;
            }
        }
        m_texture->UnlockRect(0);
        ASSERT_EQ(m_texture->GetSurfaceLevel(0, &m_surface), d3d::kOk);
    }
    void TearDown() override
    {
        if (m_surface != nullptr)
        {
            m_surface->Release();
        }
        if (m_texture != nullptr)
        {
            m_texture->Release();
        }
        if (m_device != nullptr)
        {
            m_device->Release();
        }
        m_direct3D->Release();
    }

    static constexpr uint32_t kWidth = 12;
    static constexpr uint32_t kHeight = 7;
    d3d::Direct3D* m_direct3D = nullptr;
    d3d::Device* m_device = nullptr;
    d3d::Texture* m_texture = nullptr;
    d3d::Surface* m_surface = nullptr;
    ScopedTempFolder m_folder;
};

TEST_F(D3DXSurfaceSave, APngReadsBackTexelForTexelWithAlpha)
{
    const std::string path = m_folder / "shot.png";
    ASSERT_EQ(dx::D3DXSaveSurfaceToFileA(path.c_str(), dx::ImageFileFormat::Png, m_surface, nullptr, nullptr),
              dx::kOk);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    for (uint32_t y = 0; y < kHeight; ++y)
    {
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            const SaveRgba want = Pattern(x, y);
            const uint8_t* got = pixels.data() + (y * kWidth + x) * 4;
            ASSERT_EQ(got[0], want.r) << x << "," << y;
            ASSERT_EQ(got[1], want.g) << x << "," << y;
            ASSERT_EQ(got[2], want.b) << x << "," << y;
            ASSERT_EQ(got[3], want.a) << x << "," << y;
        }
    }
}

TEST_F(D3DXSurfaceSave, AJpegOfAPartReadsBackWithinTolerance)
{
    const std::string path = m_folder / "part.jpg";
    const d3d::Rect part{2, 1, 10, 7};
    ASSERT_EQ(dx::D3DXSaveSurfaceToFileA(path.c_str(), dx::ImageFileFormat::Jpg, m_surface, nullptr, &part),
              dx::kOk);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr error{};
    jpeg.err = jpeg_std_error(&error);
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    ASSERT_EQ(jpeg_read_header(&jpeg, TRUE), JPEG_HEADER_OK);
    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg);
    EXPECT_EQ(jpeg.output_width, 8u);
    EXPECT_EQ(jpeg.output_height, 6u);
    std::vector<uint8_t> row(jpeg.output_width * 3);
    double total = 0;
    int count = 0;
    while (jpeg.output_scanline < jpeg.output_height)
    {
        const uint32_t y = jpeg.output_scanline;
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&jpeg, rows, 1);
        for (uint32_t x = 0; x < jpeg.output_width; ++x)
        {
            const SaveRgba want = Pattern(x + 2, y + 1);
            total += std::abs(row[x * 3] - want.r) + std::abs(row[x * 3 + 1] - want.g) +
                     std::abs(row[x * 3 + 2] - want.b);
            count += 3;
        }
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    std::fclose(file);
    // A busy pattern at high quality: the mean error stays small.
    EXPECT_LT(total / count, 12.0);
}

TEST_F(D3DXSurfaceSave, BadRequestsAreRefused)
{
    const std::string path = m_folder / "bad.png";
    const d3d::Rect outside{0, 0, 13, 7};
    EXPECT_EQ(
        dx::D3DXSaveSurfaceToFileA(path.c_str(), dx::ImageFileFormat::Png, m_surface, nullptr, &outside),
        dx::kErrorInvalidCall);
    EXPECT_EQ(dx::D3DXSaveSurfaceToFileA(path.c_str(), dx::ImageFileFormat::Dds, m_surface, nullptr, nullptr),
              dx::kErrorInvalidCall);
    EXPECT_EQ(dx::D3DXSaveSurfaceToFileA(path.c_str(), dx::ImageFileFormat::Png, nullptr, nullptr, nullptr),
              dx::kErrorInvalidCall);
    const std::string noFolder = m_folder / "missing/folder/shot.png";
    EXPECT_EQ(
        dx::D3DXSaveSurfaceToFileA(noFolder.c_str(), dx::ImageFileFormat::Png, m_surface, nullptr, nullptr),
        dx::kErrorFail);
}

} // namespace
