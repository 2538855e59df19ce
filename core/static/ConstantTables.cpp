// The contents of the program's constant tables.
#include "core/static/ConstantTables.h"

#include "core/text/HashString.h"

#include <bit>
#include <string>

const TileFlagName kTileFlagNames[41] = {
    {"background", 0x1},
    {"weapon", 0x2},
    {"transparent", 0x4},
    {"translucent", 0x8},
    {"wall", 0x10},
    {"damaging", 0x20},
    {"impassable", 0x40},
    {"wet", 0x80},
    {"ignored", 0x100},
    {"surface", 0x200},
    {"bridge", 0x400},
    {"generic", 0x800},
    {"window", 0x1000},
    {"noshoot", 0x2000},
    {"article_a", 0x4000},
    {"article_an", 0x8000},
    {"article_the", 0xC000},
    {"article", 0xC000},
    {"mongen", 0x10000},
    {"foliage", 0x20000},
    {"partialhue", 0x40000},
    {"nohouse", 0x100000000},
    {"usenewart", 0x80000},
    {"map", 0x100000},
    {"container", 0x200000},
    {"wearable", 0x400000},
    {"lightsource", 0x800000},
    {"animation", 0x1000000},
    {"hover_over", 0x2000000},
    {"nodraw", 0x200000000},
    {"art_used", 0x4000000},
    {"armor", 0x8000000},
    {"roof", 0x10000000},
    {"door", 0x20000000},
    {"stair_back", 0x40000000},
    {"stair_right", 0x80000000},
    {"alphablend", 0x800000000},
    {"noshadow", 0x1000000000},
    {"pixelbleed", 0x2000000000},
    {"playAnimOnce", 0x8000000000},
    {"multiMovable", 0x10000000000},
};

const ItemPropertyName kItemPropertyNames[12] = {
    {"weight", 0}, {"quality", 1}, {"quantity", 2},   {"height", 3}, {"value", 4},   {"acwc", 5},
    {"slot", 6},   {"hue", 7},     {"appearance", 8}, {"race", 9},   {"gender", 10}, {"paperdoll", 11},
};

const LocaleLanguage kLocaleLanguages[8] = {
    {1, 0xFF, 0x09, "ENU"}, {2, 0xFF, 0x11, "JPN"}, {5, 0xFF, 0x07, "DEU"},    {3, 0xFF, 0x12, "KOR"},
    {4, 0xFF, 0x0C, "FRA"}, {6, 0xFF, 0x0A, "ESP"}, {7, 0xFFFF, 0x804, "CHS"}, {8, 0xFF, 0x04, "CHT"},
};

const float kDirectionVectors[9][2] = {{0, -1}, {1, -1}, {1, 0},   {1, 1}, {0, 1},
                                       {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};
const float kHalfPi = std::bit_cast<float>(0x3FC90FDBu);
const float kTwoPi = std::bit_cast<float>(0x40C90FDBu);

const float kProjectionFactor = 1.41421f;
const float kProjectionTable[16] = {
    kProjectionFactor,
    kProjectionFactor * 0.5f,
    0,
    kProjectionFactor * 0.5f,
    kProjectionFactor,
    0,
    kProjectionFactor * 0.5f,
    0,
    0,
    0,
    kProjectionFactor * 0.5f,
    0,
    0,
    0,
    0,
    0,
};

const GameShaderRegistration kGameShaderRegistrations[18] = {
    {"QMTerrainShader", "QMTerrainShader", kPixelShaderNone, kVertexShaderNone},
    {"QMWaterShader", "QMWaterShader", kPixelShaderNone, kVertexShaderNone},
    {"QMSpriteShader", "QMSpriteShaderHLSL", kPixelShader20, kVertexShader11},
    {"QMSpriteShader", "QMSpriteShaderFFP", kPixelShaderNone, kVertexShaderNone},
    {"QMSpriteShaderMob", "QMSpriteShaderMob", kPixelShaderNone, kVertexShaderNone},
    {"QMSpriteShaderShadow", "QMSpriteShaderShadow", kPixelShaderNone, kVertexShaderNone},
    {"QMSpriteUIShader", "QMSpriteUIShaderHLSL", kPixelShader20, kVertexShader11},
    {"QMSpriteUIShader", "QMSpriteUIShaderFFP", kPixelShaderNone, kVertexShaderNone},
    {"QMLightingShader", "QMLightingShader", kPixelShaderNone, kVertexShaderNone},
    {"QMStaticTerrainShader", "QMStaticTerrainShader", kPixelShaderNone, kVertexShaderNone},
    {"QMShadowShader", "QMShadowShader", kPixelShaderNone, kVertexShaderNone},
    {"QMSpriteShaderDepthOnly", "QMSpriteShaderDepthOnly", kPixelShaderNone, kVertexShaderNone},
    {"QMNightMapShader", "QMNightMapShader", kPixelShaderNone, kVertexShaderNone},
    {"QMDeathShader", "QMDeathShaderHLSL", kPixelShader20, kVertexShader11},
    {"QMDeathShader", "QMDeathShaderFFP", kPixelShaderNone, kVertexShaderNone},
    {"QMFadeShader", "QMFadeShader", kPixelShaderNone, kVertexShaderNone},
    {"QMEffectsShader", "QMEffectsShaderHLSL", kPixelShader20, kVertexShader11},
    {"QMEffectsShader", "QMEffectsShaderFFP", kPixelShaderNone, kVertexShaderNone},
};

const LibraryShaderRegistration kLibraryShaderRegistrations[12] = {
    {"CorvelGeneric", kPixelShader20, kVertexShader20},
    {"IHM_Character", kPixelShader20, kVertexShader20},
    {"IHM_Fixture", kPixelShader20, kVertexShader20},
    {"IHM_Fixture_Blend", kPixelShader20, kVertexShader20},
    {"CorvelColorShader", kPixelShader20, kVertexShader20},
    {"VCAlphaTextureBlender", kPixelShader20, kVertexShader20},
    {"CorvelDepthOnlyShader", kPixelShader20, kVertexShader20},
    {"CorvelShadowMapShader", kPixelShader20, kVertexShader20},
    {"SimpleFFP", kPixelShaderNone, kVertexShaderNone},
    {"CorvelNewWaterShader", kPixelShader20, kVertexShader20},
    {"UiShader", kPixelShader20, kVertexShader20},
    {"CorvelUIDecalShader", kPixelShader20, kVertexShader20},
};

const std::string_view kSystemTextureFiles[4] = {
    "Data\\SystemTextures\\missing.tga",
    "Data\\SystemTextures\\toolarge.tga",
    "Data\\SystemTextures\\anim_missing2.tga",
    "Data\\SystemTextures\\anim_missing1.tga",
};

const std::string_view kAudioFilterNames[10] = {
    "Delay Filter", "Low-Pass Filter",   "Occlusion Filter",  "High-Pass Filter", "Reverb Filter",
    "Room Reverb",  "Parametric Filter", "Compressor Filter", "Capture Filter",   "EAX Reverb Filter",
};

namespace
{
uint32_t FilterKey(int index)
{
    return HashString(std::string(kAudioFilterNames[index]).c_str());
}
} // namespace

const uint32_t kAudioFilterKeys[10] = {FilterKey(0), FilterKey(1), FilterKey(2), FilterKey(3), FilterKey(4),
                                       FilterKey(5), FilterKey(6), FilterKey(7), FilterKey(8), FilterKey(9)};

const std::u16string_view kLineBreakTags[4] = {u"<BR>", u"<br>", u"<P>", u"<p>"};
const std::u16string_view kLinkMarkup[7] = {u"((LINK",   u"))",           u"data=\"", u"text=\"",
                                            u"color=\"", u"highlight=\"", u"\""};

const std::u16string_view kMissingString = u"MISSING STRING";
const std::string_view kUnknownName = "Unknown";
const std::string_view kNoUserName = "noUser";
const std::string_view kNoCharacterName = "noCharacter";
const std::string_view kDefaultCharacterName = "Ada";
