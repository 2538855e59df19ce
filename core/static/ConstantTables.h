// Constant tables the program holds from before its entry point: tile-flag and item-property
// names, the language table, direction and angle constants, the world viewer's projection
// constants, the shader registration data, the system texture locations, the audio filter
// names and the UI's text-markup constants.
#pragma once

#include <cstdint>
#include <string_view>

struct TileFlagName
{
    std::string_view name;
    uint64_t value;
};
extern const TileFlagName kTileFlagNames[41];

struct ItemPropertyName
{
    std::string_view name;
    int index;
};
extern const ItemPropertyName kItemPropertyNames[12];

// A language chosen by masking a locale identifier and comparing it with a value.
struct LocaleLanguage
{
    int language;
    uint32_t mask;
    uint32_t value;
    std::string_view code;
};
extern const LocaleLanguage kLocaleLanguages[8];

// Unit steps of directions 0-7 (y grows to the south) and a last entry for no direction.
extern const float kDirectionVectors[9][2];
extern const float kHalfPi;
extern const float kTwoPi;

// The world viewer's projection table: f = 1.41421 in entries 0 and 4, f / 2 in 1, 3, 6, 10.
extern const float kProjectionFactor;
extern const float kProjectionTable[16];

// Direct3D version tokens of the shader registrations.
constexpr uint32_t kPixelShader20 = 0xFFFF0200;
constexpr uint32_t kPixelShaderNone = 0xFFFF0000;
constexpr uint32_t kVertexShader11 = 0xFFFE0101;
constexpr uint32_t kVertexShader20 = 0xFFFE0200;
constexpr uint32_t kVertexShaderNone = 0xFFFE0000;

struct GameShaderRegistration
{
    std::string_view name;
    std::string_view className;
    uint32_t pixelShaderVersion;
    uint32_t vertexShaderVersion;
};
extern const GameShaderRegistration kGameShaderRegistrations[18];

struct LibraryShaderRegistration
{
    std::string_view name;
    uint32_t pixelShaderVersion;
    uint32_t vertexShaderVersion;
};
extern const LibraryShaderRegistration kLibraryShaderRegistrations[12];

// Textures shown for a missing texture, one too large, and missing animations.
extern const std::string_view kSystemTextureFiles[4];

// The sound system's filter kinds, keyed by the string hash of these names; the keys are
// computed once during static construction.
extern const std::string_view kAudioFilterNames[10];
extern const uint32_t kAudioFilterKeys[10];

// Wide text-markup constants of the UI.
extern const std::u16string_view kLineBreakTags[4];
extern const std::u16string_view kLinkMarkup[7];

extern const std::u16string_view kMissingString;
extern const std::string_view kUnknownName;
extern const std::string_view kNoUserName;
extern const std::string_view kNoCharacterName;
extern const std::string_view kDefaultCharacterName;
