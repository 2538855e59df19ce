// The hue tables.
#include "render/components/HueManager.h"

#include "core/text/CsvField.h"
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"

#include <cstdio>
#include <map>
#include <vector>

namespace
{
std::map<uint32_t, std::shared_ptr<HueManager::HueTable>>& HueTableMap()
{
    static std::map<uint32_t, std::shared_ptr<HueManager::HueTable>> tables;
    return tables;
}

uint32_t ReadHueLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Blue, green, red, alpha in the file; red lowest in the word.
uint32_t HuePixelWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]);
}

bool LoadHueFile(const char* name, std::shared_ptr<Blob>& blob)
{
    return LoadFileIntoBlob(name, blob) && blob != nullptr && !blob->IsEmpty();
}

// The list's lines; CR, LF and CR LF all end one, and each is cut to the longest line kept.
std::vector<std::string> SplitHueListLines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i < size && data[i] != '\r' && data[i] != '\n')
            continue;
        const size_t length = std::min<size_t>(i - start, HueManager::kMaxLineLength);
        if (i < size || i > start)
            lines.emplace_back(reinterpret_cast<const char*>(data) + start, length);
        if (i + 1 < size && data[i] == '\r' && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}
} // namespace

namespace HueManager
{
bool ReadHueImage(const uint8_t* data, size_t size, HueTable& table)
{
    constexpr size_t kHeaderEnd = 30;
    if (data == nullptr || size < kHeaderEnd)
        return false;
    const uint32_t offset = ReadHueLe32(data + 10);
    const auto width = static_cast<int32_t>(ReadHueLe32(data + 18));
    const auto height = static_cast<int32_t>(ReadHueLe32(data + 22));
    const uint32_t bits = static_cast<uint32_t>(data[28]) | static_cast<uint32_t>(data[29]) << 8;
    if (bits != 32 || width != 256 || height != 2)
        return false;
    // Both rows must lie inside the file.
    if (static_cast<uint64_t>(offset) + 2048u > size)
        return false;
    const uint8_t* bottom = data + offset;
    const uint8_t* top = bottom + 1024;
    table.representativeColour = HuePixelWord(bottom);
    for (size_t i = 0; i < 256; ++i)
        table.colours[i] = HuePixelWord(top + i * 4);
    return true;
}

bool Load(bool readNames)
{
    bool result = true;
    std::shared_ptr<Blob> list;
    if (!LoadHueFile(kHueListPath, list))
        return result;
    for (std::string& line : SplitHueListLines(list->GetData(), list->GetSize()))
    {
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        int32_t number = 0;
        CsvParseIntField(&number, buffer.data());
        char imageName[64];
        std::snprintf(imageName, sizeof imageName, kHueImagePattern, number);

        auto table = std::make_shared<HueTable>();
        std::shared_ptr<Blob> image;
        if (!LoadHueFile(imageName, image) || !ReadHueImage(image->GetData(), image->GetSize(), *table))
        {
            result = false;
            continue;
        }
        if (readNames)
        {
            char name[kMaxNameLength + 1] = {};
            if (CsvSplitField(buffer.data(), name, sizeof name) > 0)
                table->name = name;
        }
        HueTableMap()[static_cast<uint32_t>(number) - 1u] = std::move(table);
    }
    return result;
}

uint32_t HueToTableKey(uint32_t hueId)
{
    if (hueId == 0x4001)
        return 2499;
    if ((hueId & 0x3FFF) == 0)
        return hueId;
    if ((hueId & 0xC000) == 0)
        return hueId - 1;
    if ((hueId & 0x8000) != 0)
        return (hueId & 0x3FFF) - 1;
    return hueId;
}

const HueTable* GetHueTable(uint32_t hueId)
{
    const auto& tables = HueTableMap();
    const auto found = tables.find(HueToTableKey(hueId));
    return found != tables.end() ? found->second.get() : nullptr;
}

void GetHueColor(uint32_t hueId, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha)
{
    if (hueId == 0)
    {
        red = green = blue = alpha = 255;
        return;
    }
    const HueTable* table = GetHueTable(hueId);
    if (table == nullptr)
        return;
    const uint32_t colour = table->representativeColour;
    red = static_cast<uint8_t>(colour);
    green = static_cast<uint8_t>(colour >> 8);
    blue = static_cast<uint8_t>(colour >> 16);
    alpha = static_cast<uint8_t>(colour >> 24);
}

uint32_t FindNearestHue(uint8_t red, uint8_t green, uint8_t blue)
{
    int32_t best = 320000;
    uint32_t bestId = 0;
    for (uint32_t id = 1; id <= 1000; ++id)
    {
        const HueTable* table = GetHueTable(id);
        if (table == nullptr || table->representativeColour == 0)
            continue;
        const uint32_t colour = table->representativeColour;
        const int32_t dr = static_cast<int32_t>(colour & 0xFF) - red;
        const int32_t dg = static_cast<int32_t>((colour >> 8) & 0xFF) - green;
        const int32_t db = static_cast<int32_t>((colour >> 16) & 0xFF) - blue;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < best)
        {
            best = distance;
            bestId = id;
        }
    }
    return bestId;
}

void Clear()
{
    HueTableMap().clear();
}

size_t GetTableCount()
{
    return HueTableMap().size();
}
} // namespace HueManager

void GetHueTextureCoordinates(uint32_t hue, float& u, float& v)
{
    u = static_cast<float>(hue / 1024u) * 0.25f;
    v = static_cast<float>(hue % 1024u) / 1024.0f;
}
