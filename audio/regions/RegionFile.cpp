// Reads region files into region records: the section scan, the region keys, the comma lists of
// sound types and filters, the sound, shape and model lines.
#include "audio/regions/RegionFile.h"

#include "audio/catalogue/AudioSystem.h"
#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegion.h"
#include "core/text/HashString.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/fs/IniReader.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace CorvAudio
{
namespace
{

constexpr int kMaxRegionNumber = 2000;
constexpr size_t kRegionLineSize = 256;

// The comma fields of a value (quotes group and are removed).
std::vector<std::string> SplitRegionFields(const char* value, size_t fieldSize)
{
    std::vector<std::string> fields;
    const size_t length = std::strlen(value);
    if (length == 0)
    {
        return fields; // an empty value holds no field at all
    }
    TextBuffer buffer(value, static_cast<int32_t>(length));
    TextLineReader reader(&buffer, 0);
    if (!reader.NextLine())
    {
        return fields;
    }
    std::vector<char> field(fieldSize);
    while (reader.ReadField(field.data(), field.size()))
    {
        fields.emplace_back(field.data());
    }
    return fields;
}

// The value of the first of "<prefix>%d" and "<prefix>%02d" that is present.
bool NumberedValue(IniReader& ini, const char* prefix, int number, char* value, size_t size)
{
    char key[64];
    std::snprintf(key, sizeof(key), "%s%d", prefix, number);
    if (ini.GetValue(key, value, size))
    {
        return true;
    }
    std::snprintf(key, sizeof(key), "%s%02d", prefix, number);
    return ini.GetValue(key, value, size);
}

std::string RegionWithoutBlanks(const std::string& text)
{
    std::string kept;
    for (const char c : text)
    {
        if (!std::isspace(static_cast<unsigned char>(c)))
            kept.push_back(c);
    }
    return kept;
}

// "a-b", "a/b" or "a": blanks go, any other character than a digit or a full stop separates.
bool ReadPair(const std::string& field, float& first, float& second)
{
    std::string text = RegionWithoutBlanks(field);
    for (char& c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
            c = ' ';
    }
    const int read = std::sscanf(text.c_str(), "%f %f", &first, &second);
    if (read == 1)
        second = first;
    return read >= 1;
}

bool ReadIntField(const std::vector<std::string>& fields, size_t index, int32_t& out)
{
    return index < fields.size() && ParseInt32Text(fields[index].c_str(), &out);
}

void ReadSoundTypes(const char* value, int32_t fadeOutAsRead, SoundRegion& region)
{
    for (const std::string& field : SplitRegionFields(value, kRegionLineSize))
    {
        int type = 0;
        int seconds = 0;
        if (std::sscanf(field.c_str(), "%d %d", &type, &seconds) != 2)
        {
            type = std::atoi(field.c_str());
            seconds = fadeOutAsRead;
        }
        region.fadeOnSoundTypes.emplace(type, seconds);
    }
}

bool IsRegionDigits(const std::string& text)
{
    for (const char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

void ReadFilterList(const char* value, bool indoor, SoundRegion& region)
{
    const FilterManager* filters = FilterManager::GetInstance();
    for (const std::string& field : SplitRegionFields(value, kRegionLineSize))
    {
        if (IsRegionDigits(field))
        {
            (indoor ? region.disabledIndoors : region.disabledOutdoors) = std::atoi(field.c_str()) == 0;
            continue;
        }
        const uint32_t id = HashString(field.c_str());
        const Filter* filter = filters != nullptr ? filters->FindFilter(id) : nullptr;
        if (filter == nullptr)
            continue;
        (indoor ? region.indoorFilters : region.outdoorFilters).push_back(id);
        region.hasFilters = true;
        if (!indoor && filter->IsDistanceDriven())
            region.outdoorHasDistanceFilter = true;
    }
}

void ReadSounds(IniReader& ini, RegionFileKind kind, SoundRegion& region)
{
    const size_t fieldSize = kind == RegionFileKind::kDynamic ? 80 : 100;
    char value[kRegionLineSize];
    for (int k = 0; k < kMaxRegionNumber && NumberedValue(ini, "sound", k, value, sizeof(value)); ++k)
    {
        const std::vector<std::string> fields = SplitRegionFields(value, fieldSize);
        RegionSound sound;
        sound.name = fields.empty() ? std::string() : RegionWithoutBlanks(fields[0]);
        float intervalLow = 0.0f;
        float intervalHigh = 0.0f;
        float volumeLow = 0.0f;
        float volumeHigh = 0.0f;
        if (sound.name.empty() || fields.size() < 3 || !ReadPair(fields[1], intervalLow, intervalHigh) ||
            !ReadPair(fields[2], volumeLow, volumeHigh) || !ReadIntField(fields, 3, sound.timeFrom) ||
            !ReadIntField(fields, 4, sound.timeTo))
        {
            continue;
        }
        // Field 6, and the field the version 2 layout adds, change nothing.
        sound.intervalMin = intervalLow;
        sound.intervalRange = intervalHigh - intervalLow;
        sound.volumeMin = volumeLow;
        sound.volumeRange = volumeHigh - volumeLow;
        if (kind == RegionFileKind::kDynamic)
        {
            sound.handle = AudioSystem::LookupNameOfInstance(sound.name.c_str());
            if (sound.handle == 0)
                continue;
        }
        // A zone file is read on the loader thread: its draws wait for the main thread.
        region.AddSound(std::move(sound), kind == RegionFileKind::kDynamic);
    }
}

void ReadShapes(IniReader& ini, SoundRegion& region)
{
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float pivotAngle = 0.0f;
    char value[kRegionLineSize];
    for (int k = 0; k < kMaxRegionNumber && NumberedValue(ini, "shape", k, value, sizeof(value)); ++k)
    {
        TextBuffer buffer(value, static_cast<int32_t>(std::strlen(value)));
        TextLineReader reader(&buffer, 0);
        reader.NextLine();
        int32_t type = 0;
        if (!reader.TryReadInt(&type, 0))
            return;
        const int count = type == 0 ? 7 : (type >= 1 && type <= 3 ? 4 : 0);
        if (count == 0)
            continue;
        float n[7] = {};
        for (int i = 0; i < count; ++i)
        {
            if (!reader.TryReadFloat(&n[i], 0.0f))
                return;
        }
        if (type == 3)
        {
            pivotX = n[0];
            pivotY = n[1];
            pivotAngle = n[3];
            continue;
        }
        RegionShape shape;
        shape.type = type;
        shape.z = n[2];
        if (type == 0)
        {
            const float c = std::cos(n[6]);
            const float s = std::sin(n[6]);
            shape.x = n[0] + pivotX - (c * pivotX + s * pivotY);
            shape.y = n[1] + pivotY - (-s * pivotX + c * pivotY);
            shape.sizeX = n[3];
            shape.sizeY = n[4];
            shape.sizeZ = n[5];
            shape.angle = n[6];
            shape.effectiveAngle = n[6] + pivotAngle;
        }
        else
        {
            shape.x = n[0];
            shape.y = n[1];
            shape.radius = n[3];
            shape.radiusSq = n[3] * n[3];
        }
        region.AddShape(shape);
    }
}

void ReadModelBindings(IniReader& ini, SoundRegion& region)
{
    char value[kRegionLineSize];
    for (int k = 0; k < kMaxRegionNumber && NumberedValue(ini, "nif", k, value, sizeof(value)); ++k)
    {
        TextBuffer buffer(value, static_cast<int32_t>(std::strlen(value)));
        TextLineReader reader(&buffer, 0);
        reader.NextLine();
        reader.SkipField();
        int32_t model = 0;
        float radius = 0.0f;
        if (!reader.TryReadInt(&model, 0) || !reader.TryReadFloat(&radius, 0.0f))
            return;
        region.modelBindings.emplace(model, radius);
    }
}

bool HasRegionKey(IniReader& ini, const char* key)
{
    char value[32];
    return ini.GetValue(key, value, sizeof(value));
}

void ReadRegion(IniReader& ini, RegionFileKind kind, SoundRegion& region)
{
    const int32_t fadeDefault = ini.GetInt("fade_time_default", SoundRegion::kDefaultFade);
    region.fadeIn = fadeDefault;
    region.fadeOut = fadeDefault;
    if (HasRegionKey(ini, "fade_in_time_default"))
        region.fadeIn = ini.GetInt("fade_in_time_default", fadeDefault);
    int32_t fadeOutAsRead = SoundRegion::kDefaultFade;
    if (HasRegionKey(ini, "fade_out_time_default"))
    {
        region.fadeOut = ini.GetInt("fade_out_time_default", fadeDefault);
        fadeOutAsRead = region.fadeOut;
    }
    region.zoneWide = ini.GetInt("zone_wide_sounds", 0);
    region.slideSounds = ini.GetInt("slide_sounds", 0);
    region.soundType = ini.GetInt("sound_type", 1);
    char text[201];
    ini.GetString("fade_on_sound_types", text, 81, "");
    ReadSoundTypes(text, fadeOutAsRead, region);
    if (HasRegionKey(ini, "max_shape_instances"))
        region.maxShapeInstances = ini.GetInt("max_shape_instances", SoundRegion::kDefaultMaxShapeInstances);
    region.recurrence = ini.GetInt("recurrence", 0);
    region.allowMultipleStreams = ini.GetInt("allow_multiple_streams", 0) != 0;
    const float minTrigger = ini.GetFloat("min_trigger_time") * 1000.0f;
    region.minTriggerTimeMs =
        std::isfinite(minTrigger) && std::fabs(minTrigger) < 2.0e9f ? static_cast<int32_t>(minTrigger) : 0;
    ini.GetString("indoors", text, sizeof(text), "");
    ReadFilterList(text, true, region);
    ini.GetString("outdoors", text, sizeof(text), "");
    ReadFilterList(text, false, region);
    region.indoorOutdoorFade = ini.GetInt("fade_time_indoor_outdoor", -1);
    region.forceIndoor = ini.GetInt("force_indoor_flag", 0) != 0;
    region.forceOutdoor = ini.GetInt("force_outdoor_flag", 0) != 0;
    ReadSounds(ini, kind, region);
    if (kind == RegionFileKind::kZone)
        ReadShapes(ini, region);
    else
        ReadModelBindings(ini, region);
    region.startCount = 0;
}

} // namespace

void ParseRegionText(const char* text, size_t size, RegionFileKind kind, std::vector<SoundRegion>& out)
{
    if (text == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX))
    {
        return;
    }
    TextBuffer buffer(text, static_cast<int32_t>(size));
    IniReader ini(&buffer);
    ini.GetSectionCount(); // builds the section index, so that each lookup is not a scan
    const char* const name = kind == RegionFileKind::kDynamic ? "Dynamic SoundRegion" : "soundregion";
    for (int number = 0; number < kMaxRegionNumber; ++number)
    {
        char section[64];
        std::snprintf(section, sizeof(section), "%s%d", name, number);
        if (!ini.FindSection(section))
        {
            std::snprintf(section, sizeof(section), "%s%02d", name, number);
            if (!ini.FindSection(section))
                continue;
        }
        out.emplace_back();
        SoundRegion& region = out.back();
        (kind == RegionFileKind::kDynamic ? region.dynamicNumber : region.number) = number;
        ReadRegion(ini, kind, region);
    }
}

void ParseRegionFile(const char* path, RegionFileKind kind, std::vector<SoundRegion>& out)
{
    if (path == nullptr)
    {
        return;
    }
    const std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path, FileSystem::kLookupDefault);
    TextBuffer buffer(file.get());
    if (buffer.HasData())
    {
        ParseRegionText(buffer.GetData(), static_cast<size_t>(buffer.GetSize()), kind, out);
    }
}

} // namespace CorvAudio
