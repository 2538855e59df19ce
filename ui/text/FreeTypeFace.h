// One opened FreeType face with the bytes it was opened from (FreeType reads them for the
// face's whole life). Only the text code's sources include this header.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <vector>

namespace CorvUi
{
struct FreeTypeLibraryHandle
{
    FT_Library library = nullptr;
    ~FreeTypeLibraryHandle();
};

struct FreeTypeFace
{
    // Members are destroyed in reverse: the face first, then its bytes, then the library.
    std::shared_ptr<FreeTypeLibraryHandle> library;
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
    ~FreeTypeFace();
};

std::shared_ptr<FreeTypeLibraryHandle> GetFreeTypeLibraryHandle();
} // namespace CorvUi
