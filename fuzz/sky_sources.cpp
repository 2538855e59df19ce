// Fuzzes the sky description readers (dome, light, schedule) with the same bytes, then follows
// every offset the dome data gives into what the reader appended and checks the lists it
// promises: rings sorted by elevation, schedule entries of known kinds sorted by time of day.
#include "assetdb/database/Database.h"
#include "tools/assetdb/character/XmlReading.h"
#include "tools/assetdb/zones/SkyDomes.h"
#include "tools/assetdb/zones/SkyLights.h"

#include <tinyxml.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool ElevationsInOrder(float a, float b)
{
    // NaN elevations come last.
    return std::isnan(b) || (!std::isnan(a) && a < b);
}

// A ring list of `count` rings at `at` inside `bytes`, strictly increasing in elevation.
void CheckRings(const std::vector<uint8_t>& bytes, uint64_t at, int32_t count)
{
    Require(count >= 0);
    Require(at + static_cast<uint64_t>(count) * tessmor::kColourRingSize <= bytes.size());
    for (int32_t i = 1; i < count; ++i)
    {
        const float before = tessmor::GetFloat(bytes.data() + at + (i - 1) * tessmor::kColourRingSize);
        const float after = tessmor::GetFloat(bytes.data() + at + i * tessmor::kColourRingSize);
        Require(ElevationsInOrder(before, after));
    }
}

void CheckDome(const std::vector<uint8_t>& dome)
{
    const uint8_t* d = dome.data();
    const int32_t rings = tessmor::GetInt32(d + tessmor::kDomeRingPair);
    if (rings > 0)
        CheckRings(dome, tessmor::kDomeRingPair + static_cast<uint32_t>(tessmor::GetInt32(d + 12)), rings);
    const int32_t layers = tessmor::GetInt32(d + tessmor::kDomeLayerCount);
    const auto layerAt = static_cast<uint32_t>(tessmor::GetInt32(d + tessmor::kDomeLayerOffset));
    Require(layers >= 0);
    Require(layerAt + static_cast<uint64_t>(layers) * tessmor::kCloudLayerSize <= dome.size());
    for (int32_t i = 0; i < layers; ++i)
    {
        const uint32_t pair =
            layerAt + static_cast<uint32_t>(i) * tessmor::kCloudLayerSize + tessmor::kLayerRingPair;
        const int32_t count = tessmor::GetInt32(d + pair);
        if (count > 0)
            CheckRings(dome, pair + static_cast<uint32_t>(tessmor::GetInt32(d + pair + 4)), count);
    }
    const int32_t objects = tessmor::GetInt32(d + tessmor::kDomeObjectCount);
    const auto objectAt = static_cast<uint32_t>(tessmor::GetInt32(d + tessmor::kDomeObjectOffset));
    Require(objects >= 0);
    Require(objectAt + static_cast<uint64_t>(objects) * tessmor::kSkyObjectSize == dome.size());
}

void CheckSchedule(const uint8_t* schedule, const std::string& entries)
{
    const int32_t count = tessmor::GetInt32(schedule + tessmor::kScheduleEntryCount);
    Require(static_cast<uint64_t>(count) * tessmor::kScheduleEntrySize == entries.size());
    float last = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const auto* entry =
            reinterpret_cast<const uint8_t*>(entries.data()) + i * tessmor::kScheduleEntrySize;
        const int32_t kind = tessmor::GetInt32(entry);
        const float time = tessmor::GetFloat(entry + 8);
        Require(kind >= tessmor::kScheduleDome && kind <= tessmor::kSchedulePost);
        Require(time >= 0.0f && time < 1.0f && time >= last);
        last = time;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // A copy of exactly the given bytes, so that any read past them is caught.
    const std::vector<char> text(data, data + size);
    const std::unique_ptr<TiXmlDocument> document = tessmor::ParseXmlBuffer(text.data(), text.size());
    const TiXmlElement* root = document != nullptr ? document->RootElement() : nullptr;
    CorvAssets::Database db;

    std::vector<uint8_t> dome(tessmor::kSkyDomeDataSize);
    std::string parts;
    tessmor::ReadSkyDome(db, dome.data(), root, tessmor::kSkyDomeDataSize, parts);
    dome.insert(dome.end(), parts.begin(), parts.end());
    // Without an element the dome keeps its defaults, offsets of 0 included.
    if (root != nullptr)
        CheckDome(dome);

    uint8_t light[tessmor::kSkyLightDataSize];
    tessmor::ReadSkyLight(db, light, root);

    uint8_t schedule[tessmor::kSkyScheduleDataSize];
    std::string entries;
    tessmor::ReadSkySchedule(db, schedule, root, tessmor::kSkyScheduleDataSize, entries);
    CheckSchedule(schedule, entries);

    // Ring lists can also stand alone under any element.
    uint8_t pair[8];
    std::string rings;
    tessmor::ReadColourRings(root, pair, 8, rings);
    const std::vector<uint8_t> ringBytes(rings.begin(), rings.end());
    CheckRings(ringBytes, 0, tessmor::GetInt32(pair));
    Require(static_cast<uint64_t>(tessmor::GetInt32(pair)) * tessmor::kColourRingSize == ringBytes.size());
    return 0;
}
