// Sky lights, posts and schedules, and the readers of light and schedule descriptions.
#include "tools/assetdb/zones/SkyLights.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/RecordTable.h"
#include "assetdb/database/SourceKinds.h"
#include "assetdb/util/ColorRecords.h"
#include "core/text/StringCompare.h"
#include "tools/assetdb/character/XmlReading.h"
#include "tools/assetdb/zones/SkyDomes.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace tessmor
{
namespace
{
constexpr float kNoColour[3] = {0.0f, 0.0f, 0.0f};
constexpr float kWhite[3] = {0.0f, 0.0f, 1.0f};

void PutColour3(uint8_t* at, const float* colour)
{
    for (int i = 0; i < 3; ++i)
        PutFloat(at + 4 * i, colour[i]);
}

int32_t GetOrCreateSkyRecord(CorvAssets::Database& db, bool create, const char* name, const char* extension,
                             RecordTable CorvAssets::Database::*table, uint32_t size,
                             void (*clear)(CorvAssets::Database&, uint8_t*, int32_t))
{
    const int source = db.GetSourceIndex(name, create, CorvAssets::kKindSkies, 0, extension);
    if (source < 0)
        return -1;
    CorvAssets::SourceEntry& entry = db.sources[static_cast<size_t>(source)];
    if (entry.record >= 0)
        return entry.record;
    uint8_t* record = NewSkyRecord(source, size);
    const auto index = static_cast<int32_t>((db.*table).Count());
    clear(db, record + kSkyHeaderSize, index);
    entry.record = index;
    db.AppendRecord(db.*table, record);
    return index;
}

void ClearPost(CorvAssets::Database& /*db*/, uint8_t* post, int32_t index)
{
    PutInt32(post, index);
}

void ClearSchedule(CorvAssets::Database& /*db*/, uint8_t* schedule, int32_t index)
{
    ClearSkySchedule(schedule, index);
}

uint8_t* SkyData(const RecordTable& table, int32_t index)
{
    uint8_t* record = table.Get(index);
    return record != nullptr ? record + kSkyHeaderSize : nullptr;
}

void ClearLightSet(uint8_t* set, int32_t pointName)
{
    std::memset(set, 0, kLightSetSize);
    PutColour3(set + kSetAmbientBase, kWhite);
    PutInt32(set + kSetPointName, pointName);
    PutColour3(set + kSetPointDiffuse, kWhite);
    PutColour3(set + kSetPointSpecular, kWhite);
}

// Diffuse from the "diffuse" child; specular from the "specular" child, or the diffuse colour
// again when that child gives no whole colour.
void ReadDiffuseAndSpecular(const TiXmlElement* element, uint8_t* diffuseAt, uint8_t* specularAt)
{
    float diffuse[3];
    float specular[3];
    ReadHslColor(element->FirstChildElement("diffuse"), diffuse);
    if (!ReadHslColor(element->FirstChildElement("specular"), specular))
        std::copy(diffuse, diffuse + 3, specular);
    PutColour3(diffuseAt, diffuse);
    PutColour3(specularAt, specular);
}

void ReadLightSet(const TiXmlElement* target, uint8_t* set, int32_t pointName)
{
    if (target == nullptr)
        return;
    if (const TiXmlElement* ambient = target->FirstChildElement("ambient"))
    {
        float colour[3];
        ReadHslColor(ambient->FirstChildElement("base"), colour);
        PutColour3(set + kSetAmbientBase, colour);
        ReadHslColor(ambient->FirstChildElement("sky"), colour);
        PutColour3(set + kSetAmbientSky, colour);
        if (const TiXmlElement* rim = ambient->FirstChildElement("rim"))
        {
            const char* degrees = rim->Attribute("degrees");
            const float angle = ReadXmlFloat(degrees);
            if (degrees != nullptr && angle > 0.0f)
            {
                ReadHslColor(rim, colour);
                PutColour3(set + kSetAmbientRim, colour);
                PutFloat(set + kSetRimAngle, angle * kSkyDegreesToRadians);
            }
        }
    }
    PutColour3(set + kSetDirectionalDiffuse, kNoColour);
    PutColour3(set + kSetDirectionalSpecular, kNoColour);
    if (const TiXmlElement* directional = target->FirstChildElement("directional"))
        ReadDiffuseAndSpecular(directional, set + kSetDirectionalDiffuse, set + kSetDirectionalSpecular);
    PutInt32(set + kSetPointName, pointName);
    PutColour3(set + kSetPointDiffuse, kWhite);
    PutColour3(set + kSetPointSpecular, kWhite);
    if (const TiXmlElement* point = target->FirstChildElement("point"))
        ReadDiffuseAndSpecular(point, set + kSetPointDiffuse, set + kSetPointSpecular);
}

struct ScheduleEntry
{
    int32_t kind = kScheduleNone;
    int32_t index = -1;
    float time = 0.0f;
};
} // namespace

int32_t GetSkyLightIndex(CorvAssets::Database& db, bool create, const char* name)
{
    return GetOrCreateSkyRecord(db, create, name, "light", &CorvAssets::Database::skyLights,
                                kSkyLightRecordSize, &ClearSkyLight);
}

int32_t GetSkyPostIndex(CorvAssets::Database& db, bool create, const char* name)
{
    return GetOrCreateSkyRecord(db, create, name, "post", &CorvAssets::Database::skyPosts, kSkyPostRecordSize,
                                &ClearPost);
}

int32_t GetSkyScheduleIndex(CorvAssets::Database& db, const char* name)
{
    return GetOrCreateSkyRecord(db, false, name, "day", &CorvAssets::Database::skySchedules,
                                kSkyScheduleRecordSize, &ClearSchedule);
}

uint8_t* GetSkyLight(CorvAssets::Database& db, int32_t index)
{
    return SkyData(db.skyLights, index);
}

uint8_t* GetSkyPost(CorvAssets::Database& db, int32_t index)
{
    return SkyData(db.skyPosts, index);
}

uint8_t* GetSkySchedule(CorvAssets::Database& db, int32_t index)
{
    return SkyData(db.skySchedules, index);
}

const char* GetSkyLightName(CorvAssets::Database& db, int32_t index)
{
    return SkyRecordName(db, db.skyLights, index, "(INVALID SKY LIGHT INDEX)", "(NULL SKY LIGHT REFERENCE)");
}

const char* GetSkyPostName(CorvAssets::Database& db, int32_t index)
{
    return SkyRecordName(db, db.skyPosts, index, "(INVALID SKY POST INDEX)", "(NULL SKY POST REFERENCE)");
}

const char* GetSkyScheduleName(CorvAssets::Database& db, int32_t index)
{
    return SkyRecordName(db, db.skySchedules, index, "(INVALID SKY SCHEDULE INDEX)",
                         "(NULL SKY SCHEDULE REFERENCE)");
}

uint32_t GetSkyLightCount(CorvAssets::Database& db)
{
    return db.skyLights.Count();
}

uint32_t GetSkyPostCount(CorvAssets::Database& db)
{
    return db.skyPosts.Count();
}

uint32_t GetSkyScheduleCount(CorvAssets::Database& db)
{
    return db.skySchedules.Count();
}

int32_t AppendSkyLight(CorvAssets::Database& db, uint8_t* record)
{
    return db.AppendRecord(db.skyLights, record);
}

int32_t AppendSkyPost(CorvAssets::Database& db, uint8_t* record)
{
    return db.AppendRecord(db.skyPosts, record);
}

int32_t AppendSkySchedule(CorvAssets::Database& db, uint8_t* record)
{
    return db.AppendRecord(db.skySchedules, record);
}

bool SkyLightNeedsUpdating(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool SkyPostNeedsUpdating(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool SkyScheduleNeedsUpdating(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildSkyLight(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildSkyPost(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildSkySchedule(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

void ClearSkyLight(CorvAssets::Database& db, uint8_t* light, int32_t index)
{
    const int32_t pointName = db.InternString("default");
    PutInt32(light + kLightIndex, index);
    PutInt32(light + kLightSource, kLightSourceSun);
    for (int target = kLightTerrain; target <= kLightObjects; ++target)
        ClearLightSet(light + kLightSets + target * kLightSetSize, pointName);
}

void ClearSkySchedule(uint8_t* schedule, int32_t index)
{
    std::memset(schedule, 0, kSkyScheduleDataSize);
    PutInt32(schedule + kScheduleIndex, index);
    PutFloat(schedule + kScheduleDayBias, 0.25f);
}

void ReadSkyLight(CorvAssets::Database& db, uint8_t* light, const TiXmlElement* element)
{
    ClearSkyLight(db, light, -1);
    if (element == nullptr)
        return;
    PutInt32(light + kLightSource, ParseLightSource(element->Attribute("lightsource")));

    static constexpr const char* kTargetWords[3] = {"terrain", "fixtures", "objects"};
    std::array<const TiXmlElement*, 3> targets = {};
    const TiXmlElement* last = nullptr;
    for (const TiXmlElement* child = element->FirstChildElement("light"); child != nullptr;
         child = child->NextSiblingElement("light"))
    {
        last = child;
        const char* target = child->Attribute("target");
        if (target == nullptr)
            continue;
        for (int t = 0; t < 3; ++t)
        {
            if (StrIEquals(target, kTargetWords[t]))
                targets[static_cast<size_t>(t)] = child;
        }
    }
    auto& terrain = targets[kLightTerrain];
    auto& fixtures = targets[kLightFixtures];
    auto& objects = targets[kLightObjects];
    if (fixtures == nullptr)
        fixtures = terrain;
    if (objects == nullptr)
        objects = fixtures;
    if (objects == nullptr)
        objects = last;
    if (fixtures == nullptr)
        fixtures = objects;
    if (terrain == nullptr)
        terrain = fixtures;

    const int32_t pointName = GetInt32(light + kLightSets + kSetPointName);
    for (int t = kLightTerrain; t <= kLightObjects; ++t)
        ReadLightSet(targets[static_cast<size_t>(t)], light + kLightSets + t * kLightSetSize, pointName);
}

float ScheduleTimeOfDay(double hhmm)
{
    const auto t = static_cast<float>(hhmm);
    // Not a time at all: the start of the day.
    if (!std::isfinite(t))
        return 0.0f;
    float minutes = std::fmod(t, 100.0f);
    if (minutes < 0.0f)
        minutes += 60.0f;
    const float hours = std::floor(t * 0.01f);
    const float day = (hours + minutes * 0.016666668f) * 0.041666668f;
    const float time = day - std::floor(day);
    // A day a hair below zero rounds up to the next midnight, which is this one.
    return time < 1.0f ? time : 0.0f;
}

void ReadSkySchedule(CorvAssets::Database& db, uint8_t* schedule, const TiXmlElement* element,
                     uint32_t entryOffset, std::string& out)
{
    ClearSkySchedule(schedule, -1);
    if (element == nullptr)
        return;
    if (const TiXmlElement* ecliptic = element->FirstChildElement("ecliptic"))
    {
        double value = 0.0;
        if (ecliptic->QueryDoubleAttribute("inclination", &value) == TIXML_SUCCESS)
            PutFloat(schedule + kScheduleInclination, static_cast<float>(value * 0.017453292519943278));
        if (ecliptic->QueryDoubleAttribute("elevation", &value) == TIXML_SUCCESS)
            PutFloat(schedule + kScheduleElevation, static_cast<float>(value * 0.017453292519943278));
        if (ecliptic->QueryDoubleAttribute("daybias", &value) == TIXML_SUCCESS)
            PutFloat(schedule + kScheduleDayBias, static_cast<float>(value));
    }

    std::vector<ScheduleEntry> entries;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        ScheduleEntry entry;
        const char* name = child->Value();
        const char* file = child->Attribute("file");
        if (file != nullptr)
        {
            if (StrIEquals(name, "sky") || StrIEquals(name, "dome"))
            {
                entry.kind = kScheduleDome;
                entry.index = GetSkyDomeIndex(db, true, file);
            }
            else if (StrIEquals(name, "light"))
            {
                entry.kind = kScheduleLight;
                entry.index = GetSkyLightIndex(db, true, file);
            }
            else if (StrIEquals(name, "post"))
            {
                entry.kind = kSchedulePost;
                entry.index = GetSkyPostIndex(db, true, file);
            }
        }
        double time = 0.0;
        if (child->QueryDoubleAttribute("time", &time) == TIXML_SUCCESS)
            entry.time = ScheduleTimeOfDay(time);
        if (entry.kind != kScheduleNone)
            entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.time < b.time; });
    PutInt32(schedule + kScheduleEntryCount, static_cast<int32_t>(entries.size()));
    PutInt32(schedule + kScheduleEntryOffset, static_cast<int32_t>(entryOffset));
    for (const ScheduleEntry& entry : entries)
    {
        uint8_t bytes[kScheduleEntrySize];
        PutInt32(bytes, entry.kind);
        PutInt32(bytes + 4, entry.index);
        PutFloat(bytes + 8, entry.time);
        out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
}
} // namespace tessmor
