// Figure part records: the mode table, the XML reader with its image and geometry references,
// lookups and byte order.
#include "tools/assetdb/character/FigureParts.h"

#include "assetdb/database/Database.h"
#include "core/text/StringCompare.h"
#include "tools/assetdb/character/ArtSwitches.h"
#include "tools/assetdb/character/CharacterMeshes.h"
#include "tools/assetdb/character/CharacterNames.h"
#include "tools/assetdb/character/RecordSwaps.h"
#include "tools/assetdb/character/XmlReading.h"

#include <tinyxml.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <vector>

namespace tessmor
{
using CorvAssets::Database;

namespace
{
struct ModeCategory
{
    const char* name;
    int valueCount;
    const char* values[4];
};

constexpr ModeCategory kModeCategories[kModeCategoryCount] = {
    {"hair", 4, {"full", "hat", "helm", "none"}},
    {"underwear", 4, {"both", "notop", "nobottom", "none"}},
    {"", 0, {}},
    {"", 0, {}},
    {"", 0, {}},
    {"", 0, {}},
    {"", 0, {}},
    {"", 0, {}},
};

struct DecalEntry
{
    int16_t location = -1;
    uint16_t alphaBits = 0;
    ImageReference mask, diffuse, specular, diffuseTint, specularTint, glow, normal;
    uint32_t modes = kAllModes;
};

struct GeometryEntry
{
    ImageReference model;
    uint16_t location = 0;
    int16_t priority = 0;
    uint32_t modes = kAllModes;
};

struct AttachmentEntry
{
    uint8_t location = 0;
    uint8_t index = 0;
    uint8_t kind = kAttachPlain;
    uint8_t flag = 1;
    int32_t part = -1;
};

bool IsNone(const ImageReference& reference)
{
    return reference.first < 0 && reference.second == -1;
}

// A "mode_info" child clears its category's nibble, then allows each named value.
void ReadModeInfo(const TiXmlElement* component, uint32_t& modes)
{
    for (const TiXmlElement* info = component->FirstChildElement("mode_info"); info != nullptr;
         info = info->NextSiblingElement("mode_info"))
    {
        const char* categoryName = info->Attribute("category");
        if (categoryName == nullptr)
            continue;
        const int category = GetModeCategory(categoryName);
        if (category < 0)
            continue;
        ClearModeCategory(modes, category);
        for (const TiXmlElement* allow = info->FirstChildElement("allow"); allow != nullptr;
             allow = allow->NextSiblingElement("allow"))
        {
            const char* valueName = allow->Attribute("value");
            const int value = valueName != nullptr ? GetModeValue(category, valueName) : -1;
            if (value >= 0)
                AllowModeValue(modes, category, value);
        }
    }
}

// A tint read as nothing takes the element's channel (0 or 1) as a channel tint.
void ApplyChannelTint(const TiXmlElement* element, ImageReference& tint)
{
    const char* channelText = element->Attribute("channel");
    if (channelText == nullptr)
        return;
    const int32_t channel = ReadXmlInt(channelText);
    if ((channel == 0 || channel == 1) && tint.first < 0)
        tint = ImageReference{-1, -2 - channel};
}

class FigurePartReader
{
public:
    FigurePartReader(Database& db, bool attachmentType) : m_db(db), m_attachmentType(attachmentType) {}

    void ReadModeSet(const TiXmlElement* element)
    {
        const char* categoryName = element->Attribute("category");
        const int category = categoryName != nullptr ? GetModeCategory(categoryName) : -1;
        const char* valueName = element->Attribute("value");
        if (valueName == nullptr || category < 0)
            return;
        const int value = GetModeValue(category, valueName);
        if (value >= 0)
            m_modeSlots[category] = value;
    }

    void ReadDecal(const TiXmlElement* element)
    {
        if (m_attachmentType && !m_decals.empty())
            return;
        DecalEntry entry;
        if (!m_attachmentType)
        {
            const char* locationName = element->Attribute("location");
            if (locationName == nullptr)
                return;
            entry.location = static_cast<int16_t>(GetLocationGroup(locationName));
            if (entry.location < 0)
                return;
        }
        bool unmasked = false;
        if (ReadImageReference(m_db, FindChildElement(element, "mask"), entry.mask, false) == -1)
            unmasked = FindChildElement(element, "unmasked") != nullptr;
        ReadModeInfo(element, entry.modes);
        const auto takeAsMask = [&](const ImageReference& reference)
        {
            if (IsNone(entry.mask) && !unmasked)
                entry.mask = reference;
        };

        const TiXmlElement* diffuse = FindChildElement(element, "diffuse");
        if (ReadImageReference(m_db, diffuse, entry.diffuse, false) >= 0)
        {
            if (IsNone(entry.mask) && !unmasked)
            {
                entry.mask = entry.diffuse;
            }
            else if (entry.mask.first != entry.diffuse.first && entry.mask.second != entry.diffuse.second)
            {
                if (const char* alphaBits = diffuse->Attribute("alphabits"))
                {
                    const int32_t bits = ReadXmlInt(alphaBits);
                    entry.alphaBits = static_cast<uint16_t>(bits > 1 ? 1 : (bits < 0 ? 0 : bits));
                }
            }
            const TiXmlElement* tint = FindChildElement(element, "diffusetint");
            if (tint == nullptr)
                tint = FindChildElement(element, "tint");
            if (tint != nullptr && ReadImageReference(m_db, tint, entry.diffuseTint, false) == -1)
                ApplyChannelTint(tint, entry.diffuseTint);
        }

        if (ReadImageReference(m_db, FindChildElement(element, "specular"), entry.specular, true) >= 0)
        {
            takeAsMask(entry.specular);
            const TiXmlElement* tint = FindChildElement(element, "speculartint");
            if (tint != nullptr && tint->Attribute("UseDiffuseTint") != nullptr)
                entry.specularTint = entry.diffuseTint;
            else if (ReadImageReference(m_db, tint, entry.specularTint, false) == -1 && tint != nullptr)
                ApplyChannelTint(tint, entry.specularTint);
        }

        if (ReadImageReference(m_db, FindChildElement(element, "glow"), entry.glow, true) >= 0)
            takeAsMask(entry.glow);

        if (const TiXmlElement* normal = FindChildElement(element, "normal"))
        {
            if (ReadImageReference(m_db, normal, entry.normal, false) >= 0)
                takeAsMask(entry.normal);
            else if (const char* flatten = normal->Attribute("flatten");
                     flatten != nullptr && ReadXmlInt(flatten) != 0)
                entry.normal = ImageReference{-1, -2};
        }

        if (IsNone(entry.diffuse) && IsNone(entry.glow) && IsNone(entry.normal) && IsNone(entry.specular))
            return;
        m_decals.push_back(entry);
    }

    void ReadGeometry(const TiXmlElement* element)
    {
        if (m_attachmentType && !m_geometry.empty())
            return;
        GeometryEntry entry;
        if (const char* model = element->Attribute("model"))
        {
            entry.model = ImageReference{-1, GetModelSwitchIndex(m_db, model, true)};
        }
        else
        {
            const char* maleName = element->Attribute("modelsrc_male");
            const char* femaleName = element->Attribute("modelsrc_female");
            if (maleName == nullptr && femaleName == nullptr)
                return;
            int32_t male = maleName != nullptr ? GetGeometryIndexByName(m_db, maleName, true) : -1;
            int32_t female = femaleName != nullptr ? GetGeometryIndexByName(m_db, femaleName, true) : -1;
            if (male == -1)
                male = female;
            if (female == -1)
                female = male;
            entry.model = ImageReference{male, female};
        }
        ReadModeInfo(element, entry.modes);
        const int priority = ReadPriority(element, 0);
        if (m_attachmentType)
        {
            entry.location = 0xFFFF;
            entry.priority = static_cast<int16_t>(priority);
            m_geometry.emplace(-1, entry);
            return;
        }
        for (const TiXmlElement* attach = element->FirstChildElement("attach"); attach != nullptr;
             attach = attach->NextSiblingElement("attach"))
        {
            const char* locationName = attach->Attribute("location");
            if (locationName == nullptr)
                continue;
            const int location = GetAttachmentLocation(locationName);
            if (location < 0)
                continue;
            GeometryEntry placed = entry;
            placed.location = static_cast<uint16_t>(location);
            placed.priority = static_cast<int16_t>(ReadPriority(attach, priority));
            m_geometry.emplace(location, placed); // an entry already at the location stays
        }
    }

    void ReadAttachment(const TiXmlElement* element)
    {
        if (m_attachmentType)
            return;
        const char* locationName = element->Attribute("location");
        const char* indexText = element->Attribute("index");
        if (locationName == nullptr || indexText == nullptr)
            return;
        AttachmentEntry entry;
        entry.location = static_cast<uint8_t>(GetAttachmentLocation(locationName));
        entry.index = static_cast<uint8_t>(static_cast<int64_t>(ReadXmlInt(indexText)) - 1);
        if (const char* name = element->Attribute("name"))
            entry.part = GetFigurePartIndex(m_db, name, true);
        if (const char* type = element->Attribute("type"))
        {
            if (std::strcmp(type, "attach") == 0)
                entry.kind = kAttachAttach;
            else if (std::strcmp(type, "hang") == 0)
                entry.kind = kAttachHang;
            else if (std::strcmp(type, "art") == 0)
                entry.flag = 0;
        }
        m_attachments.push_back(entry);
    }

    void ReadSpecular(const TiXmlElement* element)
    {
        if (const char* gloss = element->Attribute("gloss"))
            m_gloss = ReadXmlFloat(gloss);
    }

    std::unique_ptr<uint8_t[]> Build() const
    {
        const size_t decalsOffset = kFigurePartHeaderSize;
        const size_t geometryOffset = decalsOffset + kFigurePartDecalSize * m_decals.size();
        const size_t attachmentsOffset = geometryOffset + kFigurePartGeometrySize * m_geometry.size();
        const size_t size = attachmentsOffset + kFigurePartAttachmentSize * m_attachments.size();
        auto record = std::make_unique<uint8_t[]>(size);
        uint8_t* r = record.get();
        PutInt32(r, -1);
        PutFloat(r + 16, m_gloss >= 1.0f ? m_gloss : 0.0f);
        uint32_t modes = 0;
        for (int category = 0; category < kModeCategoryCount; ++category)
        {
            if (m_modeSlots[category] >= 0)
                SetModeValue(modes, category, m_modeSlots[category]);
        }
        PutInt32(r + 20, static_cast<int32_t>(modes));
        PutInt32(r + 24, static_cast<int32_t>(m_decals.size()));
        PutInt32(r + 28, static_cast<int32_t>(decalsOffset));
        PutInt32(r + 32, static_cast<int32_t>(m_geometry.size()));
        PutInt32(r + 36, static_cast<int32_t>(geometryOffset));
        PutInt32(r + 40, static_cast<int32_t>(m_attachments.size()));
        PutInt32(r + 44, static_cast<int32_t>(attachmentsOffset));

        uint8_t* at = r + decalsOffset;
        for (const DecalEntry& decal : m_decals)
        {
            PutInt16(at, decal.location);
            PutInt16(at + 2, decal.alphaBits);
            const ImageReference* references[] = {&decal.mask,        &decal.diffuse,      &decal.specular,
                                                  &decal.diffuseTint, &decal.specularTint, &decal.glow,
                                                  &decal.normal};
            uint32_t offset = kDecalMaskRef;
            for (const ImageReference* reference : references)
            {
                PutInt32(at + offset, reference->first);
                PutInt32(at + offset + 4, reference->second);
                offset += 8;
            }
            PutInt32(at + kDecalModeMask, static_cast<int32_t>(decal.modes));
            at += kFigurePartDecalSize;
        }
        for (const auto& [key, geometry] : m_geometry)
        {
            PutInt32(at, geometry.model.first);
            PutInt32(at + 4, geometry.model.second);
            PutInt16(at + 8, geometry.location);
            PutInt16(at + 10, geometry.priority);
            PutInt32(at + 12, static_cast<int32_t>(geometry.modes));
            at += kFigurePartGeometrySize;
        }
        for (const AttachmentEntry& attachment : m_attachments)
        {
            at[0] = attachment.location;
            at[1] = attachment.index;
            at[2] = attachment.kind;
            at[3] = attachment.flag;
            PutInt32(at + 4, attachment.part);
            at += kFigurePartAttachmentSize;
        }
        return record;
    }

private:
    Database& m_db;
    const bool m_attachmentType;
    int m_modeSlots[kModeCategoryCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float m_gloss = 0.0f;
    std::vector<DecalEntry> m_decals;
    std::map<int32_t, GeometryEntry> m_geometry;
    std::vector<AttachmentEntry> m_attachments;
};
} // namespace

int GetModeCategory(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int category = 0; category < kModeCategoryCount; ++category)
    {
        if (kModeCategories[category].valueCount > 0 &&
            std::strcmp(kModeCategories[category].name, name) == 0)
            return category;
    }
    return -1;
}

int GetModeValue(int category, const char* name)
{
    if (category < 0 || category >= kModeCategoryCount || name == nullptr)
        return -1;
    const ModeCategory& entry = kModeCategories[category];
    for (int value = 0; value < entry.valueCount; ++value)
    {
        if (std::strcmp(entry.values[value], name) == 0)
            return value;
    }
    return -1;
}

void ClearModeCategory(uint32_t& mask, int category)
{
    if (category >= 0 && category < kModeCategoryCount)
        mask &= ~(0xFu << (4 * category));
}

void AllowModeValue(uint32_t& mask, int category, int value)
{
    if (category >= 0 && category < kModeCategoryCount && value >= 0 && value < 4)
        mask |= 1u << (4 * category + value);
}

void SetModeValue(uint32_t& mask, int category, int value)
{
    ClearModeCategory(mask, category);
    if (value >= 0)
        AllowModeValue(mask, category, value);
}

int ReadPriority(const TiXmlElement* element, int defaultValue)
{
    const char* text = element != nullptr ? element->Attribute("priority") : nullptr;
    if (text == nullptr)
        return defaultValue;
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (isBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    else if (!std::isdigit(static_cast<unsigned char>(*text)))
        return defaultValue;
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text)))
    {
        if (value <= INT_MAX)
            value = value * 10 + (*text - '0');
        ++text;
    }
    while (isBlank(*text))
        ++text;
    if (*text != 0)
        return defaultValue;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(negative ? -value : value);
}

const TiXmlElement* FindChildElement(const TiXmlElement* element, const char* name)
{
    return element != nullptr ? element->FirstChildElement(name) : nullptr;
}

int ReadImageReference(Database& db, const TiXmlElement* element, ImageReference& reference,
                       bool colourAllowed)
{
    if (element == nullptr)
        return -1;
    if (const char* image = element->Attribute("image"))
    {
        reference = ImageReference{-1, GetImageSwitchIndex(db, image, true)};
        return reference.second;
    }
    if (colourAllowed)
    {
        if (const char* colour = element->Attribute("color"))
        {
            reference = ImageReference{-1, static_cast<int32_t>(0x80000000u | ReadXmlColour(colour))};
            return reference.second;
        }
    }
    const char* male = element->Attribute("imagesrc_male");
    const char* female = element->Attribute("imagesrc_female");
    reference.first =
        male != nullptr ? db.GetSourceIndex(male, true, CorvAssets::kKindFigures, 0, "png") : -1;
    reference.second =
        female != nullptr ? db.GetSourceIndex(female, true, CorvAssets::kKindFigures, 0, "png") : -1;
    return male != nullptr || female != nullptr ? 0 : -1;
}

std::unique_ptr<uint8_t[]> ReadFigurePart(Database& db, const TiXmlDocument* document)
{
    const TiXmlElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
    if (root == nullptr || !StrIEquals(root->Value(), "figpart"))
        return FigurePartReader(db, false).Build();
    const char* type = root->Attribute("type");
    FigurePartReader reader(db, type != nullptr && StrIEquals(type, "attachment"));
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        const char* name = child->Value();
        if (std::strcmp(name, "mode_set") == 0)
            reader.ReadModeSet(child);
        else if (std::strcmp(name, "decal") == 0)
            reader.ReadDecal(child);
        else if (std::strcmp(name, "geometry") == 0)
            reader.ReadGeometry(child);
        else if (std::strcmp(name, "attachment") == 0)
            reader.ReadAttachment(child);
        else if (std::strcmp(name, "specular") == 0)
            reader.ReadSpecular(child);
    }
    return reader.Build();
}

std::unique_ptr<uint8_t[]> ParseFigurePartFile(Database& db, const char* text, size_t length)
{
    const std::unique_ptr<TiXmlDocument> document = ParseXmlBuffer(text, length);
    if (document == nullptr)
        return nullptr;
    return ReadFigurePart(db, document.get());
}

size_t FigurePartSize(const uint8_t* record)
{
    return kFigurePartHeaderSize + kFigurePartDecalSize * static_cast<uint32_t>(GetInt32(record + 24)) +
           kFigurePartGeometrySize * static_cast<uint32_t>(GetInt32(record + 32)) +
           kFigurePartAttachmentSize * static_cast<uint32_t>(GetInt32(record + 40));
}

int32_t GetFigurePartIndex(Database& db, const char* name, bool create)
{
    const int source = db.GetSourceIndex(name, create, CorvAssets::kKindFigures, 0, "figpart");
    if (source < 0)
        return -1;
    CorvAssets::SourceEntry& entry = db.sources[static_cast<size_t>(source)];
    if (entry.record >= 0)
        return entry.record;
    if (uint8_t* record = MakeFigurePartFromSource(db, source))
    {
        entry.record = static_cast<int32_t>(db.figureParts.Count());
        return AppendFigurePart(db, record);
    }
    return entry.record;
}

uint8_t* GetFigurePart(Database& db, int32_t index)
{
    return db.figureParts.Get(index);
}

uint8_t* GetFigurePartByName(Database& db, const char* name, bool create)
{
    return GetFigurePart(db, GetFigurePartIndex(db, name, create));
}

uint8_t* MakeFigurePartFromSource(Database& /*db*/, int32_t /*source*/)
{
    return nullptr;
}

uint8_t* GetFigurePartDecal(uint8_t* record, int32_t entry)
{
    return record + GetInt32(record + 28) + kFigurePartDecalSize * static_cast<ptrdiff_t>(entry);
}

uint8_t* GetFigurePartGeometry(uint8_t* record, int32_t entry)
{
    return record + GetInt32(record + 36) + kFigurePartGeometrySize * static_cast<ptrdiff_t>(entry);
}

uint8_t* GetFigurePartAttachment(uint8_t* record, int32_t entry)
{
    return record + GetInt32(record + 44) + kFigurePartAttachmentSize * static_cast<ptrdiff_t>(entry);
}

ImageReference GetDecalReference(const uint8_t* decal, uint32_t offset)
{
    return ImageReference{GetInt32(decal + offset), GetInt32(decal + offset + 4)};
}

void SwapFigurePartHeader(uint8_t* record)
{
    for (uint32_t offset = 0; offset < kFigurePartHeaderSize; offset += 4)
    {
        if (offset == 16)
            SwapFloatInPlace(reinterpret_cast<float*>(record + offset)); // gloss
        else
            SwapInt32At(record + offset);
    }
}

void SwapFigurePartDecal(uint8_t* decal)
{
    SwapInt16At(decal);
    SwapInt16At(decal + 2);
    for (uint32_t offset = 4; offset < kFigurePartDecalSize; offset += 4)
        SwapInt32At(decal + offset);
}

void SwapFigurePartGeometry(uint8_t* geometry)
{
    SwapInt32At(geometry);
    SwapInt32At(geometry + 4);
    SwapInt16At(geometry + 8);
    SwapInt16At(geometry + 10);
    SwapInt32At(geometry + 12);
}

void SwapFigurePartAttachment(uint8_t* attachment)
{
    SwapInt32At(attachment + 4);
}

int32_t AppendFigurePart(Database& db, uint8_t* record)
{
    return db.AppendRecord(db.figureParts, record);
}
} // namespace tessmor
