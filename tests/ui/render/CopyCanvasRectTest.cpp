#include "ui/render/CopyCanvasRect.h"
#include "engine/core/NiPixelData.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/render/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using CorvUi::Canvas;
using CorvUi::CanvasPtr;
using CorvUi::CopyCanvasRect;

class CanvasCopyLog final : public CorvUi::IUiLogSink
{
public:
    void Write(int filterType, const std::string& text) override { lines.emplace_back(filterType, text); }
    std::vector<std::pair<int, std::string>> lines;
};

// A canvas whose pixel (x, y) holds bytes (x, y, 100 + x, 200) in every 4-byte pixel, or x * 10 + y
// in a one-byte pixel.
CanvasPtr CanvasPattern(uint32_t width, uint32_t height, const NiPixelFormat& format)
{
    CanvasPtr canvas = new Canvas(width, height, format);
    NiPixelDataPtr data = canvas->GetPixelData();
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* px = data->GetPixelAddress(x, y);
            if (data->GetPixelStride() == 1)
                px[0] = static_cast<uint8_t>(x * 10 + y);
            else
            {
                const uint8_t bytes[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                          static_cast<uint8_t>(100 + x), 200};
                std::memcpy(px, bytes, data->GetPixelStride());
            }
        }
    }
    return canvas;
}

std::vector<uint8_t> CanvasPixelAt(const Canvas& canvas, uint32_t x, uint32_t y)
{
    NiPixelDataPtr data = canvas.GetPixelData();
    const uint8_t* px = data->GetPixelAddress(x, y);
    return {px, px + data->GetPixelStride()};
}

TEST(CopyCanvasRectTest, EqualFormatsCopyTheRectangle)
{
    CanvasPtr source = CanvasPattern(6, 5, NiPixelFormat::RGBA32);
    CanvasPtr target = new Canvas(10, 10, NiPixelFormat::RGBA32);
    const uint32_t before = target->GetPixelData()->GetRevisionID();
    EXPECT_EQ(CopyCanvasRect(*target, 3, 2, *source, 1, 1, 4, 3), 12u);
    EXPECT_GT(target->GetPixelData()->GetRevisionID(), before);
    for (uint32_t y = 0; y < 10; ++y)
    {
        for (uint32_t x = 0; x < 10; ++x)
        {
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            const std::vector<uint8_t> expected =
                inside ? CanvasPixelAt(*source, x - 2, y - 1) : std::vector<uint8_t>{0, 0, 0, 0};
            EXPECT_EQ(CanvasPixelAt(*target, x, y), expected) << x << "," << y;
        }
    }
}

TEST(CopyCanvasRectTest, RectanglesAreCutToBothCanvases)
{
    struct Case
    {
        int32_t x, y, sourceX, sourceY, width, height;
        uint32_t written;
    };
    const Case cases[] = {
        {6, 6, 0, 0, -1, -1, 16},   // crosses the destination's right and bottom edges: 4 x 4
        {-2, -1, 0, 0, -1, -1, 16}, // left and top edges: source columns 2-5, rows 1-4
        {0, 0, 3, 2, 10, 10, 9},    // beyond the source: 3 x 3
        {0, 0, -2, 0, 4, 5, 10},    // source starting before its own edge
        {10, 0, 0, 0, -1, -1, 0},   // entirely right of the destination
        {0, 0, 6, 0, -1, -1, 0},    // source rectangle outside the source
        {0, 0, 0, 0, 0, 5, 0},      // empty rectangle
    };
    for (const Case& c : cases)
    {
        CanvasPtr source = CanvasPattern(6, 5, NiPixelFormat::RGBA32);
        CanvasPtr target = new Canvas(10, 10, NiPixelFormat::RGBA32);
        EXPECT_EQ(CopyCanvasRect(*target, c.x, c.y, *source, c.sourceX, c.sourceY, c.width, c.height),
                  c.written)
            << c.x << "," << c.y;
    }
    // The left/top cut takes the matching source pixels.
    CanvasPtr source = CanvasPattern(6, 5, NiPixelFormat::RGBA32);
    CanvasPtr target = new Canvas(10, 10, NiPixelFormat::RGBA32);
    CopyCanvasRect(*target, -2, -1, *source);
    EXPECT_EQ(CanvasPixelAt(*target, 0, 0), CanvasPixelAt(*source, 2, 1));
    EXPECT_EQ(CanvasPixelAt(*target, 3, 3), CanvasPixelAt(*source, 5, 4));
    EXPECT_EQ(CanvasPixelAt(*target, 4, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(CopyCanvasRectTest, NullDestinationCopiesNothing)
{
    CanvasPtr source = CanvasPattern(4, 4, NiPixelFormat::RGBA32);
    CanvasPtr empty = new Canvas();
    EXPECT_EQ(CopyCanvasRect(*empty, 0, 0, *source), 0u);
    CanvasPtr compressed = new Canvas(4, 4, NiPixelFormat::DXT1);
    const uint32_t revision = compressed->GetPixelData()->GetRevisionID();
    EXPECT_EQ(CopyCanvasRect(*compressed, 0, 0, *source), 0u);
    EXPECT_EQ(compressed->GetPixelData()->GetRevisionID(), revision);
}

TEST(CopyCanvasRectTest, AlphaBecomesWhiteWithThatAlpha)
{
    CanvasPtr source = CanvasPattern(3, 2, NiPixelFormat::A8);
    for (const auto& [format, alphaByte] :
         {std::pair{&NiPixelFormat::RGBA32, 3}, std::pair{&NiPixelFormat::BGRA32, 3},
          std::pair{&NiPixelFormat::ARGB32, 0}})
    {
        CanvasPtr target = new Canvas(4, 4, *format);
        EXPECT_EQ(CopyCanvasRect(*target, 1, 1, *source), 6u);
        for (uint32_t y = 0; y < 2; ++y)
        {
            for (uint32_t x = 0; x < 3; ++x)
            {
                std::vector<uint8_t> expected(4, 0xFF);
                expected[static_cast<size_t>(alphaByte)] = static_cast<uint8_t>(x * 10 + y);
                EXPECT_EQ(CanvasPixelAt(*target, x + 1, y + 1), expected);
            }
        }
        EXPECT_EQ(CanvasPixelAt(*target, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
}

// RGBA32, BGRA32 and ARGB32 share one format code; each colour keeps its channel across them.
TEST(CopyCanvasRectTest, ThirtyTwoBitLayoutsKeepEachChannel)
{
    struct Layout
    {
        const NiPixelFormat* format;
        uint8_t red, green, blue, alpha; // byte of each channel
    };
    const Layout layouts[] = {{&NiPixelFormat::RGBA32, 0, 1, 2, 3},
                              {&NiPixelFormat::BGRA32, 2, 1, 0, 3},
                              {&NiPixelFormat::ARGB32, 1, 2, 3, 0}};
    for (const Layout& from : layouts)
    {
        for (const Layout& to : layouts)
        {
            CanvasPtr source = new Canvas(2, 1, *from.format);
            uint8_t* px = source->GetPixelData()->GetPixelAddress(1, 0);
            px[from.red] = 45;
            px[from.green] = 104;
            px[from.blue] = 186;
            px[from.alpha] = 255;
            CanvasPtr target = new Canvas(3, 3, *to.format);
            EXPECT_EQ(CopyCanvasRect(*target, 1, 1, *source), 2u);
            const std::vector<uint8_t> got = CanvasPixelAt(*target, 2, 1);
            EXPECT_EQ((std::vector<uint8_t>{got[to.red], got[to.green], got[to.blue], got[to.alpha]}),
                      (std::vector<uint8_t>{45, 104, 186, 255}))
                << from.format->GetBitsPerPixel() << " " << &from - layouts << " to " << &to - layouts;
        }
    }
}

TEST(CopyCanvasRectTest, OtherFormatPairsAreRefusedWithALogLine)
{
    CanvasCopyLog log;
    ServiceSlot<CorvUi::IUiLogSink>::Install(&log);
    CanvasPtr source = CanvasPattern(2, 2, NiPixelFormat::RGB24);
    CanvasPtr target = new Canvas(4, 4, NiPixelFormat::RGBA32);
    EXPECT_EQ(CopyCanvasRect(*target, 0, 0, *source), 0u);
    CanvasPtr wide = CanvasPattern(2, 2, NiPixelFormat::RGBA32);
    CanvasPtr narrow = new Canvas(4, 4, NiPixelFormat::A8);
    EXPECT_EQ(CopyCanvasRect(*narrow, 0, 0, *wide), 0u);
    ServiceSlot<CorvUi::IUiLogSink>::Install(nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].first, CorvUi::kUiLogFilterError);
    EXPECT_EQ(CanvasPixelAt(*target, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}
} // namespace
