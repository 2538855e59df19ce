// The default interface's skin textures.
#include "tools/datalib/InterfaceSkin.h"

#include "tools/datalib/ActionIconArt.h"
#include "tools/datalib/GumpArtSkin.h"
#include "tools/datalib/WorldDataWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace
{
uint32_t SkinMix(uint32_t from, uint32_t to, float t)
{
    auto channel = [&](int shift)
    {
        const float a = static_cast<float>((from >> shift) & 0xFF);
        const float b = static_cast<float>((to >> shift) & 0xFF);
        return static_cast<uint32_t>(std::clamp(a + (b - a) * t + 0.5f, 0.0f, 255.0f)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

ArtImage SkinFilled(uint32_t width, uint32_t height, uint32_t argb)
{
    ArtImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, argb);
    return image;
}

void SkinPut(ArtImage& image, uint32_t x, uint32_t y, uint32_t argb)
{
    if (x < image.width && y < image.height)
        image.pixels[static_cast<size_t>(y) * image.width + x] = argb;
}

// A rectangle's outline, one pixel wide.
void SkinOutline(ArtImage& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint32_t argb)
{
    for (uint32_t x = left; x <= right; ++x)
    {
        SkinPut(image, x, top, argb);
        SkinPut(image, x, bottom, argb);
    }
    for (uint32_t y = top; y <= bottom; ++y)
    {
        SkinPut(image, left, y, argb);
        SkinPut(image, right, y, argb);
    }
}

// The nine-piece frame: 24 x 24, each piece 8 x 8; a gold rim around a dark translucent slate.
ArtImage SkinFrame()
{
    ArtImage image = SkinFilled(24, 24, 0xFA1C232Bu);
    SkinOutline(image, 0, 0, 23, 23, 0xFFC8A050u);
    SkinOutline(image, 1, 1, 22, 22, 0xFF6E5630u);
    SkinOutline(image, 2, 2, 21, 21, 0xFF2E2618u);
    SkinOutline(image, 3, 3, 20, 20, 0xFA303A46u);
    return image;
}

// A quiet backdrop for the login screens: 64 x 64, dark blue at the top to near black below.
ArtImage SkinBackdrop()
{
    ArtImage image = SkinFilled(64, 64, 0);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        const uint32_t row = SkinMix(0xFF1E3250u, 0xFF07090Cu, static_cast<float>(y) / 63.0f);
        for (uint32_t x = 0; x < image.width; ++x)
            SkinPut(image, x, y, row);
    }
    return image;
}

// Four button states of 128 x 32, one under another: normal, highlighted, pressed, disabled.
ArtImage SkinButtons()
{
    struct State
    {
        uint32_t top;
        uint32_t bottom;
        uint32_t rim;
    };
    constexpr State kStates[4] = {{0xFF4F6079u, 0xFF27303Cu, 0xFFA08850u},
                                  {0xFF6A7E9Au, 0xFF36424Fu, 0xFFE0C070u},
                                  {0xFF1E252Eu, 0xFF3C4858u, 0xFFC8A050u},
                                  {0xFF3A3A3Au, 0xFF2A2A2Au, 0xFF5A5A5Au}};
    ArtImage image = SkinFilled(128, 128, 0);
    for (uint32_t state = 0; state < 4; ++state)
    {
        const uint32_t top = state * 32;
        for (uint32_t y = 0; y < 32; ++y)
        {
            const uint32_t row =
                SkinMix(kStates[state].top, kStates[state].bottom, static_cast<float>(y) / 31.0f);
            for (uint32_t x = 0; x < 128; ++x)
                SkinPut(image, x, top + y, row);
        }
        SkinOutline(image, 0, top, 127, top + 31, kStates[state].rim);
    }
    return image;
}

// The edit boxes' field: 512 x 24 of near black, with a rim on the top, left and bottom edges
// (the box shows as many texels as it is wide).
ArtImage SkinField()
{
    ArtImage image = SkinFilled(512, 24, 0xFF0E1216u);
    for (uint32_t x = 0; x < image.width; ++x)
    {
        SkinPut(image, x, 0, 0xFF6A7A8Cu);
        SkinPut(image, x, 23, 0xFF3A4450u);
    }
    for (uint32_t y = 0; y < image.height; ++y)
        SkinPut(image, 0, y, 0xFF6A7A8Cu);
    return image;
}

// The gumps' text entries: the same field in parchment, since a server's entry text is dark.
ArtImage SkinGumpField()
{
    ArtImage image = SkinFilled(512, 24, 0xFFF0E6CCu);
    for (uint32_t x = 0; x < image.width; ++x)
    {
        SkinPut(image, x, 0, 0xFF8C7450u);
        SkinPut(image, x, 23, 0xFFB8A078u);
    }
    for (uint32_t y = 0; y < image.height; ++y)
        SkinPut(image, 0, y, 0xFF8C7450u);
    return image;
}

// Bar fills, 16 x 16: four rows of 4 texels: empty, health, mana, stamina.
ArtImage SkinBars()
{
    constexpr uint32_t kRows[4] = {0xFF202226u, 0xFFC03030u, 0xFF3858D0u, 0xFFD0A020u};
    ArtImage image = SkinFilled(16, 16, 0);
    for (uint32_t y = 0; y < 16; ++y)
    {
        for (uint32_t x = 0; x < 16; ++x)
            SkinPut(image, x, y, kRows[y / 4]);
    }
    return image;
}

// The vertical scroll bar's parts, 64 x 48: a row of up arrows and a row of down arrows of 16 x 16
// in the four button states (normal, highlighted, pressed, disabled), then the thumb (4 texels of
// top, 8 of middle, 4 of bottom) and the gutter below them.
ArtImage SkinScrollbar()
{
    constexpr uint32_t kFills[4] = {0xFF3A4658u, 0xFF52627Au, 0xFF1E252Eu, 0xFF2E2E2Eu};
    constexpr uint32_t kRims[4] = {0xFFA08850u, 0xFFE0C070u, 0xFFC8A050u, 0xFF5A5A5Au};
    constexpr uint32_t kArrows[4] = {0xFFE8DCC0u, 0xFFFFF4D2u, 0xFFFFDC8Cu, 0xFF828282u};
    ArtImage image = SkinFilled(64, 48, 0);
    for (uint32_t state = 0; state < 4; ++state)
    {
        for (uint32_t row = 0; row < 2; ++row)
        {
            const uint32_t left = state * 16;
            const uint32_t top = row * 16;
            for (uint32_t y = 0; y < 16; ++y)
            {
                for (uint32_t x = 0; x < 16; ++x)
                    SkinPut(image, left + x, top + y, kFills[state]);
            }
            SkinOutline(image, left, top, left + 15, top + 15, kRims[state]);
            // A triangle five rows high, its point toward the way the arrow scrolls.
            for (uint32_t step = 0; step < 5; ++step)
            {
                const uint32_t y = row == 0 ? top + 5 + step : top + 10 - step;
                for (uint32_t x = 7 - step; x <= 8 + step; ++x)
                    SkinPut(image, left + x, y, kArrows[state]);
            }
        }
    }
    for (uint32_t y = 32; y < 48; ++y)
    {
        for (uint32_t x = 0; x < 16; ++x)
        {
            // The thumb: a lit bar, rounded by its rim at the top and bottom pieces.
            SkinPut(image, x, y, SkinMix(0xFF8A7448u, 0xFF5A4A2Eu, static_cast<float>(x) / 15.0f));
            // The gutter: a dark groove with a lighter line down its middle.
            SkinPut(image, 16 + x, y, x == 7 || x == 8 ? 0xFF242A32u : 0xFF12161Au);
        }
    }
    SkinOutline(image, 0, 32, 15, 47, 0xFFC8A050u);
    return image;
}

// A portrait of 64 x 64: a head over shoulders in the colour, lit from above, on a dark ground.
ArtImage SkinPortrait(uint32_t colour)
{
    ArtImage image = SkinFilled(64, 64, 0xFF14181Eu);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const float dx = static_cast<float>(x) + 0.5f - 32.0f;
            const float head =
                (dx * dx) / 144.0f +
                ((static_cast<float>(y) + 0.5f - 24.0f) * (static_cast<float>(y) + 0.5f - 24.0f)) / 196.0f;
            const float shoulders =
                (dx * dx) / 676.0f +
                ((static_cast<float>(y) + 0.5f - 70.0f) * (static_cast<float>(y) + 0.5f - 70.0f)) / 676.0f;
            if (head <= 1.0f || shoulders <= 1.0f)
                SkinPut(image, x, y, SkinMix(colour, 0xFF000000u, static_cast<float>(y) / 128.0f));
        }
    }
    SkinOutline(image, 0, 0, 63, 63, 0xFFC8A050u);
    return image;
}

// The emblem of 32 x 32: a gold diamond on a dark slate.
ArtImage SkinEmblem()
{
    ArtImage image = SkinFilled(32, 32, 0xFF1C232Bu);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const int32_t dx = static_cast<int32_t>(x) * 2 - 31;
            const int32_t dy = static_cast<int32_t>(y) * 2 - 31;
            if (std::abs(dx) + std::abs(dy) <= 26)
                SkinPut(image, x, y, std::abs(dx) + std::abs(dy) <= 20 ? 0xFFC8A050u : 0xFF6E5630u);
        }
    }
    return image;
}

// A 12 x 12 diamond of the colour with a dark rim, a waypoint's marker on the radar.
ArtImage SkinWaypointIcon(uint32_t colour)
{
    ArtImage image = SkinFilled(12, 12, 0x00000000u);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const int32_t distance =
                std::abs(static_cast<int32_t>(x) * 2 - 11) + std::abs(static_cast<int32_t>(y) * 2 - 11);
            if (distance <= 11)
                SkinPut(image, x, y, distance <= 7 ? colour : 0xFF202020u);
        }
    }
    return image;
}

bool WriteSkinFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    if (code)
    {
        error = "cannot make " + path.parent_path().string() + ": " + code.message();
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}
} // namespace

std::vector<SkinTexture> MakeInterfaceSkin()
{
    std::vector<SkinTexture> skin;
    skin.push_back({"Frame.tga", SkinFrame()});
    skin.push_back({"Backdrop.tga", SkinBackdrop()});
    skin.push_back({"Buttons.tga", SkinButtons()});
    skin.push_back({"Field.tga", SkinField()});
    skin.push_back({"GumpField.tga", SkinGumpField()});
    skin.push_back({"Bars.tga", SkinBars()});
    skin.push_back({"Scrollbar.tga", SkinScrollbar()});
    return skin;
}

bool WriteInterfaceSkin(const std::filesystem::path& folder, std::string& error)
{
    for (const SkinTexture& texture : MakeInterfaceSkin())
    {
        if (!WriteSkinFile(folder / texture.file, WriteTga32(texture.image), error))
            return false;
    }
    return true;
}

std::vector<InterfaceDataFile> MakeInterfaceData()
{
    const std::string managed = "Interface/InterfaceCore/Textures/";
    std::vector<InterfaceDataFile> files;
    files.push_back(
        {"SystemTextures/missing.tga", WriteTga32(MakeCheckerArt(64, 64, 8, 0xFFFF00FFu, 0xFF000000u))});
    // Two head-and-shoulders portraits for the human bodies and the interface's emblem.
    files.push_back({managed + "Portraits/Male.tga", WriteTga32(SkinPortrait(0xFF5A78A0u))});
    files.push_back({managed + "Portraits/Female.tga", WriteTga32(SkinPortrait(0xFFA05A78u))});
    files.push_back({managed + "Emblem.tga", WriteTga32(SkinEmblem())});
    files.push_back({managed + "Waypoints/Landmark.tga", WriteTga32(SkinWaypointIcon(0xFFE0C040u))});
    files.push_back({managed + "Waypoints/Mark.tga", WriteTga32(SkinWaypointIcon(0xFF40C0E0u))});
    const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<ManagedTextures>\n"
                             "  <Textures>\n"
                             "    <Texture id=\"" +
                             std::to_string(kManagedPortraitMale) +
                             "\" file=\"Portraits/Male.tga\"/>\n"
                             "    <Texture id=\"" +
                             std::to_string(kManagedPortraitFemale) +
                             "\" file=\"Portraits/Female.tga\"/>\n"
                             "    <Texture id=\"" +
                             std::to_string(kManagedEmblem) +
                             "\" file=\"Emblem.tga\"/>\n"
                             "    <Texture id=\"" +
                             std::to_string(kManagedWaypointLandmark) +
                             "\" file=\"Waypoints/Landmark.tga\"/>\n"
                             "    <Texture id=\"" +
                             std::to_string(kManagedWaypointMark) +
                             "\" file=\"Waypoints/Mark.tga\"/>\n"
                             "  </Textures>\n"
                             "</ManagedTextures>\n";
    files.push_back({managed + "ManagedTextures.xml", std::vector<uint8_t>(list.begin(), list.end())});
    for (InterfaceDataFile& art : MakeGumpArt())
        files.push_back(std::move(art));
    // The gump art: the legacy paperdoll's bodies and worn items.
    for (const DemoGumpArt& art : MakeDemoPaperdollGumpArt())
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Interface/Default/Textures/GumpArt/%08u.tga", art.id);
        files.push_back({name, WriteTga32(art.image)});
    }
    for (InterfaceDataFile& icon : MakeActionIcons())
        files.push_back(std::move(icon));
    return files;
}

bool WriteInterfaceData(const std::filesystem::path& dataFolder, std::string& error)
{
    if (!WriteInterfaceSkin(dataFolder / "Interface" / "Default" / "Textures", error))
        return false;
    for (const InterfaceDataFile& file : MakeInterfaceData())
    {
        if (!WriteSkinFile(dataFolder / file.file, file.bytes, error))
            return false;
    }
    return true;
}
