// The demonstration data's world effects: the bolt the test shard fires (also the graphic a
// missing one falls back to) and the default explosion, each an animated item of three glowing
// balls; the rain and snow scenes of the engine's particle systems; and a short earthquake.
#include "tools/datalib/DefinitionRecordWriter.h"
#include "tools/datalib/DemoArtData.h"
#include "tools/datalib/EffectSceneWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <cmath>
#include <string>

namespace
{
uint32_t BallArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Three balls of growing size in cells of kBallCell pixels, left to right, in one colour.
ArtImage MakeBallSheet(uint32_t red, uint32_t green, uint32_t blue)
{
    using namespace demo_world_effects;
    ArtImage image{kBallSheetWidth, kBallSheetHeight,
                   std::vector<uint32_t>(size_t{kBallSheetWidth} * kBallSheetHeight, 0)};
    const float centre = static_cast<float>(kBallCell) * 0.5f;
    for (uint32_t ball = 0; ball < 3; ++ball)
    {
        const float radius = centre * (0.6f + 0.2f * static_cast<float>(ball));
        for (uint32_t y = 0; y < kBallCell; ++y)
        {
            for (uint32_t x = 0; x < kBallCell; ++x)
            {
                const float dx = static_cast<float>(x) + 0.5f - centre;
                const float dy = static_cast<float>(y) + 0.5f - centre;
                const float fall = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / radius);
                if (fall <= 0.0f)
                    continue;
                // A white core fading to the colour at the rim.
                const float core = fall * fall;
                const auto mix = [core](uint32_t c)
                { return static_cast<uint32_t>(static_cast<float>(c) + (255.0f - c) * core + 0.5f); };
                const auto a = static_cast<uint32_t>(std::fmin(1.0f, fall * 1.6f) * 255.0f + 0.5f);
                image.pixels[size_t{y} * kBallSheetWidth + ball * kBallCell + x] =
                    BallArgb(a, mix(red), mix(green), mix(blue));
            }
        }
    }
    return image;
}

ObjectDefinitionRecord BallArtRecord(DefinitionStrings& strings, const char* name, uint32_t artId,
                                     uint32_t sheetId)
{
    using namespace demo_world_effects;
    ObjectDefinitionRecord record;
    record.nameId = strings.Id(name);
    record.artId = artId;
    record.blockA = DemoSpriteExtents(kBallCell, kBallCell);
    record.shaders[0] = MakeDemoSpriteShader(strings, sheetId);
    return record;
}

// An animated item of the three balls of its sheet, each frame another ball in turn.
void AddBallAnimation(WorldDataSet& data, const char* name, uint32_t type, const uint32_t (&frames)[3],
                      uint32_t red, uint32_t green, uint32_t blue)
{
    using namespace demo_world_effects;
    ObjectDefinitionRecord item = BallArtRecord(data.Strings(), name, type, type);
    item.tileFlags = demo_art::kAnimatedItemFlag;
    data.AddObject(type, item);
    for (uint32_t i = 0; i < 3; ++i)
        data.AddObject(frames[i], BallArtRecord(data.Strings(), name, frames[i], type));

    AnimationDefinitionRecord animation;
    animation.definitionId = type;
    animation.firstFrameSetId = 0;
    animation.secondFrameSetId = 0;
    AnimationFrameSetRecord glow;
    glow.key = 0;
    glow.timing = kBallDelay;
    for (uint32_t i = 0; i < 6; ++i)
        glow.frames.push_back(AnimationFrameRecord{frames[i % 3], {}, {}});
    animation.frameSets.push_back(glow);
    data.AddAnimation(type, animation);

    std::string path = demo_art::SpriteTexturePath(type);
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    data.SetFile(path, WriteTga32(MakeBallSheet(red, green, blue)));
}

// The weather scenes are turned to face the camera (the world viewer's sprite orientation): in
// the scene's own axes, the screen's right, the way towards the camera and the screen's down.
// Weather boxes lie along these, so that they cover the view and their particles fall straight
// down the screen.
constexpr float kScreenAxes[3][3] = {{0.681989f, -0.533752f, -0.499999f},
                                     {-0.071842f, -0.729239f, 0.680477f},
                                     {-0.727825f, -0.428157f, -0.535679f}};

// A box as wide as the widest view, falling `fall` units: it starts that far above the view's top
// so that the falling particles reach its top as well as its bottom.
void FillTheView(EffectSceneRecipe& recipe, float fall)
{
    constexpr float kViewWidth = 100.0f;
    constexpr float kViewHeight = 56.0f;
    recipe.boxWidth = kViewWidth;
    recipe.boxHeight = 4.0f;
    recipe.boxDepth = kViewHeight + fall;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            recipe.boxAxes[i][j] = kScreenAxes[i][j];
        }
        // The box's centre sits half the fall up the screen.
        recipe.boxCentre[i] = -0.5f * fall * kScreenAxes[2][i];
    }
    recipe.depthTest = false;
}

// Fast, small blue drops falling straight down over the whole view.
EffectSceneRecipe RainRecipe()
{
    EffectSceneRecipe recipe;
    recipe.capacity = 2400;
    recipe.birthRate = 2200.0f;
    recipe.speed = 24.0f;
    recipe.speedVariation = 3.0f;
    recipe.spread = 0.03f;
    recipe.lifeSeconds = 0.8f;
    recipe.particleRadius = 0.12f;
    recipe.red = 0.55f;
    recipe.green = 0.7f;
    recipe.blue = 1.0f;
    FillTheView(recipe, recipe.speed * recipe.lifeSeconds);
    return recipe;
}

// Slow, larger white flakes drifting this way and that as they fall over the whole view.
EffectSceneRecipe SnowRecipe()
{
    EffectSceneRecipe recipe;
    recipe.capacity = 1200;
    recipe.birthRate = 240.0f;
    recipe.speed = 3.0f;
    recipe.speedVariation = 0.8f;
    recipe.spread = 0.35f;
    recipe.lifeSeconds = 4.0f;
    recipe.particleRadius = 0.3f;
    recipe.turbulence = 1.2f;
    recipe.turbulenceFrequency = 3.0f;
    FillTheView(recipe, recipe.speed * recipe.lifeSeconds);
    return recipe;
}
} // namespace

void AddDemoWorldEffects(WorldDataSet& data)
{
    using namespace demo_world_effects;
    AddBallAnimation(data, "bolt", kBoltType, kBoltFrames, 255, 120, 20);
    AddBallAnimation(data, "explosion", kExplosionType, kExplosionFrames, 255, 60, 10);
    data.SetEffectFile(kRainScene, WriteEffectScene(RainRecipe()));
    data.SetEffectFile(kSnowScene, WriteEffectScene(SnowRecipe()));
    data.AddEffectCollection(
        kEarthquake, WriteEffectCollection({WriteEarthquakeEffect(kEarthquakeAmplitude, kEarthquakeSeconds,
                                                                  kEarthquakeFrequency)}));
}
