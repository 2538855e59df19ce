// Frame images decoded byte for byte from hand-made run-length data: skips, runs, edge weights,
// rows that wrap, mirroring about the anchor, clipping, short data and coverage masks; and the
// frame records found by (key, number) only where the record holds them.
#include "render/components/MobFrameImage.h"

#include "tests/support/BlobBytes.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "world/definitions/QMMobFrameSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kUntouched = 0x11223344u;
// Index 1 red, 2 green, 3 blue, 4 white (opaque); index 0 transparent black.
const PaletteData kColours{{0x00000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}, 5};

// Per channel, one channel at a time.
uint32_t ReferenceBlend(uint32_t d, uint32_t s, uint32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t dc = (d >> shift) & 0xFFu;
        const uint32_t sc = (s >> shift) & 0xFFu;
        out |= ((dc * (16 - w) + sc * w) / 16) << shift;
    }
    return out;
}

std::shared_ptr<QMMobFrameSet> MakeTable(const MobFrameTableRecord& record)
{
    return std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(WriteMobFrameTable(record)));
}

MobFrameImageRecord Frame(int16_t left, int16_t top, int16_t right, int16_t bottom, std::vector<uint8_t> runs,
                          uint16_t key = 0, uint16_t number = 1)
{
    MobFrameImageRecord frame;
    frame.key = key;
    frame.number = number;
    frame.left = left;
    frame.top = top;
    frame.right = right;
    frame.bottom = bottom;
    frame.runs = std::move(runs);
    return frame;
}

// One frame in its own table, drawn into a width x height image (pitch one wider than the image,
// so the column past the right edge shows a write that escaped) with its anchor at (ax, ay).
struct Drawn
{
    bool drawn = false;
    int32_t width = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t column, int32_t row) const
    {
        return pixels[static_cast<size_t>(row * (width + 1) + column)];
    }
};

Drawn DrawOne(const MobFrameImageRecord& frame, int32_t width, int32_t height, int32_t ax, int32_t ay,
              bool mirrored)
{
    MobFrameTableRecord record;
    record.frames.push_back(frame);
    const auto table = MakeTable(record);
    Drawn out;
    out.width = width;
    out.pixels.assign(static_cast<size_t>((width + 1) * height), kUntouched);
    const auto entry = ReadFrameEntry(*table, 0);
    EXPECT_TRUE(entry.has_value());
    if (entry)
        out.drawn =
            DrawFrame(*entry, kColours, out.pixels.data(), {width, height, width + 1, ax, ay}, mirrored);
    return out;
}

TEST(MobFrameImageTest, BlendWeighsEveryChannelInSixteenths)
{
    const struct
    {
        uint32_t d, s, w, expected;
    } cases[] = {
        {0xFF102030u, 0x00F0E0D0u, 8, 0x7F808080u},
        {0xFF102030u, 0x00F0E0D0u, 1, 0xEF1E2C3Au},
        {0x00000000u, 0xFFFFFFFFu, 15, 0xEFEFEFEFu},
        {0x80808080u, 0x80808080u, 5, 0x80808080u},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, BlendFrameTexel(c.d, c.s, c.w)) << std::hex << c.d << " " << c.s << " " << c.w;
        EXPECT_EQ(ReferenceBlend(c.d, c.s, c.w), BlendFrameTexel(c.d, c.s, c.w));
    }
}

TEST(MobFrameImageTest, RunsSkipsAndEdgesDecodeByteForByte)
{
    const uint32_t u = kUntouched;
    const uint32_t red = kColours.colours[1];
    const uint32_t green = kColours.colours[2];
    const uint32_t blue = kColours.colours[3];
    const uint32_t white = kColours.colours[4];
    const struct
    {
        std::string name;
        std::vector<uint8_t> runs;
        std::vector<uint32_t> expected; // one row of four texels
    } cases[] = {
        {"skip, run, skip", {0x01, 0x82, 0x00, 1, 2, 0x01}, {u, red, green, u}},
        {"lead weight 8 then three",
         {0x83, 0x80, 4, 1, 2, 3},
         {ReferenceBlend(u, white, 8), red, green, blue}},
        {"edges 0x11 around two",
         {0x82, 0x11, 3, 1, 2, 4},
         {ReferenceBlend(u, blue, 1), red, green, ReferenceBlend(u, white, 1)}},
        {"index past the palette is transparent", {0x84, 0x00, 1, 200, 2, 5}, {red, 0, green, 0}},
        {"only skips", {0x04}, {u, u, u, u}},
    };
    for (const auto& c : cases)
    {
        const Drawn drawn = DrawOne(Frame(0, -1, 4, 0, c.runs), 4, 1, 0, 1, false);
        EXPECT_TRUE(drawn.drawn) << c.name;
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(c.expected[static_cast<size_t>(x)], drawn.At(x, 0)) << c.name << " texel " << x;
        EXPECT_EQ(u, drawn.At(4, 0)) << c.name << ": nothing past the row";
    }
}

TEST(MobFrameImageTest, RunsWrapOntoTheNextRowAndTheFrameLandsAtItsAnchor)
{
    // A 3 x 2 frame: skip 2, then a run of three crossing the row end, then skip 1.
    const Drawn drawn = DrawOne(Frame(-1, -2, 2, 0, {0x02, 0x83, 0x00, 1, 2, 3, 0x01}), 5, 4, 2, 3, false);
    ASSERT_TRUE(drawn.drawn);
    // Anchor (2, 3): the frame covers columns 1..3, rows 1..2.
    const uint32_t u = kUntouched;
    const std::vector<std::vector<uint32_t>> expected = {
        {u, u, u, u, u},
        {u, u, u, kColours.colours[1], u},
        {u, kColours.colours[2], kColours.colours[3], u, u},
        {u, u, u, u, u},
    };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(expected[static_cast<size_t>(y)][static_cast<size_t>(x)], drawn.At(x, y))
                << x << "," << y;
}

TEST(MobFrameImageTest, AMirroredFrameIsFlippedAboutTheAnchorColumn)
{
    // Left 2, right 10: unmirrored columns 2..9, mirrored -10..-3 (the range -10..-2, exclusive).
    std::vector<uint8_t> runs = {0x88, 0x00, 1, 1, 1, 1, 1, 1, 1, 2};
    const Drawn plain = DrawOne(Frame(2, -1, 10, 0, runs), 24, 1, 12, 1, false);
    const Drawn mirrored = DrawOne(Frame(2, -1, 10, 0, runs), 24, 1, 12, 1, true);
    ASSERT_TRUE(plain.drawn);
    ASSERT_TRUE(mirrored.drawn);
    for (int32_t x = -12; x < 12; ++x)
    {
        const bool inPlain = x >= 2 && x < 10;
        const bool inMirrored = x >= -10 && x < -2;
        EXPECT_EQ(inPlain, plain.At(x + 12, 0) != kUntouched) << x;
        EXPECT_EQ(inMirrored, mirrored.At(x + 12, 0) != kUntouched) << x;
    }
    // The last texel of the row (index 2) sits at the far end in both.
    EXPECT_EQ(kColours.colours[2], plain.At(12 + 9, 0));
    EXPECT_EQ(kColours.colours[2], mirrored.At(12 - 10, 0));
    EXPECT_EQ(kColours.colours[1], mirrored.At(12 - 3, 0));
}

TEST(MobFrameImageTest, TexelsOutsideTheImageAreClippedNotWritten)
{
    // A 4 x 2 solid frame anchored so that it hangs over the left, right and top edges of a 2 x 1.
    const Drawn drawn = DrawOne(Frame(-1, -2, 3, 0, {0x88, 0x00, 1, 2, 3, 4, 1, 2, 3, 4}), 2, 1, 0, 1, false);
    ASSERT_TRUE(drawn.drawn);
    // Row 1 of the frame lies on image row 0: its texels 1 and 2.
    EXPECT_EQ(kColours.colours[2], drawn.At(0, 0));
    EXPECT_EQ(kColours.colours[3], drawn.At(1, 0));
    EXPECT_EQ(kUntouched, drawn.At(2, 0));
}

TEST(MobFrameImageTest, AFrameWhoseDataEndsEarlyIsNotDrawnAtAll)
{
    const struct
    {
        std::string name;
        std::vector<uint8_t> runs;
    } cases[] = {
        {"run without its edge byte", {0x01, 0x82}},
        {"run missing index bytes", {0x82, 0x00, 1}},
        {"trailing edge texel missing", {0x81, 0x01, 1}},
        {"rows left over", {0x02}},
        {"no data", {}},
    };
    for (const auto& c : cases)
    {
        const Drawn drawn = DrawOne(Frame(0, -1, 4, 0, c.runs), 4, 1, 0, 1, false);
        EXPECT_FALSE(drawn.drawn) << c.name;
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(kUntouched, drawn.At(x, 0)) << c.name;
    }
}

TEST(MobFrameImageTest, TheMaskCoversEveryDrawnTexelEdgesInFull)
{
    const struct
    {
        std::string name;
        std::vector<uint8_t> runs;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"0x82 with edges 0x11 writes four", {0x01, 0x82, 0x11, 1, 2, 3, 4, 0x01}, {0, 7, 7, 7, 7, 0}},
        {"skips only leave it unchanged", {0x06}, {0, 0, 0, 0, 0, 0}},
        {"lead edge only", {0x81, 0x40, 1, 2, 0x04}, {7, 7, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        MobFrameTableRecord record;
        record.frames.push_back(Frame(0, -1, 6, 0, c.runs));
        const auto table = MakeTable(record);
        const auto entry = ReadFrameEntry(*table, 0);
        ASSERT_TRUE(entry.has_value());
        std::vector<uint8_t> mask(8, 0);
        EXPECT_TRUE(DecodeFrameMask(*entry, mask.data(), {6, 1, 8, 0, 1}, 7)) << c.name;
        for (size_t x = 0; x < 6; ++x)
            EXPECT_EQ(c.expected[x], mask[x]) << c.name << " texel " << x;
        EXPECT_EQ(0, mask[6]);
        EXPECT_EQ(0, mask[7]);
    }
}

TEST(MobFrameImageTest, TheMaskIsClippedToItsSize)
{
    // A 4 x 3 solid frame whose anchor lies so that it overhangs a 2 x 2 mask on every side.
    MobFrameTableRecord record;
    std::vector<uint8_t> runs = {0x8C, 0x00};
    runs.insert(runs.end(), 12, 1);
    record.frames.push_back(Frame(-2, -2, 2, 1, runs));
    const auto table = MakeTable(record);
    const auto entry = ReadFrameEntry(*table, 0);
    ASSERT_TRUE(entry.has_value());
    // Guard bytes around the 2 x 2 mask (pitch 2) must stay 0.
    std::vector<uint8_t> buffer(16, 0);
    uint8_t* const mask = buffer.data() + 6;
    EXPECT_TRUE(DecodeFrameMask(*entry, mask, {2, 2, 2, 1, 1}, 9));
    for (size_t i = 0; i < buffer.size(); ++i)
    {
        const bool inside = i >= 6 && i < 10;
        EXPECT_EQ(inside ? 9 : 0, buffer[i]) << i;
    }
}

TEST(MobFrameImageTest, FramesAreFoundByKeyAndNumberOnlyInsideTheRecord)
{
    MobFrameTableRecord record;
    record.frames = {Frame(0, -1, 1, 0, {0x81, 0, 1}, 0, 1), Frame(0, -2, 1, 0, {0x82, 0, 1, 1}, 0, 2),
                     Frame(0, -3, 1, 0, {0x83, 0, 1, 1, 1}, 3, 1),
                     Frame(0, -4, 1, 0, {0x84, 0, 1, 1, 1, 1}, 3, 7)};
    const auto table = MakeTable(record);
    const struct
    {
        uint16_t key, number;
        int16_t top; // 0 when not found
    } cases[] = {{0, 1, -1}, {0, 2, -2}, {3, 1, -3}, {3, 7, -4}, {3, 2, 0}, {1, 1, 0}, {9, 9, 0}};
    for (const auto& c : cases)
    {
        const auto found = FindFrameEntry(*table, c.key, c.number);
        EXPECT_EQ(c.top != 0, found.has_value()) << c.key << "/" << c.number;
        if (found)
        {
            EXPECT_EQ(c.top, found->top);
            EXPECT_TRUE(IsFrameDataComplete(*found));
        }
    }

    // A data offset past the record's end, and a table that reaches past it.
    MobFrameTableRecord bad;
    bad.frames.push_back(Frame(0, -1, 1, 0, {0x81, 0, 1}));
    bad.frames.back().dataOffsetOverride = 0xFFFFFF00u;
    EXPECT_FALSE(FindFrameEntry(*MakeTable(bad), 0, 1).has_value());
    std::vector<uint8_t> bytes = WriteMobFrameTable(record);
    const uint32_t tooMany = 1000;
    std::memcpy(bytes.data() + 32, &tooMany, 4);
    const auto overlong = std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(bytes));
    EXPECT_FALSE(FindFrameEntry(*overlong, 0, 1).has_value());
    EXPECT_FALSE(ReadFrameEntry(*overlong, 0).has_value());
}

TEST(MobFrameImageTest, TheEncoderWritesRowsTheDecoderReadsBack)
{
    const std::vector<uint8_t> indices = {0, 1, 2, 0, 0, 3, 4, 0, 1, 1, 1, 1};
    MobFrameTableRecord record;
    record.frames.push_back(Frame(0, -3, 4, 0, EncodeMobFrameRuns(4, 3, indices)));
    const auto table = MakeTable(record);
    const auto entry = ReadFrameEntry(*table, 0);
    ASSERT_TRUE(entry.has_value());
    std::vector<uint32_t> pixels(12, kUntouched);
    ASSERT_TRUE(DrawFrame(*entry, kColours, pixels.data(), {4, 3, 4, 0, 3}, false));
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(indices[i] == 0 ? kUntouched : kColours.colours[indices[i]], pixels[i]) << i;
}
} // namespace
