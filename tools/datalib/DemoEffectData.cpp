// The demonstration data's effects: a burst, a lightning flash and a looping sparkle, each a
// particle scene and a one-definition collection that names it; the particle scripts written by
// hand in data/effects, the textures and mesh they name, the fire's collection, and the circle of
// transparency's texture, and an item that sparkles in its hue. The scenes scatter their particles in every
// direction: the sprite orientation the effects take turns a scene's axes to the screen's diagonals.
#include "tools/datalib/DefinitionRecordWriter.h"
#include "tools/datalib/DemoArtData.h"
#include "tools/datalib/EffectSceneWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
EffectSceneRecipe BurstRecipe()
{
    EffectSceneRecipe recipe;
    recipe.capacity = 48;
    recipe.birthRate = 240.0f;
    recipe.emitSeconds = 0.15f;
    recipe.speed = 4.0f;
    recipe.speedVariation = 1.0f;
    recipe.lifeSeconds = 0.8f;
    recipe.particleRadius = 0.5f;
    recipe.red = 1.0f;
    recipe.green = 0.6f;
    recipe.blue = 0.2f;
    return recipe;
}

// A short, bright flash.
EffectSceneRecipe LightningRecipe()
{
    EffectSceneRecipe recipe;
    recipe.capacity = 64;
    recipe.birthRate = 400.0f;
    recipe.emitSeconds = 0.1f;
    recipe.emitterRadius = 0.3f;
    recipe.speed = 1.5f;
    recipe.speedVariation = 0.5f;
    recipe.lifeSeconds = 0.4f;
    recipe.particleRadius = 0.6f;
    recipe.red = 0.75f;
    recipe.green = 0.85f;
    recipe.blue = 1.0f;
    return recipe;
}

EffectSceneRecipe SparkleRecipe()
{
    EffectSceneRecipe recipe;
    recipe.capacity = 48;
    recipe.birthRate = 20.0f;
    recipe.loopSeconds = demo_effects::kSparkleSeconds;
    recipe.emitterRadius = 0.3f;
    recipe.speed = 0.5f;
    recipe.speedVariation = 0.3f;
    recipe.lifeSeconds = 1.2f;
    recipe.particleRadius = 0.2f;
    recipe.red = 1.0f;
    recipe.green = 0.9f;
    recipe.blue = 0.4f;
    return recipe;
}

// A script of data/effects as it is; empty when it cannot be read.
std::vector<uint8_t> ReadEffectScript(const char* name)
{
    std::ifstream file(std::string(QM_EFFECT_SCRIPT_FOLDER) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A soft grey puff: the glow disc darkened, more transparent at its rim.
ArtImage MakeSmokeArt(uint32_t size)
{
    ArtImage image = MakeGlowArt(size);
    for (uint32_t& pixel : image.pixels)
    {
        const uint32_t a = pixel >> 24;
        pixel = ((a * a / 255u) << 24) | 0x00A0A0A0u;
    }
    return image;
}

void AddParticleScripts(WorldDataSet& data)
{
    using namespace demo_effects;
    for (const char* script : {kFireScript, kFountainScript, kEmberScript, kDebrisScript})
    {
        data.SetEffectFile(script, ReadEffectScript(script));
    }
    data.SetEffectFile(kFlamesTexture, WriteTga32(MakeFlameSheetArt(32, 4, 4)));
    data.SetEffectFile(kGlowTexture, WriteTga32(MakeGlowArt(32)));
    data.SetEffectFile(kSmokeTexture, WriteTga32(MakeSmokeArt(32)));
    data.SetEffectFile(kDebrisMesh, WriteEffectMesh(1.0f, 0xFF8A7F70u));
}

void AddParticleCollection(WorldDataSet& data, uint32_t id, const char* scene, float seconds, bool loop,
                           float rise)
{
    ParticleEffectFields fields;
    fields.nameId = data.Strings().Id(scene);
    fields.offsetZ = rise;
    fields.duration = seconds;
    fields.loop = loop ? 1 : 0;
    data.AddEffectCollection(id, WriteEffectCollection({WriteParticleEffect(fields)}));
}

void AddHuedSparkleItem(WorldDataSet& data)
{
    using namespace demo_effects;
    ObjectDefinitionRecord record;
    record.nameId = data.Strings().Id("sparkling bottle");
    SetDemoSpriteArt(data.Strings(), record, kHuedSparkleArt);
    ParticleEffectFields sparkle;
    sparkle.nameId = data.Strings().Id(kSparkleScene);
    sparkle.offsetZ = kSparkleRise;
    sparkle.duration = kSparkleSeconds;
    sparkle.loop = 1;
    sparkle.useObjectHue = 1;
    record.effects = {WriteParticleEffect(sparkle)};
    data.AddObject(kHuedSparkleType, record);
}
} // namespace

void AddDemoEffects(WorldDataSet& data)
{
    using namespace demo_effects;
    data.SetEffectFile(kBurstScene, WriteEffectScene(BurstRecipe()));
    data.SetEffectFile(kLightningScene, WriteEffectScene(LightningRecipe()));
    data.SetEffectFile(kSparkleScene, WriteEffectScene(SparkleRecipe()));
    AddParticleCollection(data, kBurst, kBurstScene, kBurstSeconds, false, 0.0f);
    AddParticleCollection(data, kLightning, kLightningScene, kLightningSeconds, false, 0.0f);
    AddParticleCollection(data, kSparkle, kSparkleScene, kSparkleSeconds, true, kSparkleRise);
    AddParticleScripts(data);
    // No duration: a looping script emits until it is stopped.
    AddParticleCollection(data, kFire, kFireScript, 0.0f, true, 0.0f);
    // Loaded as the sprites' "Textures" art is, by the number of its name.
    constexpr uint8_t kTexturesResourceType = 8;
    data.SetNumberedFile(kTexturesResourceType, kCircleTextureNumber, kCircleTexture,
                         WriteTga32(MakeGlowArt(kCircleTextureSize)));
    AddHuedSparkleItem(data);
}
