// Character art records: the XML reader with its defaults and limits, lookups, adding a record
// to the table and byte order.
#include "tools/assetdb/character/CharacterArt.h"

#include "assetdb/database/Database.h"
#include "core/text/SafeString.h"
#include "tools/assetdb/character/CharacterNames.h"
#include "tools/assetdb/character/FigureParts.h"
#include "tools/assetdb/character/RecordSwaps.h"
#include "tools/assetdb/character/XmlReading.h"

#include <tinyxml.h>

#include <array>
#include <cstring>
#include <vector>

namespace tessmor
{
using CorvAssets::Database;

namespace
{
using PartEntry = std::array<uint8_t, kCharacterPartSize>;
using GroupEntry = std::array<uint8_t, 8>;

void PutColour(uint8_t* at, uint32_t colour)
{
    at[0] = static_cast<uint8_t>(colour >> 16);
    at[1] = static_cast<uint8_t>(colour >> 8);
    at[2] = static_cast<uint8_t>(colour);
}

GroupEntry ColourChoice(const TiXmlElement* element)
{
    GroupEntry choice{};
    const uint32_t diffuse = ReadXmlColour(element->Attribute("diffuse"));
    const uint32_t specular = ReadXmlColour(element->Attribute("specular"));
    const uint8_t diffuseIntensity = ReadIntensityAttribute(element, "intensity");
    const uint8_t specularIntensity = ReadIntensityAttribute(element, "specintensity");
    PutColour(&choice[0], diffuse);
    choice[3] = diffuse != 0 ? diffuseIntensity : 0;
    PutColour(&choice[4], specular);
    choice[7] = specular == 0 ? 0 : (specularIntensity != 0 ? specularIntensity : diffuseIntensity);
    return choice;
}

GroupEntry MakeGroup(const TiXmlElement* element, uint8_t byte4, uint8_t byte5)
{
    GroupEntry group{};
    const char* id = element->Attribute("id");
    PutInt32(&group[0], id != nullptr ? ReadXmlInt(id) : -1);
    group[4] = byte4;
    group[5] = byte5;
    return group;
}

struct CharacterArtTables
{
    std::vector<PartEntry> parts;
    std::vector<GroupEntry> partGroups;
    std::vector<GroupEntry> colourGroups;
    std::vector<GroupEntry> colourChoices;
};

void ReadChooseColour(const TiXmlElement* element, CharacterArtTables& tables)
{
    const size_t first = tables.colourChoices.size();
    for (const TiXmlElement* choice = element->FirstChildElement("colorchoice"); choice != nullptr;
         choice = choice->NextSiblingElement("colorchoice"))
    {
        if (choice->Attribute("diffuse") == nullptr || choice->Attribute("specular") == nullptr)
            continue;
        if (tables.colourChoices.size() >= kMaxByteIndexed)
            break;
        tables.colourChoices.push_back(ColourChoice(choice));
    }
    tables.colourGroups.push_back(MakeGroup(element, static_cast<uint8_t>(first),
                                            static_cast<uint8_t>(tables.colourChoices.size() - first)));
}

void ReadChoosePart(Database& db, const TiXmlElement* element, CharacterArtTables& tables)
{
    if (tables.partGroups.size() >= kMaxByteIndexed)
        return;
    const auto group = static_cast<uint8_t>(tables.partGroups.size());
    int choices = 0;
    for (const TiXmlElement* choice = element->FirstChildElement("partchoice"); choice != nullptr;
         choice = choice->NextSiblingElement("partchoice"))
    {
        if (choices >= kMaxByteIndexed)
            break;
        for (const TiXmlElement* part = choice->FirstChildElement("figpart"); part != nullptr;
             part = part->NextSiblingElement("figpart"))
        {
            PartEntry entry;
            if (!ReadCharacterPart(db, part, entry.data()))
                continue;
            entry[24] = group;
            entry[25] = static_cast<uint8_t>(choices);
            tables.parts.push_back(entry);
        }
        ++choices;
    }
    tables.partGroups.push_back(MakeGroup(element, static_cast<uint8_t>(choices), 0));
}

// The record's fixed fields as read, before the tables.
struct CharacterArtHeader
{
    int32_t race = 0;
    int32_t gender = 0;
    char skeleton[kSkeletonNameSize] = {};
    int32_t animation = -1;
    float gloss = 0.0f;
};

void ReadRootAttributes(const TiXmlElement* root, CharacterArtHeader& header)
{
    if (const char* race = root->Attribute("race"))
    {
        header.race = GetRaceIndex(race);
        if (header.race < 0)
            header.race = 0;
    }
    if (const char* gender = root->Attribute("gender"))
        header.gender = GetGenderIndex(gender);
    const RaceRecord* race = GetRaceRecord(header.race);
    bool allowed = false;
    for (int32_t i = 0; i < race->genderCount && i < 3; ++i)
        allowed = allowed || race->allowedGenders[i] == header.gender;
    if (!allowed)
        header.gender = race->allowedGenders[0];

    if (const char* skeleton = root->Attribute("skeleton"))
    {
        if (std::strlen(skeleton) < kSkeletonNameSize)
            SafeStrCopy(header.skeleton, kSkeletonNameSize, skeleton);
    }
    else
    {
        const GenderRecord* gender = GetGenderRecord(header.gender);
        SafeStrCopy(header.skeleton, kSkeletonNameSize, race->abbreviation);
        SafeStrCat(header.skeleton, kSkeletonNameSize, gender != nullptr ? gender->abbreviation : "");
    }

    const char* animation = root->Attribute("animation");
    header.animation = animation != nullptr ? ReadXmlInt(animation) : -1;
    if (header.animation < 0)
        header.animation =
            header.gender >= 0 && header.gender < 3 ? race->defaultAnimation[header.gender] : -1;
}

template <class Entry> uint8_t* CopyTable(uint8_t* at, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries)
    {
        std::memcpy(at, entry.data(), entry.size());
        at += entry.size();
    }
    return at;
}
} // namespace

bool ReadCharacterPart(Database& db, const TiXmlElement* element, uint8_t* entry)
{
    std::memset(entry, 0, kCharacterPartSize);
    const char* name = element->Attribute("name");
    if (name == nullptr)
        return false;
    PutInt32(entry, GetFigurePartIndex(db, name, true));
    std::memset(entry + 24, 0xFF, 4);
    for (const TiXmlElement* tint = element->FirstChildElement(); tint != nullptr;
         tint = tint->NextSiblingElement())
    {
        const char* kind = tint->Value();
        const bool specular = std::strcmp(kind, "speculartint") == 0;
        if (!specular && std::strcmp(kind, "tint") != 0 && std::strcmp(kind, "diffusetint") != 0)
            continue;
        int firstChannel = 0, lastChannel = 1;
        if (const char* channelText = tint->Attribute("channel"))
        {
            const int32_t channel = ReadXmlInt(channelText);
            if (channel >= 2)
                continue;
            if (channel >= 0)
                firstChannel = lastChannel = channel;
        }
        if (const char* variant = tint->Attribute("var_id"))
        {
            for (int channel = firstChannel; channel <= lastChannel; ++channel)
                entry[26 + channel] = static_cast<uint8_t>(static_cast<int64_t>(ReadXmlInt(variant)) - 1);
        }
        const char* colourText = tint->Attribute("color");
        if (colourText == nullptr)
            continue;
        const uint32_t colour = ReadXmlColour(colourText);
        const uint8_t intensity = ReadIntensityAttribute(tint, "intensity");
        for (int channel = firstChannel; channel <= lastChannel; ++channel)
        {
            uint8_t* at = entry + (specular ? 16 : 8) + 4 * channel;
            PutColour(at, colour);
            at[3] = intensity;
        }
    }
    return true;
}

std::unique_ptr<uint8_t[]> ReadCharacterArt(Database& db, const TiXmlDocument* document)
{
    CharacterArtHeader header;
    CharacterArtTables tables;
    const TiXmlElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
    if (root != nullptr && std::strcmp(root->Value(), "characterart") == 0)
    {
        ReadRootAttributes(root, header);
        for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement())
        {
            const char* name = child->Value();
            if (std::strcmp(name, "choosecolor") == 0)
            {
                ReadChooseColour(child, tables);
            }
            else if (std::strcmp(name, "choosepart") == 0)
            {
                ReadChoosePart(db, child, tables);
            }
            else if (std::strcmp(name, "figpart") == 0)
            {
                PartEntry entry;
                if (ReadCharacterPart(db, child, entry.data()))
                {
                    entry[24] = kOutsideGroups;
                    entry[25] = kOutsideGroups;
                    tables.parts.push_back(entry);
                }
            }
            else if (std::strcmp(name, "specular") == 0)
            {
                const char* gloss = child->Attribute("gloss");
                const float value = gloss != nullptr ? ReadXmlFloat(gloss) : 0.0f;
                if (value >= 1.0f)
                    header.gloss = value;
            }
        }
    }

    const size_t partsOffset = kCharacterArtHeaderSize;
    const size_t partGroupsOffset = partsOffset + kCharacterPartSize * tables.parts.size();
    const size_t colourGroupsOffset = partGroupsOffset + kPartGroupSize * tables.partGroups.size();
    const size_t colourChoicesOffset = colourGroupsOffset + kColourGroupSize * tables.colourGroups.size();
    const size_t size = colourChoicesOffset + kColourChoiceSize * tables.colourChoices.size();
    auto record = std::make_unique<uint8_t[]>(size);
    uint8_t* r = record.get();
    PutInt32(r, -1);
    PutInt32(r + kArtRace, header.race);
    PutInt32(r + kArtGender, header.gender);
    std::memcpy(r + kArtSkeleton, header.skeleton, kSkeletonNameSize);
    PutInt32(r + kArtAnimation, header.animation);
    PutFloat(r + kArtGloss, header.gloss);
    const size_t counts[4] = {tables.parts.size(), tables.partGroups.size(), tables.colourGroups.size(),
                              tables.colourChoices.size()};
    const size_t offsets[4] = {partsOffset, partGroupsOffset, colourGroupsOffset, colourChoicesOffset};
    for (int table = 0; table < 4; ++table)
    {
        PutInt32(r + kArtParts + 8 * table, static_cast<int32_t>(counts[table]));
        PutInt32(r + kArtParts + 8 * table + 4, static_cast<int32_t>(offsets[table]));
    }
    uint8_t* at = r + partsOffset;
    at = CopyTable(at, tables.parts);
    at = CopyTable(at, tables.partGroups);
    at = CopyTable(at, tables.colourGroups);
    CopyTable(at, tables.colourChoices);
    return record;
}

std::unique_ptr<uint8_t[]> ParseCharacterArtFile(Database& db, const char* text, size_t length)
{
    const std::unique_ptr<TiXmlDocument> document = ParseXmlBuffer(text, length);
    if (document == nullptr)
        return nullptr;
    return ReadCharacterArt(db, document.get());
}

size_t CharacterArtSize(const uint8_t* record)
{
    return kCharacterArtHeaderSize +
           kCharacterPartSize * static_cast<uint32_t>(GetInt32(record + kArtParts)) +
           kPartGroupSize * static_cast<uint32_t>(GetInt32(record + kArtPartGroups)) +
           kColourGroupSize * static_cast<uint32_t>(GetInt32(record + kArtColourGroups)) +
           kColourChoiceSize * static_cast<uint32_t>(GetInt32(record + kArtColourChoices));
}

int32_t GetCharacterArtIndex(Database& db, const char* name, bool create)
{
    const int source = db.GetSourceIndex(name, create, CorvAssets::kKindFigures, 0, "characterart");
    if (source < 0)
        return -1;
    return db.sources[static_cast<size_t>(source)].record;
}

uint8_t* GetCharacterArt(Database& db, int32_t index)
{
    return db.characterArts.Get(index);
}

uint8_t* GetCharacterArtByName(Database& db, const char* name, bool create)
{
    return GetCharacterArt(db, GetCharacterArtIndex(db, name, create));
}

int32_t AddCharacterArt(Database& db, uint8_t* record)
{
    if (record == nullptr || db.IsInImage(record))
        return -1;
    if (GetInt32(record) != -1 || GetInt32(record + 4) != 0 || GetInt32(record + 8) != 0 ||
        GetInt32(record + 12) != 0)
        return -1;
    for (uint32_t i = 0; i < db.characterArts.Count(); ++i)
    {
        if (db.characterArts.Get(static_cast<int32_t>(i)) == record)
            return -1;
    }
    return AppendCharacterArt(db, record);
}

uint8_t* GetCharacterArtEntry(uint8_t* record, uint32_t table, uint32_t entrySize, int32_t entry)
{
    return record + GetInt32(record + table + 4) + static_cast<ptrdiff_t>(entrySize) * entry;
}

void SwapCharacterArtHeader(uint8_t* record)
{
    for (uint32_t offset = 0; offset < kCharacterArtHeaderSize; offset += 4)
    {
        if (offset == kArtGloss)
            SwapFloatInPlace(reinterpret_cast<float*>(record + offset));
        else if (offset != kArtSkeleton && offset != kArtSkeleton + 4)
            SwapInt32At(record + offset);
    }
}

void SwapCharacterPartEntry(uint8_t* entry)
{
    SwapInt32At(entry);
    SwapInt32At(entry + 4);
}

void SwapPartGroupEntry(uint8_t* entry)
{
    SwapInt32At(entry);
}

void SwapColourGroupEntry(uint8_t* entry)
{
    SwapInt32At(entry);
}

int32_t AppendCharacterArt(Database& db, uint8_t* record)
{
    return db.AppendRecord(db.characterArts, record);
}
} // namespace tessmor
