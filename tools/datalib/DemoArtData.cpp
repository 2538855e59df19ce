// The demonstration data's art.
#include "tools/datalib/DemoArtData.h"

#include "tools/datalib/AssetFileWriter.h"
#include "tools/datalib/BlurMaskWriter.h"
#include "tools/datalib/HueTextureWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace demo_art
{
std::string HueBitmapName(uint32_t number)
{
    char name[64];
    std::snprintf(name, sizeof name, "data/definitions/hues/hue%04u.bmp", number);
    return name;
}

std::string SpriteTexturePath(uint32_t artId)
{
    char name[64];
    std::snprintf(name, sizeof name, "Data\\SpriteArt\\%08u.tga", artId);
    return name;
}
} // namespace demo_art

ShaderRecord MakeDemoSpriteShader(DefinitionStrings& strings, uint32_t artId)
{
    ShaderRecord shader;
    shader.nameId = strings.Id("QMSpriteShader");
    ShaderTextureRecord texture;
    texture.nameId = strings.Id(demo_art::SpriteTexturePath(artId));
    shader.textures.push_back(texture);
    return shader;
}

std::array<uint32_t, 6> DemoSpriteExtents(uint32_t width, uint32_t height)
{
    // 33 texels at 0.021427423 world units each are the 0.707 from the diamond's lower left to its
    // middle, both up and across.
    constexpr int32_t kCellMiddleTexels = 33;
    const int32_t anchorX = kCellMiddleTexels - static_cast<int32_t>(width / 2);
    return {0, 0, width, height, static_cast<uint32_t>(anchorX), static_cast<uint32_t>(-kCellMiddleTexels)};
}

std::vector<DemoSpriteArt> DemoSpriteArtList()
{
    return {DemoSpriteArt{3274, demo_art::kTreeWidth, demo_art::kTreeHeight, true},
            DemoSpriteArt{1169, demo_art::kFloorSize, demo_art::kFloorSize, false},
            DemoSpriteArt{demo_art::kTallOakType, demo_art::kTallOakWidth, demo_art::kTallOakHeight, true},
            DemoSpriteArt{demo_art::kBushType, demo_art::kBushWidth, demo_art::kBushHeight, false, true},
            DemoSpriteArt{demo_multis::kDesignWallGraphic, demo_art::kWallWidth, demo_art::kWallHeight, false,
                          false, true},
            DemoSpriteArt{demo_multis::kDesignFloorGraphic, demo_art::kFloorSize, demo_art::kFloorSize}};
}

void SetDemoSpriteArt(DefinitionStrings& strings, ObjectDefinitionRecord& record, uint32_t artId)
{
    record.shaders[0] = MakeDemoSpriteShader(strings, artId);
    for (const DemoSpriteArt& art : DemoSpriteArtList())
    {
        if (art.artId != artId)
            continue;
        record.artId = artId;
        record.blockA = DemoSpriteExtents(art.width, art.height);
    }
    for (const DemoItemArt& art : DemoItemArtList())
    {
        if (art.artId != artId)
            continue;
        record.artId = artId;
        record.blockA = DemoSpriteExtents(art.width, art.height);
    }
}

std::vector<DemoItemArt> DemoItemArtList()
{
    // Coins, a coin stack, a bag, a backpack and a bottle: warm, pale and cool colours so that
    // neighbours on the ground tell apart; a pouch and a scroll, which the test shard puts into
    // the player's backpack; a chest, which the test shard's dialogs step puts beside the player.
    return {DemoItemArt{0x0EED, "coins", 20, 14, 0xFFF0D060u, false},
            DemoItemArt{0x0EEF, "coin stack", 24, 20, 0xFFE8E0C0u, false},
            DemoItemArt{0x0E76, "bag", 26, 28, 0xFFC08850u, true},
            DemoItemArt{0x0E75, "backpack", 28, 30, 0xFFA07040u, true},
            DemoItemArt{0x0F3F, "bottle", 14, 26, 0xFF60C0E0u, false},
            DemoItemArt{0x0E79, "pouch", 22, 22, 0xFF8C5A9Cu, true},
            DemoItemArt{0x0E42, "chest", 30, 24, 0xFF9A6A3Au, true},
            DemoItemArt{0x0F40, "scroll", 24, 16, 0xFFE8DCA8u, false}};
}

void AddDemoItemArt(WorldDataSet& data)
{
    constexpr uint64_t kItemContainerFlag = 0x200000;
    for (const DemoItemArt& art : DemoItemArtList())
    {
        ObjectDefinitionRecord record;
        record.nameId = data.Strings().Id(art.name);
        record.tileFlags = art.container ? kItemContainerFlag : 0;
        SetDemoSpriteArt(data.Strings(), record, art.artId);
        data.AddObject(art.artId, record);
        std::string path = demo_art::SpriteTexturePath(art.artId);
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        data.SetFile(path, WriteTga32(MakeItemArt(art.width, art.height, art.colour)));
    }
}

void AddDemoArt(WorldDataSet& data)
{
    data.SetFile(demo_art::kMissingTexture,
                 WriteTga32(MakeCheckerArt(demo_art::kMissingTextureSize, demo_art::kMissingTextureSize, 8,
                                           0xFFFF00FFu, 0xFF000000u)));
    std::vector<HueBitmap> hues;
    for (const uint32_t number : DemoHueNumbers())
    {
        hues.push_back(MakeDemoHue(number));
        data.SetFile(demo_art::HueBitmapName(number), WriteHueBitmap(hues.back()));
    }
    data.SetFile(demo_art::kHueList, TextBytes(MakeHueListCsv(hues)));
    data.SetFile(kHueTexturePath, WriteHueTexture(HueTextureRamps(hues)));
    data.SetFile(kBlurMaskPath, WriteBlurMask());
    for (const DemoSpriteArt& art : DemoSpriteArtList())
    {
        const ArtImage image = art.bush   ? MakeBushArt(art.width, art.height)
                               : art.tree ? MakeTreeArt(art.width, art.height)
                               : art.wall ? MakeCheckerArt(art.width, art.height, demo_art::kWallBoard,
                                                           demo_art::kCedarLight, demo_art::kCedarDark)
                                          : MakeFloorArt(art.width, art.height);
        std::string path = demo_art::SpriteTexturePath(art.artId);
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        data.SetFile(path, WriteTga32(image));
    }
}

namespace
{
constexpr uint32_t kFlameOuter = 0xFFFF7020u;
constexpr uint32_t kFlameInner = 0xFFFFD040u;

// Three flames of rising height, each leaning another way, side by side from the left edge; the
// rest of the sheet is clear.
ArtImage MakeBrazierSheet()
{
    using namespace demo_art;
    ArtImage image;
    image.width = kBrazierSheetWidth;
    image.height = kBrazierSheetHeight;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0u);
    const double pi = std::acos(-1.0);
    for (uint32_t flame = 0; flame < 3; ++flame)
    {
        const double height = kFlameHeight * (0.7 + 0.15 * flame);
        const double lean = (static_cast<double>(flame) - 1.0) * 3.0;
        for (uint32_t y = 0; y < kFlameHeight; ++y)
        {
            const double rise = static_cast<double>(kFlameHeight - 1 - y) / height;
            if (rise > 1.0)
                continue;
            const double halfWidth = 10.0 * std::sin(pi * std::sqrt(rise)) * (1.0 - 0.4 * rise) + 0.5;
            const double centre = kFlameWidth / 2.0 + lean * rise;
            for (uint32_t x = 0; x < kFlameWidth; ++x)
            {
                const double across = std::abs(x + 0.5 - centre);
                if (across > halfWidth)
                    continue;
                image.pixels[static_cast<size_t>(y) * image.width + flame * kFlameWidth + x] =
                    across < halfWidth / 2.0 ? kFlameInner : kFlameOuter;
            }
        }
    }
    return image;
}

ObjectDefinitionRecord BrazierArtRecord(DefinitionStrings& strings, const char* name, uint32_t artId)
{
    using namespace demo_art;
    ObjectDefinitionRecord record;
    record.nameId = strings.Id(name);
    record.artId = artId;
    record.blockA = DemoSpriteExtents(kFlameWidth, kFlameHeight);
    record.shaders[0] = MakeDemoSpriteShader(strings, kBrazierType);
    return record;
}
} // namespace

void AddDemoAnimatedItem(WorldDataSet& data)
{
    using namespace demo_art;
    ObjectDefinitionRecord brazier = BrazierArtRecord(data.Strings(), "brazier", kBrazierType);
    brazier.tileFlags = kAnimatedItemFlag;
    brazier.effects = {WriteSoundEffect(kBrazierCrackleSound)};
    data.AddObject(kBrazierType, brazier);
    const char* const names[3] = {"brazier flame low", "brazier flame middle", "brazier flame high"};
    for (uint32_t i = 0; i < 3; ++i)
        data.AddObject(kBrazierFlames[i], BrazierArtRecord(data.Strings(), names[i], kBrazierFlames[i]));

    AnimationDefinitionRecord animation;
    animation.definitionId = kBrazierType;
    animation.firstFrameSetId = kBrazierAction;
    animation.secondFrameSetId = kBrazierAction;
    AnimationFrameSetRecord burn;
    burn.key = kBrazierAction;
    burn.timing = kBrazierDelay;
    for (uint32_t i = 0; i < kBrazierFrames; ++i)
        burn.frames.push_back(AnimationFrameRecord{kBrazierFlames[i % 3], {}, {}});
    animation.frameSets.push_back(burn);
    data.AddAnimation(kBrazierType, animation);

    std::string path = SpriteTexturePath(kBrazierType);
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    data.SetFile(path, WriteTga32(MakeBrazierSheet()));
}
