// The demonstration's skill and ability icons, drawn from formulas, and the icon list that names
// them for the default interface.
#include "tools/datalib/ActionIconArt.h"

#include "tools/datalib/WorldDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr uint32_t kIconRim = 0xFFC8A050u;
constexpr uint32_t kIconMark = 0xFFF4ECD8u;

bool IsSkillIcon(uint32_t iconId)
{
    return iconId > demo_strings::kSkillIconBase &&
           iconId <= demo_strings::kSkillIconBase + demo_strings::kSkillCount;
}

// A saturated colour per icon: hues a golden angle apart, so that neighbours differ.
uint32_t IconColour(uint32_t iconId)
{
    const float hue = std::fmod(static_cast<float>(iconId) * 137.508f, 360.0f) / 60.0f;
    const float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    switch (static_cast<int>(hue))
    {
    case 0:
        r = 1.0f;
        g = x;
        break;
    case 1:
        r = x;
        g = 1.0f;
        break;
    case 2:
        g = 1.0f;
        b = x;
        break;
    case 3:
        g = x;
        b = 1.0f;
        break;
    case 4:
        r = x;
        b = 1.0f;
        break;
    default:
        r = 1.0f;
        b = x;
        break;
    }
    auto channel = [](float value) { return static_cast<uint32_t>(48.0f + value * 150.0f + 0.5f); };
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// The colour darkened towards the bottom of the tile.
uint32_t IconShade(uint32_t argb, float t)
{
    auto channel = [&](int shift)
    {
        const float value = static_cast<float>((argb >> shift) & 0xFF) * (1.0f - 0.45f * t);
        return static_cast<uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}
} // namespace

std::vector<uint32_t> DemoActionIconIds()
{
    std::vector<uint32_t> ids;
    for (uint32_t skill = 1; skill <= demo_strings::kSkillCount; ++skill)
        ids.push_back(demo_strings::kSkillIconBase + skill);
    for (uint32_t row = 0; row < demo_strings::kAbilityCount; ++row)
        ids.push_back(demo_strings::kAbilityIconBase + row);
    return ids;
}

ArtImage MakeActionIcon(uint32_t iconId)
{
    ArtImage image;
    image.width = kActionIconSize;
    image.height = kActionIconSize;
    image.pixels.assign(static_cast<size_t>(kActionIconSize) * kActionIconSize, 0);
    const uint32_t colour = IconColour(iconId);
    const bool skill = IsSkillIcon(iconId);
    const float middle = static_cast<float>(kActionIconSize - 1) / 2.0f;
    for (uint32_t y = 0; y < kActionIconSize; ++y)
    {
        for (uint32_t x = 0; x < kActionIconSize; ++x)
        {
            uint32_t& pixel = image.pixels[static_cast<size_t>(y) * kActionIconSize + x];
            if (x < 2 || y < 2 || x >= kActionIconSize - 2 || y >= kActionIconSize - 2)
            {
                pixel = kIconRim;
                continue;
            }
            pixel = IconShade(colour, static_cast<float>(y) / static_cast<float>(kActionIconSize - 1));
            const float dx = std::fabs(static_cast<float>(x) - middle);
            const float dy = std::fabs(static_cast<float>(y) - middle);
            // A diamond for a skill; a star of four points for an ability.
            const bool mark = skill ? dx + dy <= 9.0f : (dx * dy <= 6.0f && dx + dy <= 12.0f);
            if (mark)
                pixel = kIconMark;
        }
    }
    return image;
}

std::vector<InterfaceDataFile> MakeActionIcons()
{
    std::vector<InterfaceDataFile> files;
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!-- The icons of the demonstration's skills and abilities. -->\n"
                       "<Interface>\n"
                       "  <Assets>\n";
    for (const uint32_t id : DemoActionIconIds())
    {
        char file[64];
        std::snprintf(file, sizeof(file), "Textures/Icons/%06u.tga", id);
        files.push_back({std::string("Interface/Default/") + file, WriteTga32(MakeActionIcon(id))});
        list += "    <Icon id=\"" + std::to_string(id) + "\" texture=\"" + file + "\"/>\n";
    }
    list += "  </Assets>\n"
            "</Interface>\n";
    files.push_back({"Interface/Default/Icons.xml", std::vector<uint8_t>(list.begin(), list.end())});
    return files;
}
