// Sky dome records: one per "dome" source of the sky kind, with the reader that turns a dome
// description (background colour rings, fog, cloud layers, sky objects) into the dome data and
// its variable parts. Every sky record (dome, light, post, schedule) opens with the same header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RecordTable;
class TiXmlElement;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{
// The sky record header: dependency entry, the record's whole size, then the word 1.
constexpr uint32_t kSkyHeaderSize = 24;
constexpr uint32_t kSkyHeaderSizeOffset = 16;
constexpr uint32_t kSkyHeaderVersionOffset = 20;

// Dome data, after the header.
constexpr uint32_t kSkyDomeDataSize = 52;
constexpr uint32_t kSkyDomeRecordSize = kSkyHeaderSize + kSkyDomeDataSize;
constexpr uint32_t kDomeIndex = 0;
constexpr uint32_t kDomeLightSource = 4;    // 16-bit
constexpr uint32_t kDomeDrawBackground = 6; // 16-bit
constexpr uint32_t kDomeRingPair = 8;       // count, then the offset from this pair
constexpr uint32_t kDomeFogColour = 16;
constexpr uint32_t kDomeFogRange = 28;
constexpr uint32_t kDomeFogDepth = 32;
constexpr uint32_t kDomeLayerCount = 36;
constexpr uint32_t kDomeLayerOffset = 40; // from the start of the dome data
constexpr uint32_t kDomeObjectCount = 44;
constexpr uint32_t kDomeObjectOffset = 48; // from the start of the dome data

// A colour ring: elevation (radians), near and far colour (hue, saturation, luminance, alpha).
constexpr uint32_t kColourRingSize = 36;
// A cloud layer: texture index, altitude, tiling width, velocity x and y, rotation, then its ring
// pair (count, offset from the pair).
constexpr uint32_t kCloudLayerSize = 32;
constexpr uint32_t kLayerRingPair = 24;
// A sky object: track, kind, after-clouds flag, reserved, record index, colour, size, offset x, y.
constexpr uint32_t kSkyObjectSize = 36;

// A new sky record of `size` bytes, zeroed: the header names the source, its size and the word 1.
uint8_t* NewSkyRecord(int32_t source, uint32_t size);
// The source name of a sky record, or the kind's text for an index past the table or a null entry.
const char* SkyRecordName(CorvAssets::Database& db, const RecordTable& table, int32_t index,
                          const char* invalid, const char* null);

// Degrees to radians as the sky readers turn them, in single precision.
constexpr float kSkyDegreesToRadians = 0.017453292f;

// The texture record of a cloud layer's or sprite's file (kind 5, zone 0, made when missing); -1
// for no file.
int32_t LookUpSkyTexture(CorvAssets::Database& db, const char* file);

// The record of the dome source (kind 5, zone 0, "dome"), made when missing; -1 without a source.
int32_t GetSkyDomeIndex(CorvAssets::Database& db, bool create, const char* name);
// The dome data after the record header; null past the table or for a null entry.
uint8_t* GetSkyDome(CorvAssets::Database& db, int32_t index);
const char* GetSkyDomeName(CorvAssets::Database& db, int32_t index);
uint32_t GetSkyDomeCount(CorvAssets::Database& db);
int32_t AppendSkyDome(CorvAssets::Database& db, uint8_t* record);
// Domes are never out of date here, and nothing makes them again.
bool SkyDomeNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool RebuildSkyDome(CorvAssets::Database& db, int32_t index);

// Sets the 52 bytes of dome data to their defaults, with the given index.
void ClearSkyDome(uint8_t* dome, int32_t index);
// Reads the "ring" children of `element` into `out` (sorted by elevation, one per elevation) and
// sets the pair to (count, offsetValue); the pair is (0, 0) when none was read.
void ReadColourRings(const TiXmlElement* element, uint8_t* pair, uint32_t offsetValue, std::string& out);
// Fills the dome data from the element and appends its variable parts to `out`; `appendAt` is
// where the next byte appended to `out` lies, counted from the start of the dome data. Texture
// and model files are looked up (created) in `db`.
void ReadSkyDome(CorvAssets::Database& db, uint8_t* dome, const TiXmlElement* element, uint32_t appendAt,
                 std::string& out);
} // namespace tessmor
