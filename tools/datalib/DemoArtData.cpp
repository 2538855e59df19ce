// The demonstration data's art.
#include "tools/datalib/DemoArtData.h"

#include "tools/datalib/AssetFileWriter.h"
#include "tools/datalib/HueTextureWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <cstdio>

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

std::vector<DemoSpriteArt> DemoSpriteArtList()
{
    return {DemoSpriteArt{3274, demo_art::kTreeWidth, demo_art::kTreeHeight, true},
            DemoSpriteArt{1169, demo_art::kFloorSize, demo_art::kFloorSize, false}};
}

void SetDemoSpriteArt(DefinitionStrings& strings, ObjectDefinitionRecord& record, uint32_t artId)
{
    record.shaders[0] = MakeDemoSpriteShader(strings, artId);
    for (const DemoSpriteArt& art : DemoSpriteArtList())
    {
        if (art.artId != artId)
            continue;
        record.artId = artId;
        const auto half = static_cast<int32_t>(art.width / 2);
        record.blockA = {0, 0, art.width, art.height, static_cast<uint32_t>(-half), 0};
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
    for (const DemoSpriteArt& art : DemoSpriteArtList())
    {
        const ArtImage image =
            art.tree ? MakeTreeArt(art.width, art.height) : MakeFloorArt(art.width, art.height);
        std::string path = demo_art::SpriteTexturePath(art.artId);
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        data.SetFile(path, WriteTga32(image));
    }
}
