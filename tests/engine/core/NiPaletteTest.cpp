// Palettes: the global list, revisions through construction and assignment, comparison and
// reading into an existing palette.
#include "engine/core/NiPalette.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiStream.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tools/datalib/RecordWriter.h"

namespace
{
using PaletteTest = EngineTest;

TEST_F(PaletteTest, NewestPaletteIsAtTheHeadAndDestroyedOnesLeaveTheList)
{
    NiPalettePtr a = new NiPalette;
    NiPalettePtr b = new NiPalette(4, false);
    NiPalettePtr c = new NiPalette(*b);
    EXPECT_EQ(NiPalette::GetListHead(), c);
    EXPECT_EQ(c->GetListNext(), b);
    EXPECT_EQ(b->GetListNext(), a);
    NiPalette* raw = b;
    b = nullptr;
    EXPECT_EQ(c->GetListNext(), a);
    for (NiPalette* p = NiPalette::GetListHead(); p != nullptr; p = p->GetListNext())
    {
        EXPECT_NE(p, raw);
    }
}

TEST_F(PaletteTest, AssignmentResetsRevisionAndRendererDataButNotOnItself)
{
    NiPalette::PaletteEntry entries[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    NiPalettePtr source = new NiPalette(3, true, entries);
    NiPalettePtr target = new NiPalette(3, false);
    target->MarkAsChanged();
    target->SetRendererData(new NiPalette::RendererData);
    NiPalette::PaletteEntry* before = target->GetEntries();
    *target = *source;
    EXPECT_EQ(target->GetRevisionID(), 1u);
    EXPECT_EQ(target->GetRendererData(), nullptr);
    EXPECT_EQ(target->GetEntries(), before);
    EXPECT_TRUE(target->GetHasAlpha());
    EXPECT_TRUE(target->IsEqual(source));

    source->MarkAsChanged();
    auto* data = new NiPalette::RendererData;
    source->SetRendererData(data);
    NiPalette& self = *source;
    *source = self;
    EXPECT_EQ(source->GetRevisionID(), 2u);
    EXPECT_EQ(source->GetRendererData(), data);
}

TEST_F(PaletteTest, PalettesDifferingInTheLastEntryAreNotEqual)
{
    NiPalettePtr a = new NiPalette(256, false);
    NiPalettePtr b = new NiPalette(*a);
    EXPECT_TRUE(a->IsEqual(b));
    b->GetEntries()[255].m_ucAlpha = 1;
    EXPECT_FALSE(a->IsEqual(b));
}

std::vector<uint8_t> PaletteRecord(uint32_t count, uint8_t fill)
{
    RecordWriter w;
    w.U8(1).U32(count);
    for (uint32_t i = 0; i < count * 4; ++i)
    {
        w.U8(fill);
    }
    return w.Take();
}

TEST_F(PaletteTest, ReadingTheSameCountKeepsTheEntryArray)
{
    NiPalettePtr palette = new NiPalette(256, false);
    NiPalette::PaletteEntry* array = palette->GetEntries();
    const auto bytes = PaletteRecord(256, 0x33);
    NiMemStream memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    NiStream stream;
    stream.SetInputStream(&memory);
    palette->LoadBinary(stream);
    EXPECT_FALSE(stream.IsCorrupt());
    EXPECT_EQ(palette->GetEntries(), array);
    EXPECT_EQ(palette->GetEntries()[200].m_ucGreen, 0x33);
    EXPECT_TRUE(palette->GetHasAlpha());
}

TEST_F(PaletteTest, ACountLargerThanTheBytesPresentIsRefused)
{
    NiPalettePtr palette = new NiPalette;
    auto bytes = PaletteRecord(4, 1);
    bytes[1] = 0xFF;
    bytes[4] = 0x7F;
    NiMemStream memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    NiStream stream;
    stream.SetInputStream(&memory);
    palette->LoadBinary(stream);
    EXPECT_TRUE(stream.IsCorrupt());
    EXPECT_EQ(palette->GetNumEntries(), 0u);
}
} // namespace
