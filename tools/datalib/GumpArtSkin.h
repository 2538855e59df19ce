// Procedural gump art for the default interface: the nine-piece backgrounds, buttons, check
// boxes and radios that the test shard's gumps and the gump tests name, drawn from formulas and
// written as "Interface/Default/Textures/GumpArt/%08d.tga" below the client's "Data" folder.
#pragma once

#include "tools/datalib/InterfaceSkin.h"

#include <cstdint>
#include <vector>

// The art ids drawn, with their sizes.
struct GumpArtPiece
{
    uint32_t id;
    uint32_t width;
    uint32_t height;
};

// Nine-piece sets: pieces base + 0 to 8, corners and edges 10 pixels thick.
constexpr uint32_t kGumpArtNinePieceSets[] = {3000, 9200};
constexpr uint32_t kGumpArtNinePieceEdge = 10;
// Buttons (normal, pressed: "OK" on 247 and 248, an arrow on 4005 to 4007), check box and radio
// (off, on).
constexpr GumpArtPiece kGumpArtButtons[] = {
    {247, 64, 24}, {248, 64, 24}, {4005, 24, 24}, {4006, 24, 24}, {4007, 24, 24},
    {208, 16, 16}, {209, 16, 16}, {210, 16, 16},  {211, 16, 16},
};

// "Interface/Default/Textures/GumpArt/%08d.tga".
std::string GumpArtFile(uint32_t id);
// Every piece, in a fixed order.
std::vector<InterfaceDataFile> MakeGumpArt();
