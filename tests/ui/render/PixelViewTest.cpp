#include "ui/render/PixelView.h"
#include "engine/core/NiPixelData.h"
#include "ui/render/Canvas.h"

#include <gtest/gtest.h>

namespace
{
using CorvUi::Canvas;
using CorvUi::CanvasPtr;
using CorvUi::PixelView;

TEST(PixelViewTest, PitchIsWidthTimesPixelStride)
{
    struct Case
    {
        const NiPixelFormat* format;
        uint32_t stride;
        uint32_t pitch;
    };
    for (const Case& c : {Case{&NiPixelFormat::RGBA32, 4, 20}, Case{&NiPixelFormat::RGB24, 3, 15},
                          Case{&NiPixelFormat::A8, 1, 5}})
    {
        CanvasPtr canvas = new Canvas(5, 7, *c.format);
        const PixelView view(*canvas);
        NiPixelDataPtr data = canvas->GetPixelData();
        EXPECT_EQ(view.BytesPerPixel, c.stride);
        EXPECT_EQ(view.Pitch, c.pitch);
        EXPECT_EQ(view.Width, 5u);
        EXPECT_EQ(view.Height, 7u);
        EXPECT_EQ(view.Format, static_cast<int32_t>(c.format->GetFormat()));
        EXPECT_EQ(view.PixelData, static_cast<NiPixelData*>(data));
        EXPECT_EQ(view.Base, data->GetPixelAddress(0, 0));
        EXPECT_EQ(view.Start, view.Base);
    }
}

TEST(PixelViewTest, BlockCompressedFormatsHaveNoPixelAddress)
{
    for (const NiPixelFormat* format : {&NiPixelFormat::DXT1, &NiPixelFormat::DXT3, &NiPixelFormat::DXT5})
    {
        CanvasPtr canvas = new Canvas(8, 4, *format);
        ASSERT_TRUE(canvas->HasPixelData());
        const PixelView view(*canvas);
        EXPECT_EQ(view.Base, nullptr);
        EXPECT_EQ(view.Start, nullptr);
        EXPECT_EQ(view.Pitch, 0u);
        EXPECT_EQ(view.BytesPerPixel, 0u);
        EXPECT_EQ(view.Width, 8u);
        EXPECT_EQ(view.Height, 4u);
        EXPECT_GE(view.Format, 4);
        EXPECT_LE(view.Format, 6);
    }
}

TEST(PixelViewTest, MipmappedDataGivesLevelZero)
{
    NiPixelDataPtr data = new NiPixelData(16, 8, NiPixelFormat::RGBA32, 0);
    ASSERT_GT(data->GetNumMipmapLevels(), 1u);
    CanvasPtr canvas = new Canvas(data);
    const PixelView view(*canvas);
    EXPECT_EQ(view.Width, 16u);
    EXPECT_EQ(view.Height, 8u);
    EXPECT_EQ(view.Pitch, 64u);
    EXPECT_EQ(view.Base, data->GetPixels(0));
}

TEST(PixelViewTest, BuildingAViewLeavesTheReferenceCount)
{
    CanvasPtr canvas = new Canvas(4, 4, NiPixelFormat::RGBA32);
    NiPixelDataPtr data = canvas->GetPixelData();
    const uint32_t before = data->GetRefCount();
    {
        const PixelView view(*canvas);
        EXPECT_EQ(view.PixelData, static_cast<NiPixelData*>(data));
        EXPECT_EQ(data->GetRefCount(), before);
    }
    EXPECT_EQ(data->GetRefCount(), before);
}

TEST(PixelViewTest, CanvasWithoutPixelDataGivesAnEmptyView)
{
    CanvasPtr canvas = new Canvas();
    EXPECT_EQ(canvas->GetPixelData(), nullptr);
    const PixelView view(*canvas);
    EXPECT_EQ(view.PixelData, nullptr);
    EXPECT_EQ(view.Base, nullptr);
    EXPECT_EQ(view.Width, 0u);
    EXPECT_EQ(view.Pitch, 0u);
}

TEST(PixelViewTest, GetPixelDataAddsAReference)
{
    CanvasPtr canvas = new Canvas(2, 2, NiPixelFormat::A8);
    NiPixelData* raw = nullptr;
    uint32_t held = 0;
    {
        NiPixelDataPtr first = canvas->GetPixelData();
        raw = first;
        held = raw->GetRefCount();
        NiPixelDataPtr second = canvas->GetPixelData();
        EXPECT_EQ(raw->GetRefCount(), held + 1);
    }
    EXPECT_EQ(raw->GetRefCount(), held - 1);
}
} // namespace
