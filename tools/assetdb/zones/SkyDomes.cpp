// Sky dome records and the dome reader. The variable parts follow the dome data in the order
// background rings, cloud layers, the rings of every layer, sky objects; each list is found
// through an offset relative to the field that holds it, so a dome can be moved as one block.
#include "tools/assetdb/zones/SkyDomes.h"
#include "tools/assetdb/zones/TextureRecords.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/RecordTable.h"
#include "assetdb/database/SourceKinds.h"
#include "assetdb/util/ColorRecords.h"
#include "tools/assetdb/character/Fixtures.h"
#include "tools/assetdb/character/XmlReading.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tessmor
{
namespace
{
struct ColourRing
{
    float elevation = 0.0f;
    float nearColour[4] = {};
    float farColour[4] = {};
};

// Elevations from outside data may be NaN: those sort last and count as one elevation, so the
// order stays strict and weak whatever the file says.
bool ElevationBefore(float a, float b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

void AppendBytes(std::string& out, const uint8_t* bytes, size_t size)
{
    out.append(reinterpret_cast<const char*>(bytes), size);
}

float ReadDegrees(const char* text)
{
    return ReadXmlFloat(text) * kSkyDegreesToRadians;
}

void PutSkyColour(uint8_t* at, const float* colour, int components)
{
    for (int i = 0; i < components; ++i)
        PutFloat(at + 4 * i, colour[i]);
}

void ReadCloudLayer(CorvAssets::Database& db, const TiXmlElement* layer, uint8_t* bytes, uint32_t ringOffset,
                    std::string& rings)
{
    std::memset(bytes, 0, kCloudLayerSize);
    PutInt32(bytes, -1);
    PutFloat(bytes + 4, 1000.0f);
    PutFloat(bytes + 8, 1000.0f);
    if (const TiXmlElement* texture = layer->FirstChildElement("texture"))
    {
        const char* file = texture->Attribute("file");
        if (file != nullptr && file[0] != '\0')
            PutInt32(bytes, LookUpSkyTexture(db, file));
    }
    if (const TiXmlElement* altitude = layer->FirstChildElement("altitude"))
    {
        if (const char* height = altitude->Attribute("height"))
            PutFloat(bytes + 4, ReadXmlFloat(height));
    }
    if (const TiXmlElement* velocity = layer->FirstChildElement("velocity"))
    {
        if (const char* x = velocity->Attribute("x"))
            PutFloat(bytes + 12, ReadXmlFloat(x));
        if (const char* y = velocity->Attribute("y"))
            PutFloat(bytes + 16, ReadXmlFloat(y));
        if (const char* rotation = velocity->Attribute("rotation"))
            PutFloat(bytes + 20, ReadDegrees(rotation));
    }
    if (const TiXmlElement* tiling = layer->FirstChildElement("tiling"))
    {
        if (const char* width = tiling->Attribute("width"))
            PutFloat(bytes + 8, ReadXmlFloat(width));
    }
    ReadColourRings(layer->FirstChildElement("colors"), bytes + kLayerRingPair, ringOffset, rings);
}

void ReadSkyObject(CorvAssets::Database& db, const TiXmlElement* object, uint8_t* bytes)
{
    std::memset(bytes, 0, kSkyObjectSize);
    PutInt32(bytes + 4, -1);
    const float defaultColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    PutSkyColour(bytes + 8, defaultColour, 4);
    PutFloat(bytes + 24, 0.1f);

    bytes[0] = static_cast<uint8_t>(ParseLightSource(object->Attribute("track")));
    if (const char* after = object->Attribute("afterclouds"))
        bytes[2] = ReadXmlInt(after) != 0 ? 1 : 0;
    if (const TiXmlElement* sprite = object->FirstChildElement("sprite"))
    {
        bytes[1] = 0;
        PutInt32(bytes + 4, LookUpSkyTexture(db, sprite->Attribute("file")));
    }
    else if (const TiXmlElement* model = object->FirstChildElement("model"))
    {
        bytes[1] = 1;
        const char* file = model->Attribute("file");
        PutInt32(bytes + 4, file != nullptr ? GetFixtureIndex(&db, true, CorvAssets::kKindSkies, file) : -1);
    }
    float colour[4];
    ReadHslaColor(object->FirstChildElement("color"), colour);
    PutSkyColour(bytes + 8, colour, 4);
    if (const TiXmlElement* size = object->FirstChildElement("size"))
    {
        if (const char* degrees = size->Attribute("degrees"))
            PutFloat(bytes + 24, ReadDegrees(degrees));
    }
    if (const TiXmlElement* offset = object->FirstChildElement("offset"))
    {
        if (const char* x = offset->Attribute("x"))
            PutFloat(bytes + 28, ReadDegrees(x));
        if (const char* y = offset->Attribute("y"))
            PutFloat(bytes + 32, ReadDegrees(y));
    }
}

uint32_t CountChildren(const TiXmlElement* element, const char* name)
{
    uint32_t count = 0;
    for (const TiXmlElement* child = element->FirstChildElement(name); child != nullptr;
         child = child->NextSiblingElement(name))
        ++count;
    return count;
}
} // namespace

int32_t LookUpSkyTexture(CorvAssets::Database& db, const char* file)
{
    if (file == nullptr || file[0] == '\0')
        return -1;
    return GetTextureIndex(&db, file, true, CorvAssets::kKindSkies, 0);
}

uint8_t* NewSkyRecord(int32_t source, uint32_t size)
{
    auto* record = new uint8_t[size]();
    PutInt32(record, source);
    PutInt32(record + kSkyHeaderSizeOffset, static_cast<int32_t>(size));
    PutInt32(record + kSkyHeaderVersionOffset, 1);
    return record;
}

const char* SkyRecordName(CorvAssets::Database& db, const RecordTable& table, int32_t index,
                          const char* invalid, const char* null)
{
    if (static_cast<uint32_t>(index) >= table.Count())
        return invalid;
    const uint8_t* record = table.Get(index);
    if (record == nullptr)
        return null;
    return db.GetSourceName(GetInt32(record));
}

void ClearSkyDome(uint8_t* dome, int32_t index)
{
    std::memset(dome, 0, kSkyDomeDataSize);
    PutInt32(dome + kDomeIndex, index);
    PutInt16(dome + kDomeDrawBackground, 1);
    PutFloat(dome + kDomeFogColour + 8, 0.5f);
    PutFloat(dome + kDomeFogRange, 10000.0f);
    PutFloat(dome + kDomeFogDepth, 0.1f);
}

int32_t GetSkyDomeIndex(CorvAssets::Database& db, bool create, const char* name)
{
    const int source = db.GetSourceIndex(name, create, CorvAssets::kKindSkies, 0, "dome");
    if (source < 0)
        return -1;
    CorvAssets::SourceEntry& entry = db.sources[static_cast<size_t>(source)];
    if (entry.record >= 0)
        return entry.record;
    uint8_t* record = NewSkyRecord(source, kSkyDomeRecordSize);
    const auto index = static_cast<int32_t>(db.skyDomes.Count());
    ClearSkyDome(record + kSkyHeaderSize, index);
    entry.record = index;
    AppendSkyDome(db, record);
    return index;
}

uint8_t* GetSkyDome(CorvAssets::Database& db, int32_t index)
{
    uint8_t* record = db.skyDomes.Get(index);
    return record != nullptr ? record + kSkyHeaderSize : nullptr;
}

const char* GetSkyDomeName(CorvAssets::Database& db, int32_t index)
{
    return SkyRecordName(db, db.skyDomes, index, "(INVALID SKY DOME INDEX)", "(NULL SKY DOME REFERENCE)");
}

uint32_t GetSkyDomeCount(CorvAssets::Database& db)
{
    return db.skyDomes.Count();
}

int32_t AppendSkyDome(CorvAssets::Database& db, uint8_t* record)
{
    return db.AppendRecord(db.skyDomes, record);
}

bool SkyDomeNeedsUpdating(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildSkyDome(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

void ReadColourRings(const TiXmlElement* element, uint8_t* pair, uint32_t offsetValue, std::string& out)
{
    PutInt32(pair, 0);
    PutInt32(pair + 4, 0);
    if (element == nullptr)
        return;
    std::vector<ColourRing> rings;
    for (const TiXmlElement* child = element->FirstChildElement("ring"); child != nullptr;
         child = child->NextSiblingElement("ring"))
    {
        ColourRing ring;
        if (const char* elevation = child->Attribute("elevation"))
        {
            ring.elevation = ReadDegrees(elevation);
            ReadHslaColor(child->FirstChildElement("near"), ring.nearColour);
            ReadHslaColor(child->FirstChildElement("far"), ring.farColour);
        }
        rings.push_back(ring);
    }
    if (rings.empty())
        return;
    // Of rings at one elevation the first in the file is kept.
    std::stable_sort(rings.begin(), rings.end(),
                     [](const ColourRing& a, const ColourRing& b)
                     { return ElevationBefore(a.elevation, b.elevation); });
    const auto kept = std::unique(rings.begin(), rings.end(),
                                  [](const ColourRing& a, const ColourRing& b) {
                                      return !ElevationBefore(a.elevation, b.elevation) &&
                                             !ElevationBefore(b.elevation, a.elevation);
                                  });
    rings.erase(kept, rings.end());
    PutInt32(pair, static_cast<int32_t>(rings.size()));
    PutInt32(pair + 4, static_cast<int32_t>(offsetValue));
    for (const ColourRing& ring : rings)
    {
        uint8_t bytes[kColourRingSize];
        PutFloat(bytes, ring.elevation);
        PutSkyColour(bytes + 4, ring.nearColour, 4);
        PutSkyColour(bytes + 20, ring.farColour, 4);
        AppendBytes(out, bytes, sizeof bytes);
    }
}

void ReadSkyDome(CorvAssets::Database& db, uint8_t* dome, const TiXmlElement* element, uint32_t appendAt,
                 std::string& out)
{
    ClearSkyDome(dome, -1);
    if (element == nullptr)
        return;
    uint32_t at = appendAt;
    PutInt16(dome + kDomeLightSource, ParseLightSource(element->Attribute("lightsource")));
    PutInt16(dome + kDomeDrawBackground, 0);

    // Background.
    const TiXmlElement* background = element->FirstChildElement("background");
    const size_t before = out.size();
    ReadColourRings(background, dome + kDomeRingPair, at - kDomeRingPair, out);
    at += static_cast<uint32_t>(out.size() - before);
    if (GetInt32(dome + kDomeRingPair) > 0)
    {
        const char* draw = background->Attribute("draw");
        PutInt16(dome + kDomeDrawBackground, draw != nullptr && ReadXmlInt(draw) == 0 ? 0 : 1);
    }

    // Fog.
    if (const TiXmlElement* fog = element->FirstChildElement("fog"))
    {
        float colour[3];
        ReadHslColor(fog->FirstChildElement("color"), colour);
        PutSkyColour(dome + kDomeFogColour, colour, 3);
        if (const TiXmlElement* range = fog->FirstChildElement("range"))
        {
            // A range element without one of its values keeps that value's default.
            if (const char* far = range->Attribute("far"))
            {
                float value = ReadXmlFloat(far);
                if (!(value >= 10.0f))
                    value = 10.0f;
                if (value > 100000.0f)
                    value = 100000.0f;
                PutFloat(dome + kDomeFogRange, value);
            }
            if (const char* depth = range->Attribute("depth"))
            {
                float value = ReadXmlFloat(depth);
                if (!(value > 0.0f))
                    value = 0.001f;
                PutFloat(dome + kDomeFogDepth, value);
            }
        }
    }

    // Cloud layers, then the rings of every layer.
    const uint32_t layers = CountChildren(element, "cloudlayer");
    PutInt32(dome + kDomeLayerCount, static_cast<int32_t>(layers));
    std::string layerRings;
    uint32_t i = 0;
    for (const TiXmlElement* layer = element->FirstChildElement("cloudlayer"); layer != nullptr;
         layer = layer->NextSiblingElement("cloudlayer"), ++i)
    {
        const uint32_t toRings = (layers - i) * kCloudLayerSize + static_cast<uint32_t>(layerRings.size());
        uint8_t bytes[kCloudLayerSize];
        ReadCloudLayer(db, layer, bytes, toRings - kLayerRingPair, layerRings);
        AppendBytes(out, bytes, sizeof bytes);
    }
    PutInt32(dome + kDomeLayerOffset, static_cast<int32_t>(at));
    out += layerRings;
    at += layers * kCloudLayerSize + static_cast<uint32_t>(layerRings.size());

    // Sky objects.
    uint32_t objects = 0;
    PutInt32(dome + kDomeObjectOffset, static_cast<int32_t>(at));
    for (const TiXmlElement* object = element->FirstChildElement("object"); object != nullptr;
         object = object->NextSiblingElement("object"))
    {
        uint8_t bytes[kSkyObjectSize];
        ReadSkyObject(db, object, bytes);
        AppendBytes(out, bytes, sizeof bytes);
        ++objects;
    }
    PutInt32(dome + kDomeObjectCount, static_cast<int32_t>(objects));
}
} // namespace tessmor
