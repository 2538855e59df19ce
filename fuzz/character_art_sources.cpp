// Fuzzes the three character art source readers (art switches, figure parts, character art)
// with the same bytes, then walks every record they make over the size its own header gives
// and checks that reversing its byte order twice gives it back.
#include "assetdb/database/Database.h"
#include "tools/assetdb/character/ArtSwitches.h"
#include "tools/assetdb/character/CharacterArt.h"
#include "tools/assetdb/character/FigureParts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
volatile uint32_t g_sink = 0;

void Touch(const uint8_t* bytes, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += bytes[i];
    g_sink = g_sink + sum;
}

// Swaps the record (header and entries) and swaps it back; anything but the bytes it started from
// traps.
template <class SwapAll> void CheckSwapRestores(uint8_t* record, size_t size, SwapAll swapAll)
{
    const std::vector<uint8_t> unswapped(record, record + size);
    swapAll(record, false);
    swapAll(record, true);
    if (std::memcmp(unswapped.data(), record, size) != 0)
        __builtin_trap();
}

// Entry counts come from the header, which a swap turns around: read them before.
int32_t Count(const uint8_t* record, uint32_t offset)
{
    int32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

void ExerciseFigurePart(uint8_t* record)
{
    const size_t size = tessmor::FigurePartSize(record);
    Touch(record, size);
    const int32_t decals = Count(record, 24), geometry = Count(record, 32), attachments = Count(record, 40);
    CheckSwapRestores(record, size,
                      [&](uint8_t* r, bool headerFirst)
                      {
                          if (headerFirst)
                              tessmor::SwapFigurePartHeader(r);
                          for (int32_t i = 0; i < decals; ++i)
                              tessmor::SwapFigurePartDecal(r + 48 + 64 * i);
                          for (int32_t i = 0; i < geometry; ++i)
                              tessmor::SwapFigurePartGeometry(r + 48 + 64 * decals + 16 * i);
                          for (int32_t i = 0; i < attachments; ++i)
                              tessmor::SwapFigurePartAttachment(r + 48 + 64 * decals + 16 * geometry + 8 * i);
                          if (!headerFirst)
                              tessmor::SwapFigurePartHeader(r);
                      });
}

void ExerciseCharacterArt(uint8_t* record)
{
    const size_t size = tessmor::CharacterArtSize(record);
    Touch(record, size);
    const int32_t parts = Count(record, 40), partGroups = Count(record, 48), colourGroups = Count(record, 56);
    CheckSwapRestores(record, size,
                      [&](uint8_t* r, bool headerFirst)
                      {
                          if (headerFirst)
                              tessmor::SwapCharacterArtHeader(r);
                          uint8_t* at = r + 72;
                          for (int32_t i = 0; i < parts; ++i, at += 28)
                              tessmor::SwapCharacterPartEntry(at);
                          for (int32_t i = 0; i < partGroups; ++i, at += 8)
                              tessmor::SwapPartGroupEntry(at);
                          for (int32_t i = 0; i < colourGroups; ++i, at += 8)
                              tessmor::SwapColourGroupEntry(at);
                          if (!headerFirst)
                              tessmor::SwapCharacterArtHeader(r);
                      });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // A copy of exactly the given bytes, so that any read past them is caught.
    const std::vector<char> text(data, data + size);
    CorvAssets::Database db;
    if (auto record = tessmor::ParseArtSwitchFile(db, text.data(), text.size()))
    {
        Touch(record.get(), tessmor::kArtSwitchRecordSize);
        CheckSwapRestores(record.get(), tessmor::kArtSwitchRecordSize,
                          [](uint8_t* r, bool) { tessmor::SwapArtSwitchRecord(r); });
    }
    if (auto record = tessmor::ParseFigurePartFile(db, text.data(), text.size()))
        ExerciseFigurePart(record.get());
    if (auto record = tessmor::ParseCharacterArtFile(db, text.data(), text.size()))
    {
        ExerciseCharacterArt(record.get());
        // The reader's records are the ones the table accepts.
        if (tessmor::AddCharacterArt(db, record.get()) != 0)
            __builtin_trap();
        record.release();
    }
    return 0;
}
