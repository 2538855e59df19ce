// Gump art drawn for the default interface: parchment panels with a dark rim on their outer
// sides, raised and sunken buttons with "OK" or an arrow on them, boxes with a tick and rings with
// a dot.
#include "tools/datalib/GumpArtSkin.h"

#include "tools/datalib/ProceduralArt.h"

#include <cstdio>

namespace
{
constexpr uint32_t kParchment = 0xFFD8C8A0u;
constexpr uint32_t kRim = 0xFF5A4630u;
constexpr uint32_t kButtonFace = 0xFF8C6E46u;
constexpr uint32_t kButtonPressed = 0xFF6A5234u;
constexpr uint32_t kLight = 0xFFE8D8B0u;
constexpr uint32_t kMark = 0xFF202020u;

ArtImage Filled(uint32_t width, uint32_t height, uint32_t argb)
{
    ArtImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, argb);
    return image;
}

void Put(ArtImage& image, uint32_t x, uint32_t y, uint32_t argb)
{
    if (x < image.width && y < image.height)
        image.pixels[static_cast<size_t>(y) * image.width + x] = argb;
}

// Piece i of a nine-piece set: its column and row (0 left or top, 2 right or bottom) get a rim
// along the outer side.
ArtImage NinePiece(uint32_t piece)
{
    const uint32_t edge = kGumpArtNinePieceEdge;
    ArtImage image = Filled(edge, edge, kParchment);
    const uint32_t column = piece % 3;
    const uint32_t row = piece / 3;
    for (uint32_t i = 0; i < edge; ++i)
    {
        for (uint32_t depth = 0; depth < 3; ++depth)
        {
            if (column == 0)
                Put(image, depth, i, kRim);
            if (column == 2)
                Put(image, edge - 1 - depth, i, kRim);
            if (row == 0)
                Put(image, i, depth, kRim);
            if (row == 2)
                Put(image, i, edge - 1 - depth, kRim);
        }
    }
    return image;
}

ArtImage Button(uint32_t width, uint32_t height, bool pressed)
{
    ArtImage image = Filled(width, height, pressed ? kButtonPressed : kButtonFace);
    const uint32_t top = pressed ? kRim : kLight;
    const uint32_t bottom = pressed ? kLight : kRim;
    for (uint32_t x = 0; x < width; ++x)
    {
        Put(image, x, 0, top);
        Put(image, x, height - 1, bottom);
    }
    for (uint32_t y = 0; y < height; ++y)
    {
        Put(image, 0, y, top);
        Put(image, width - 1, y, bottom);
    }
    return image;
}

// "OK" in 5 x 7 cells, each cell scale pixels square, centred on the button.
void Lettering(ArtImage& image, uint32_t scale, uint32_t argb)
{
    constexpr const char* kLetters[7] = {
        ".###..#...#", "#...#.#..#.", "#...#.#.#..", "#...#.##...",
        "#...#.#.#..", "#...#.#..#.", ".###..#...#",
    };
    const uint32_t width = 11 * scale;
    const uint32_t height = 7 * scale;
    const uint32_t left = (image.width - width) / 2;
    const uint32_t top = (image.height - height) / 2;
    for (uint32_t row = 0; row < 7; ++row)
    {
        for (uint32_t column = 0; column < 11; ++column)
        {
            if (kLetters[row][column] != '#')
                continue;
            for (uint32_t dy = 0; dy < scale; ++dy)
            {
                for (uint32_t dx = 0; dx < scale; ++dx)
                    Put(image, left + column * scale + dx, top + row * scale + dy, argb);
            }
        }
    }
}

// A triangle pointing right, in the middle half of the button.
void Arrow(ArtImage& image, uint32_t argb)
{
    const uint32_t left = image.width / 3;
    const uint32_t top = image.height / 4;
    const uint32_t height = image.height / 2;
    for (uint32_t y = 0; y <= height; ++y)
    {
        const uint32_t reach = y <= height / 2 ? y : height - y;
        for (uint32_t x = 0; x <= reach; ++x)
            Put(image, left + x, top + y, argb);
    }
}

ArtImage Box(uint32_t size, bool on, bool round)
{
    ArtImage image = Filled(size, size, 0);
    const float centre = (static_cast<float>(size) - 1.0f) / 2.0f;
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            const float dx = static_cast<float>(x) - centre;
            const float dy = static_cast<float>(y) - centre;
            const float distance = dx * dx + dy * dy;
            const float outer = centre * centre;
            const bool inside = round ? distance <= outer : true;
            const bool rim =
                round ? distance >= outer * 0.6f : (x == 0 || y == 0 || x == size - 1 || y == size - 1);
            if (!inside)
                continue;
            uint32_t colour = rim ? kRim : kParchment;
            if (on && !rim && (round ? distance <= outer * 0.2f : (x == y || x + y == size - 1)))
                colour = kMark;
            Put(image, x, y, colour);
        }
    }
    return image;
}
} // namespace

std::string GumpArtFile(uint32_t id)
{
    char name[80];
    std::snprintf(name, sizeof(name), "Interface/Default/Textures/GumpArt/%08u.tga", id);
    return name;
}

std::vector<InterfaceDataFile> MakeGumpArt()
{
    std::vector<InterfaceDataFile> files;
    for (const uint32_t set : kGumpArtNinePieceSets)
    {
        for (uint32_t piece = 0; piece < 9; ++piece)
            files.push_back({GumpArtFile(set + piece), WriteTga32(NinePiece(piece))});
    }
    for (const GumpArtPiece& piece : kGumpArtButtons)
    {
        ArtImage image;
        switch (piece.id)
        {
        case 208:
        case 209:
            image = Box(piece.width, piece.id == 209, true);
            break;
        case 210:
        case 211:
            image = Box(piece.width, piece.id == 211, false);
            break;
        case 247:
        case 248:
            image = Button(piece.width, piece.height, piece.id == 248);
            Lettering(image, 2, kLight);
            break;
        default:
            image = Button(piece.width, piece.height, piece.id != 4005);
            Arrow(image, kLight);
            break;
        }
        files.push_back({GumpArtFile(piece.id), WriteTga32(image)});
    }
    return files;
}
