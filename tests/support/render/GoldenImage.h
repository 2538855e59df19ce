// Golden-image checks for frames: read a surface back, compare it with a small checked-in PNG.
// Frames drawn by llvmpipe with one rasteriser thread are reproducible, so the comparison is exact
// unless a test states, beside its tolerance, the measured cause that needs one. A failing comparison
// writes the frame and a difference image next to the test's run folder; references are written
// only when QM_UPDATE_GOLDEN=1 is set, after their images were reviewed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::d3d9
{
class Surface;
}

namespace qm::test
{

// RGBA, 8 bits a channel, top row first.
struct Image
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(uint32_t x, uint32_t y) const
    {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

bool ReadPng(const std::string& path, Image& image, std::string& error);
bool WritePng(const std::string& path, const Image& image, std::string& error);

// Reads a lockable surface of an 8-bit-per-channel colour format (A8R8G8B8, X8R8G8B8, A8B8G8R8)
// back into an image; formats without alpha read as opaque. False when the lock or format fails.
bool ReadSurface(plat::d3d9::Surface* surface, Image& image);

struct GoldenOptions
{
    // Largest difference of one channel that still counts as equal.
    int tolerance = 0;
    // Share of pixels that may differ by more.
    double maxDifferingShare = 0.0;
};

// The folder of references, below the source tree ("tests/platform/d3d9/golden").
std::string GoldenFolder(const std::string& relative);

// Compares the frame with folder/name.png.
::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name,
                                         const Image& frame, const GoldenOptions& options = {});

// Compares two images (for frames computed in the test); same rules, nothing written.
::testing::AssertionResult ImagesMatch(const Image& expected, const Image& actual,
                                       const GoldenOptions& options = {});

} // namespace qm::test
