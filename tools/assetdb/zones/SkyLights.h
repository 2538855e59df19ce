// The other sky records: lights ("light" sources: ambient, directional and point colours for
// terrain, fixtures and objects), posts ("post" sources: only an index) and schedules ("day"
// sources: which dome, light and post hold from which time of day, and the sun's ecliptic),
// with the readers of the light and schedule descriptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlElement;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{
// Light data, after the sky record header: index, light source, then three light sets.
constexpr uint32_t kSkyLightDataSize = 284;
constexpr uint32_t kSkyLightRecordSize = 24 + kSkyLightDataSize;
constexpr uint32_t kLightIndex = 0;
constexpr uint32_t kLightSource = 4;
constexpr uint32_t kLightSets = 8;
constexpr uint32_t kLightSetSize = 92;
// Light set targets, in their order in the data.
constexpr int kLightTerrain = 0;
constexpr int kLightFixtures = 1;
constexpr int kLightObjects = 2;
// Fields of a light set (colours are hue, saturation, luminance).
constexpr uint32_t kSetAmbientBase = 0;
constexpr uint32_t kSetAmbientSky = 12;
constexpr uint32_t kSetAmbientRim = 24;
constexpr uint32_t kSetRimAngle = 36;
constexpr uint32_t kSetDirectionalDiffuse = 40;
constexpr uint32_t kSetDirectionalSpecular = 52;
constexpr uint32_t kSetPointName = 64; // index of the pooled string
constexpr uint32_t kSetPointDiffuse = 68;
constexpr uint32_t kSetPointSpecular = 80;

constexpr uint32_t kSkyPostRecordSize = 28;

// Schedule data, after the header: index, inclination, elevation, day bias, entry count, offset.
constexpr uint32_t kSkyScheduleDataSize = 24;
constexpr uint32_t kSkyScheduleRecordSize = 24 + kSkyScheduleDataSize;
constexpr uint32_t kScheduleIndex = 0;
constexpr uint32_t kScheduleInclination = 4;
constexpr uint32_t kScheduleElevation = 8;
constexpr uint32_t kScheduleDayBias = 12;
constexpr uint32_t kScheduleEntryCount = 16;
constexpr uint32_t kScheduleEntryOffset = 20;
// A schedule entry: kind, record index, time (fraction of the day).
constexpr uint32_t kScheduleEntrySize = 12;
constexpr int32_t kScheduleNone = 0;
constexpr int32_t kScheduleDome = 1;
constexpr int32_t kScheduleLight = 2;
constexpr int32_t kSchedulePost = 3;

// Records of the sources (kind 5, zone 0; "light", "post", "day"), made when missing; -1 without
// a source. A schedule's source is never made.
int32_t GetSkyLightIndex(CorvAssets::Database& db, bool create, const char* name);
int32_t GetSkyPostIndex(CorvAssets::Database& db, bool create, const char* name);
int32_t GetSkyScheduleIndex(CorvAssets::Database& db, const char* name);
// The data after the record header; null past the table or for a null entry.
uint8_t* GetSkyLight(CorvAssets::Database& db, int32_t index);
uint8_t* GetSkyPost(CorvAssets::Database& db, int32_t index);
uint8_t* GetSkySchedule(CorvAssets::Database& db, int32_t index);
const char* GetSkyLightName(CorvAssets::Database& db, int32_t index);
const char* GetSkyPostName(CorvAssets::Database& db, int32_t index);
const char* GetSkyScheduleName(CorvAssets::Database& db, int32_t index);
uint32_t GetSkyLightCount(CorvAssets::Database& db);
uint32_t GetSkyPostCount(CorvAssets::Database& db);
uint32_t GetSkyScheduleCount(CorvAssets::Database& db);
int32_t AppendSkyLight(CorvAssets::Database& db, uint8_t* record);
int32_t AppendSkyPost(CorvAssets::Database& db, uint8_t* record);
int32_t AppendSkySchedule(CorvAssets::Database& db, uint8_t* record);
// Never out of date here, and nothing makes them again.
bool SkyLightNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool SkyPostNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool SkyScheduleNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool RebuildSkyLight(CorvAssets::Database& db, int32_t index);
bool RebuildSkyPost(CorvAssets::Database& db, int32_t index);
bool RebuildSkySchedule(CorvAssets::Database& db, int32_t index);

// Sets the light data to its defaults with the given index; the point names are the pooled
// "default" of `db`.
void ClearSkyLight(CorvAssets::Database& db, uint8_t* light, int32_t index);
void ClearSkySchedule(uint8_t* schedule, int32_t index);
// Fills the light data from the element.
void ReadSkyLight(CorvAssets::Database& db, uint8_t* light, const TiXmlElement* element);
// Fills the schedule data from the element and appends its entries to `out`, sorted by time;
// the entries' dome, light and post sources are looked up (created) in `db`.
void ReadSkySchedule(CorvAssets::Database& db, uint8_t* schedule, const TiXmlElement* element,
                     uint32_t entryOffset, std::string& out);
// The fraction of the day of an HHMM time (1830 is half past six in the evening).
float ScheduleTimeOfDay(double hhmm);
} // namespace tessmor
