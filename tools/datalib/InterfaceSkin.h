// The default interface's skin: panels, a nine-piece frame, button states, edit-box fields and
// bar fills, drawn from formulas and written as 32-bit Targa files for the interface's templates.
#pragma once

#include "tools/datalib/ProceduralArt.h"

#include <filesystem>
#include <string>
#include <vector>

struct SkinTexture
{
    const char* file; // relative to the skin folder
    ArtImage image;
};

// Every texture of the skin, in a fixed order.
std::vector<SkinTexture> MakeInterfaceSkin();
// Writes them under folder (made when missing); false with a reason on the first failure.
bool WriteInterfaceSkin(const std::filesystem::path& folder, std::string& error);
