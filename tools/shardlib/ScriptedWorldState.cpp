// The containers, effects, animations, death, light and weather of the scripted world.
#include "tools/shardlib/ScriptedWorldState.h"

#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"

using namespace scripted_world;

namespace
{
ContainerItemRecord Item(uint32_t serial, uint16_t graphic, uint32_t container, uint16_t amount, uint16_t x,
                         uint16_t y, uint8_t grid)
{
    ContainerItemRecord r;
    r.serial = serial;
    r.graphic = graphic;
    r.amount = amount;
    r.x = x;
    r.y = y;
    r.gridIndex = grid;
    r.container = container;
    return r;
}
} // namespace

MessageBytes ScriptedContainerContents(uint32_t serial)
{
    switch (serial)
    {
    case kChest:
        return BuildContainerContentsMessage(
            {Item(kChestGem, kGemGraphic, kChest, 1, 40, 50, 0),
             Item(kChestCoins, kCoinsGraphic, kChest, kChestCoinsAmount, 70, 80, 1)});
    case kBackpack:
        return BuildContainerContentsMessage(
            {Item(kBackpackContent, kBackpackContentNewGraphic, kBackpack, 1, 50, 60, 0),
             Item(kPouch, kPouchGraphic, kBackpack, 1, 90, 60, 1)});
    case kPouch:
        return BuildContainerContentsMessage({Item(kPouchGem, kGemGraphic, kPouch, 3, 20, 20, 0)});
    default:
        return {};
    }
}

std::vector<QMEffectRequest> ScriptedEffects(const ShardConfig& config)
{
    QMEffectRequest moving;
    moving.type = 0;
    moving.sourceId = config.playerSerial;
    moving.targetId = kDyingMobile;
    moving.graphic = kEffectGraphic;
    moving.sourceX = config.playerX;
    moving.sourceY = config.playerY;
    moving.sourceZ = static_cast<int8_t>(config.playerZ);
    moving.targetX = static_cast<uint16_t>(config.playerX - 1);
    moving.targetY = static_cast<uint16_t>(config.playerY + 1);
    moving.targetZ = static_cast<int8_t>(config.playerZ);
    moving.speed = 7;
    moving.flags = 1;
    QMEffectRequest hued = moving;
    hued.type = 3;
    hued.duration = 15;
    hued.hue = kEffectHue;
    hued.renderMode = kEffectRenderMode;
    QMEffectRequest particle = hued;
    particle.type = 2;
    particle.effectNumber = kParticleEffect;
    particle.explosionEffect = 0x2B;
    particle.explosionSound = 0x1E3;
    // No duration: the demo data's fire burns until the world is cleared, a cell beside the player.
    particle.duration = 0;
    particle.sourceX = static_cast<uint16_t>(config.playerX + 1);
    particle.sourceY = static_cast<uint16_t>(config.playerY + 1);
    QMEffectRequest sparkle;
    sparkle.type = 3;
    sparkle.sourceId = kAnimatedItem;
    sparkle.targetId = kAnimatedItem;
    sparkle.sourceX = static_cast<uint16_t>(config.playerX - 2);
    sparkle.sourceY = static_cast<uint16_t>(config.playerY - 2);
    sparkle.sourceZ = static_cast<int8_t>(config.playerZ);
    sparkle.targetX = sparkle.sourceX;
    sparkle.targetY = sparkle.sourceY;
    sparkle.targetZ = sparkle.sourceZ;
    sparkle.effectNumber = kSparkleEffect;
    QMEffectRequest lightning;
    lightning.type = 1;
    lightning.sourceId = config.playerSerial;
    lightning.sourceX = static_cast<uint16_t>(config.playerX + 1);
    lightning.sourceY = config.playerY;
    lightning.sourceZ = static_cast<int8_t>(config.playerZ);
    QMEffectRequest earthquake;
    earthquake.type = 2;
    earthquake.sourceId = config.playerSerial;
    earthquake.sourceX = config.playerX;
    earthquake.sourceY = config.playerY;
    earthquake.sourceZ = static_cast<int8_t>(config.playerZ);
    earthquake.effectNumber = kEarthquakeEffect;
    std::vector<QMEffectRequest> effects = {moving, hued, particle, sparkle, lightning, earthquake};
    if (config.slowBoltCells != 0)
    {
        QMEffectRequest slow = moving;
        slow.targetId = 0;
        slow.targetX = static_cast<uint16_t>(config.playerX + config.slowBoltCells);
        slow.targetY = config.playerY;
        slow.speed = 1;
        slow.explosionSound = kBoltBlastSound;
        effects.push_back(slow);
    }
    return effects;
}

void AppendWorldStateSteps(const ShardConfig& config, std::vector<ScriptedWorldStep>& steps)
{
    const uint16_t x = config.playerX;
    const uint16_t y = config.playerY;
    const int8_t z = static_cast<int8_t>(config.playerZ);

    // The chest lies two cells away: close enough to stay open when the player turns around.
    steps.push_back({"containers",
                     {BuildItemMessage(WorldItem{kChest, kChestGraphic, 1, static_cast<uint16_t>(x + 2),
                                                 static_cast<uint16_t>(y - 1), z, 0}),
                      ScriptedContainerContents(kChest), ScriptedContainerContents(kBackpack),
                      ScriptedContainerContents(kPouch)}});

    WorldMobile dying{kDyingMobile,
                      kMobileBody,
                      static_cast<uint16_t>(x - 1),
                      static_cast<uint16_t>(y + 1),
                      z,
                      4,
                      0,
                      0,
                      3,
                      {}};
    steps.push_back({"mobile", {BuildMobileMessage(dying)}});
    steps.push_back({"animations",
                     {BuildAnimationMessage(kDyingMobile, kSpellAction),
                      BuildNewAnimationMessage(kDyingMobile, kNewAnimationType, kNewAnimationAction,
                                               kNewAnimationVariant)}});

    const std::vector<QMEffectRequest> effects = ScriptedEffects(config);
    steps.push_back({"effects",
                     {BuildGraphicalEffectMessage(effects[0]), BuildHuedEffectMessage(effects[1]),
                      BuildParticleEffectMessage(effects[2]), BuildParticleEffectMessage(effects[3]),
                      BuildGraphicalEffectMessage(effects[4]), BuildParticleEffectMessage(effects[5])}});
    if (effects.size() > 6)
        steps.back().messages.push_back(BuildParticleEffectMessage(effects[6]));

    MessageBytes corpse = FrameMessage(0x1A,
                                       BigEndianWriter()
                                           .U32(kDeathCorpse | 0x80000000u)
                                           .U16(0x2006)
                                           .U16(kMobileBody)
                                           .U16(static_cast<uint16_t>(x - 1))
                                           .U16(static_cast<uint16_t>(y + 1))
                                           .U8(static_cast<uint8_t>(z))
                                           .bytes,
                                       true);
    steps.push_back({"death",
                     {BuildDeathMessage(kDyingMobile, kDeathCorpse, kDeathVariant), corpse,
                      BuildDeleteMessage(kDyingMobile)}});

    steps.push_back({"light",
                     {BuildGlobalLightMessage(kLightLevel),
                      BuildPersonalLightMessage(config.playerSerial, kNightSightLevel)}});
    // The weather keeps falling; with none the step ends it.
    steps.push_back({"weather",
                     {BuildWeatherMessage(static_cast<int8_t>(config.weather), config.weather >= 0 ? 40 : 0,
                                          config.weather >= 0 ? 15 : 0)}});
}
