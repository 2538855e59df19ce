// The demonstration data's art: the missing texture, the hue list with its bitmaps, the hue
// texture and the sprite textures of the demo statics, named by their definitions' sprite-shader
// records; part of MakeDemoWorldData.
#pragma once

#include "tools/datalib/DefinitionRecordWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class WorldDataSet;

namespace demo_art
{
constexpr const char* kMissingTexture = "Data/SystemTextures/missing.tga";
constexpr const char* kHueList = "data/definitions/hues/huenames.csv";
constexpr uint32_t kMissingTextureSize = 64;
constexpr uint32_t kTreeWidth = 44;
constexpr uint32_t kTreeHeight = 80;
constexpr uint32_t kFloorSize = 44;
// The house design's cedar wall: boards of two shades, a cell tall.
constexpr uint32_t kWallWidth = 44;
constexpr uint32_t kWallHeight = 84;
constexpr uint32_t kWallBoard = 6;
constexpr uint32_t kCedarLight = 0xFFB4703Cu;
constexpr uint32_t kCedarDark = 0xFF8C5028u;
// The foliage bush, a type built in every world art mode, standing on the test shard's start
// cell (1000, 1000) at the height of the highest ground around, so that the ground does not hide
// it: its quad covers the lower half of a player standing there.
constexpr uint32_t kBushType = 30150;
constexpr uint64_t kFoliageFlag = 0x20000;
constexpr uint32_t kBushWidth = 64;
constexpr uint32_t kBushHeight = 64;
constexpr int32_t kBushX = 1000;
constexpr int32_t kBushY = 1000;
constexpr int8_t kBushZ = 4;
// A tall oak far from the start cell, out of the views around it; its crown stands before the
// body of a player on the cell (kTallOakX - 2, kTallOakY - 1), right in front of him.
constexpr uint32_t kTallOakType = 3290;
constexpr uint32_t kTallOakWidth = 96;
constexpr uint32_t kTallOakHeight = 240;
constexpr int32_t kTallOakX = 1070;
constexpr int32_t kTallOakY = 1070;

// The archive name of hue number n's bitmap.
std::string HueBitmapName(uint32_t number);
// The sprite texture of a demo static, as its shader record names it.
std::string SpriteTexturePath(uint32_t artId);

// The animated brazier: an item type with the animation flag and its animation definition of the
// same id (one action of eight frames showing three flame images in turn at a uniform delay), the
// object definitions of the three images, and the sheet texture (the item's own sprite texture)
// with the three flames side by side in cells of one flame's size.
constexpr uint32_t kBrazierType = 7100;
constexpr uint32_t kBrazierFlames[3] = {7101, 7102, 7103};
constexpr uint32_t kBrazierAction = 0;
constexpr uint32_t kBrazierFrames = 8;
constexpr float kBrazierDelay = 0.12f;
constexpr uint32_t kFlameWidth = 24;
constexpr uint32_t kFlameHeight = 40;
constexpr uint32_t kBrazierSheetWidth = 128;
constexpr uint32_t kBrazierSheetHeight = 64;
constexpr uint64_t kAnimatedItemFlag = 0x1000000;
// The brazier's definition lists a crackle sound effect, played when a brazier appears; it also
// gives every brazier an effects component, on which the server's effects for it play.
constexpr uint32_t kBrazierCrackleSound = 0x0345;

// The lighting post-process's maps, and a lamp static beside the test shard's start cell whose
// light sprite (a white glow fading to its edge) stands above the lamp's head.
constexpr const char* kDayMap = "Data/Textures/00000020_daymap.tga";
constexpr const char* kNightMap = "Data/Textures/00000021_nightmap.tga";
constexpr const char* kNightSightMap = "Data/Textures/00000022_nightsightmap.tga";
constexpr const char* kLampLight = "Data/Textures/00007200_lamplight.tga";
// The number the light's name starts with: the sprite batches load "Textures" art by it.
constexpr uint32_t kLampLightNumber = 7200;
constexpr uint32_t kLampType = 7200;
constexpr uint32_t kLampWidth = 12;
constexpr uint32_t kLampHeight = 48;
constexpr uint32_t kLampLightSize = 128;
constexpr int32_t kLampX = 1002;
constexpr int32_t kLampY = 999;
constexpr float kLampLightScale = 1.0f;
// Over the lamp's head: its foot stands 0.71 up and across from the point the light is placed from.
constexpr float kLampLightUp = 1.31f;
constexpr float kLampLightRight = 0.71f;
} // namespace demo_art

// A "QMSpriteShader" record naming the art id's sprite texture.
ShaderRecord MakeDemoSpriteShader(DefinitionStrings& strings, uint32_t artId);
// The art extents (block A) of a demo sprite of a texture's size: the middle of its foot stands on
// the middle of its cell, as a mobile's frames do. The world puts a sprite's anchor on the point
// its cell's ground diamond is drawn from, the diamond's lower left, which is the middle of the
// cell in front; anchored there, a small picture lies under that nearer cell's ground.
std::array<uint32_t, 6> DemoSpriteExtents(uint32_t width, uint32_t height);
// The art files, and a sprite texture for every demo static given: (art id, width, height,
// tree-like or not, bush or not).
struct DemoSpriteArt
{
    uint32_t artId = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool tree = false;
    bool bush = false;
    // Cedar boards standing upright (a house wall) rather than a ground diamond.
    bool wall = false;
};
std::vector<DemoSpriteArt> DemoSpriteArtList();
// Gives a demo static's definition its sprite: the shader record (shader 0) and the art extents
// (block A: the texture's size, standing on its cell's middle).
void SetDemoSpriteArt(DefinitionStrings& strings, ObjectDefinitionRecord& record, uint32_t artId);
void AddDemoArt(WorldDataSet& data);
// The items the test shard's scripted world shows on the ground, worn and in containers: each
// gets a definition with its sprite (standing on its cell's middle) and a small procedural
// texture in its own colour, light enough for a hue to show on it.
struct DemoItemArt
{
    uint32_t artId = 0;
    const char* name = "";
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colour = 0; // 0xAARRGGBB
    bool container = false;
};
std::vector<DemoItemArt> DemoItemArtList();
void AddDemoItemArt(WorldDataSet& data);
// The brazier's definitions, animation and sheet.
void AddDemoAnimatedItem(WorldDataSet& data);
// The three lighting maps, the lamp's definition, sprite and light texture.
void AddDemoLighting(WorldDataSet& data);
