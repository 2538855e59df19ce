// PNG reading and writing through libpng, surface read-back and the golden comparison.
#include "tests/support/render/GoldenImage.h"

#include "platform/d3d9/D3D9Interfaces.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace qm::test
{
namespace
{

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Comparison
{
    uint32_t differing = 0;
    int largest = 0;
    Image difference;
};

Comparison Compare(const Image& expected, const Image& actual, int tolerance)
{
    Comparison result;
    result.difference.width = actual.width;
    result.difference.height = actual.height;
    result.difference.rgba.assign(actual.rgba.size(), 0);
    for (uint32_t y = 0; y < actual.height; ++y)
    {
        for (uint32_t x = 0; x < actual.width; ++x)
        {
            const uint8_t* e = expected.At(x, y);
            const uint8_t* a = actual.At(x, y);
            int worst = 0;
            for (int c = 0; c < 4; ++c)
            {
                worst = std::max(worst, std::abs(static_cast<int>(e[c]) - static_cast<int>(a[c])));
            }
            result.largest = std::max(result.largest, worst);
            uint8_t* d = &result.difference.rgba[(static_cast<size_t>(y) * actual.width + x) * 4];
            d[3] = 255;
            if (worst > tolerance)
            {
                ++result.differing;
                d[0] = 255;
                d[1] = static_cast<uint8_t>(std::min(255, worst));
            }
            else
            {
                d[0] = d[1] = d[2] = static_cast<uint8_t>(a[0] / 4 + a[1] / 4 + a[2] / 4);
            }
        }
    }
    return result;
}

std::string FailureFolder()
{
    const char* folder = std::getenv("QM_GOLDEN_OUTPUT");
    return folder != nullptr && *folder != '\0' ? folder : "golden-failures";
}

} // namespace

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
    {
        error = png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0)
    {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) == 0)
    {
        error = png.message;
        return false;
    }
    return true;
}

bool ReadSurface(plat::d3d9::Surface* surface, Image& image)
{
    namespace d3d = plat::d3d9;
    if (surface == nullptr)
    {
        return false;
    }
    d3d::SurfaceDesc desc;
    surface->GetDesc(desc);
    if (desc.format != d3d::FMT_A8R8G8B8 && desc.format != d3d::FMT_X8R8G8B8 &&
        desc.format != d3d::FMT_A8B8G8R8)
    {
        return false;
    }
    d3d::LockedRect locked;
    if (surface->LockRect(locked, nullptr, d3d::LOCK_READONLY) != d3d::kOk)
    {
        return false;
    }
    image.width = desc.width;
    image.height = desc.height;
    image.rgba.assign(static_cast<size_t>(desc.width) * desc.height * 4, 0);
    for (uint32_t y = 0; y < desc.height; ++y)
    {
        const auto* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
        for (uint32_t x = 0; x < desc.width; ++x)
        {
            const uint8_t* p = row + x * 4;
            uint8_t* out = &image.rgba[(static_cast<size_t>(y) * desc.width + x) * 4];
            const bool bgr = desc.format != d3d::FMT_A8B8G8R8;
            out[0] = bgr ? p[2] : p[0];
            out[1] = p[1];
            out[2] = bgr ? p[0] : p[2];
            out[3] = desc.format == d3d::FMT_X8R8G8B8 ? 255 : p[3];
        }
    }
    surface->UnlockRect();
    return true;
}

std::string GoldenFolder(const std::string& relative)
{
    return std::string(QM_SOURCE_DIR) + "/" + relative;
}

::testing::AssertionResult ImagesMatch(const Image& expected, const Image& actual,
                                       const GoldenOptions& options)
{
    if (expected.width != actual.width || expected.height != actual.height)
    {
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    }
    const Comparison result = Compare(expected, actual, options.tolerance);
    const double share =
        actual.width * actual.height == 0
            ? 0.0
            : static_cast<double>(result.differing) / (static_cast<double>(actual.width) * actual.height);
    if (share > options.maxDifferingShare)
    {
        return ::testing::AssertionFailure()
               << result.differing << " pixels differ (largest channel difference " << result.largest << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name,
                                         const Image& frame, const GoldenOptions& options)
{
    const std::string path = folder + "/" + name + ".png";
    std::string error;
    const char* update = std::getenv("QM_UPDATE_GOLDEN");
    if (update != nullptr && std::strcmp(update, "1") == 0)
    {
        std::filesystem::create_directories(folder);
        if (!WritePng(path, frame, error))
        {
            return ::testing::AssertionFailure() << "cannot write " << path << ": " << error;
        }
        return ::testing::AssertionSuccess() << "reference written";
    }
    Image expected;
    if (!ReadPng(path, expected, error))
    {
        return ::testing::AssertionFailure() << "no reference " << path << " (" << error
                                             << "); review the frame, then run with QM_UPDATE_GOLDEN=1";
    }
    ::testing::AssertionResult result = ImagesMatch(expected, frame, options);
    if (!result)
    {
        const std::string out = FailureFolder();
        std::filesystem::create_directories(out);
        WritePng(out + "/" + name + ".actual.png", frame, error);
        if (expected.width == frame.width && expected.height == frame.height)
        {
            WritePng(out + "/" + name + ".diff.png", Compare(expected, frame, options.tolerance).difference,
                     error);
        }
        result << "; frame and difference written to " << out;
    }
    return result;
}

} // namespace qm::test
