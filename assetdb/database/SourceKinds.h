// The source kinds of the asset database (figures, fixtures, lightmaps, items, skies, zones),
// their names, codes and the file extensions a source scan accepts for each; the derived-file
// kinds whose folders the database keeps; and the source key with its order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CorvAssets
{
constexpr int kSourceKindCount = 7;
constexpr uint8_t kKindNone = 0;
constexpr uint8_t kKindFigures = 1;
constexpr uint8_t kKindFixtures = 2;
constexpr uint8_t kKindLightmaps = 3;
constexpr uint8_t kKindItems = 4;
constexpr uint8_t kKindSkies = 5;
constexpr uint8_t kKindZones = 6;

// Derived-file kinds: index into the database's kind folders.
constexpr int kDerivedKindCount = 7;
constexpr int kDerivedDecals = 0;
constexpr int kDerivedFixtures = 1;
constexpr int kDerivedLightmaps = 2;
constexpr int kDerivedCharacterMeshes = 3;
constexpr int kDerivedTextures = 4;
constexpr int kDerivedPatches = 5;
constexpr int kDerivedRegions = 6;

// The marker files that name a kind's main source folder.
constexpr const char* kMainFigureSourceMarker = "000 - main figure source directory.txt";
constexpr const char* kMainSourceMarker = "000 - main source directory.txt";

// The singular name ("figure", ...); null for kind 0 and for kinds outside the table.
const char* KindSingularName(int kind);
// The first kind with a name equal to the text ignoring letter case; 0 when none or null.
int KindFromName(const char* text);
// The two-letter code ("--", "fg", "fi", "lm", "it", "sk", "zn"); "--" outside the table.
const char* KindCode(int kind);
// Whether a scan registers a file of this (lower-case) extension under the kind.
bool IsExtensionAccepted(int kind, const char* extension);

// A source key as the caller of a scan fills it: the name field receives each file name.
struct SourceKey
{
    uint16_t number = 0;
    uint16_t zone = 0;
    uint8_t kind = 0;
    char name[260] = {};
};

// A stored key is 5 head bytes (number, zone little-endian, kind), the NUL-terminated name and
// one uninterpreted byte: name length + 7 bytes.
constexpr size_t kSourceKeyHeadSize = 5;
constexpr size_t kSourceKeyExtraSize = 7;
uint16_t SourceKeyNumber(const uint8_t* key);
uint16_t SourceKeyZone(const uint8_t* key);
inline uint8_t SourceKeyKind(const uint8_t* key)
{
    return key[4];
}
inline const char* SourceKeyName(const uint8_t* key)
{
    return reinterpret_cast<const char*>(key + kSourceKeyHeadSize);
}
// Writes the stored form of a key into `out` (name length + 7 bytes).
void WriteSourceKey(uint8_t* out, uint16_t number, uint16_t zone, uint8_t kind, const char* name,
                    size_t nameLength);

// Number, zone, kind (unsigned), then the name byte by byte.
struct SourceKeyLess
{
    bool operator()(const uint8_t* a, const uint8_t* b) const;
};
} // namespace CorvAssets
