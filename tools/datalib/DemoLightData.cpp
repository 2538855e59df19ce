// The demonstration data's lighting: the day, night and night-sight maps, and the lamp.
#include "tools/datalib/DemoArtData.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <string>

namespace
{
ArtImage MakeFlatArt(uint32_t size, uint32_t colour)
{
    ArtImage image;
    image.width = size;
    image.height = size;
    image.pixels.assign(static_cast<size_t>(size) * size, colour);
    return image;
}

// A post with a lit head on top.
ArtImage MakeLampArt(uint32_t width, uint32_t height)
{
    ArtImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0x00000000u);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const bool head = y < width;
            const bool post = x >= width / 2 - 2 && x < width / 2 + 2;
            if (head)
                image.pixels[y * width + x] = 0xFFFFE080u;
            else if (post)
                image.pixels[y * width + x] = 0xFF403830u;
        }
    }
    return image;
}

} // namespace

void AddDemoLighting(WorldDataSet& data)
{
    using namespace demo_art;
    data.SetFile(kDayMap, WriteTga32(MakeFlatArt(16, 0xFFFFFFFFu)));
    // Deep blue at night, a paler blue seen with night sight.
    data.SetFile(kNightMap, WriteTga32(MakeFlatArt(16, 0xFF182038u)));
    data.SetFile(kNightSightMap, WriteTga32(MakeFlatArt(16, 0xFF707C98u)));
    // The light sprite's size is read from the file by its name, its picture is loaded by the
    // number of its name (resource type 8, the "Textures" art) as every sprite batch's texture:
    // without the asset map's entry it would draw the missing texture.
    constexpr uint8_t kTexturesResourceType = 8;
    data.SetNumberedFile(kTexturesResourceType, kLampLightNumber, kLampLight,
                         WriteTga32(MakeGlowArt(kLampLightSize)));
    const std::string sprite = []
    {
        std::string path = SpriteTexturePath(kLampType);
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        return path;
    }();
    data.SetFile(sprite, WriteTga32(MakeLampArt(kLampWidth, kLampHeight)));

    ObjectDefinitionRecord lamp;
    lamp.nameId = data.Strings().Id("lamp post");
    lamp.artId = kLampType;
    lamp.shaders[0] = MakeDemoSpriteShader(data.Strings(), kLampType);
    lamp.blockA = DemoSpriteExtents(kLampWidth, kLampHeight);
    // The light sprite's texture is named by the light shader record.
    ShaderRecord light;
    light.nameId = data.Strings().Id("Data\\Textures\\00007200_lamplight.tga");
    lamp.shaders[3] = light;
    lamp.lightValue1 = kLampLightScale;
    lamp.lightValue2 = kLampLightUp;
    lamp.lightValue3 = kLampLightRight;
    data.AddObject(kLampType, lamp);
}
