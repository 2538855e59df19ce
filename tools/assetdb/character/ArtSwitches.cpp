// Art switch records: the XML reader with its fill-in, lookups and byte order.
#include "tools/assetdb/character/ArtSwitches.h"

#include "assetdb/database/Database.h"
#include "tools/assetdb/character/CharacterMeshes.h"
#include "tools/assetdb/character/CharacterNames.h"
#include "tools/assetdb/character/RecordSwaps.h"
#include "tools/assetdb/character/XmlReading.h"

#include <tinyxml.h>

#include <cstring>

namespace tessmor
{
using CorvAssets::Database;

namespace
{
int32_t& Cell(int32_t* cells, int race, int gender)
{
    return cells[kSwitchGenders * race + gender];
}

// Fills the open cells of each race from its own other genders; the last filled gender wins.
bool FillWithinRaces(int32_t* cells)
{
    bool changed = false;
    for (int race = 0; race < kSwitchRaces; ++race)
    {
        for (int gender = 0; gender < kSwitchGenders; ++gender)
        {
            if (Cell(cells, race, gender) != -1)
                continue;
            for (int other = 0; other < kSwitchGenders; ++other)
            {
                if (Cell(cells, race, other) >= 0)
                {
                    Cell(cells, race, gender) = Cell(cells, race, other);
                    changed = true;
                }
            }
        }
    }
    return changed;
}

// Fills open cells from the race's two fallback races; cells filled earlier in this step count.
bool FillAcrossRaces(int32_t* cells)
{
    bool changed = false;
    for (int race = 0; race < kSwitchRaces; ++race)
    {
        const RaceRecord* record = GetRaceRecord(race);
        for (int gender = 0; gender < kSwitchGenders; ++gender)
        {
            if (Cell(cells, race, gender) != -1)
                continue;
            for (const int32_t fallback : record->fallbackRaces)
            {
                if (fallback >= 0 && fallback < kSwitchRaces && Cell(cells, fallback, gender) >= 0)
                {
                    Cell(cells, race, gender) = Cell(cells, fallback, gender);
                    changed = true;
                }
            }
        }
    }
    return changed;
}

// The value an "art" element names, or -1.
int32_t SwitchValue(Database& db, int32_t kind, const char* file)
{
    if (kind == kModelSwitch)
        return GetGeometryIndexByName(db, file, true);
    return db.GetSourceIndex(file, true, CorvAssets::kKindFigures, 0, "png");
}
} // namespace

bool FillSwitchCellsPass(int32_t* cells)
{
    const bool withinRaces = FillWithinRaces(cells);
    const bool acrossRaces = FillAcrossRaces(cells);
    return withinRaces || acrossRaces;
}

void FillSwitchCells(int32_t* cells)
{
    while (FillSwitchCellsPass(cells))
    {
    }
    for (int race = 0; race < kSwitchRaces; ++race)
    {
        for (int gender = 0; gender < kSwitchGenders; ++gender)
        {
            if (Cell(cells, race, gender) != -1)
                continue;
            for (int donor = 0; donor < kSwitchRaces; ++donor)
            {
                if (Cell(cells, donor, gender) >= 0)
                {
                    Cell(cells, race, gender) = Cell(cells, donor, gender);
                    break;
                }
            }
        }
    }
}

std::unique_ptr<uint8_t[]> ReadArtSwitch(Database& db, const TiXmlDocument& document)
{
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return nullptr;
    int32_t kind;
    if (std::strcmp(root->Value(), "modelswitch") == 0)
        kind = kModelSwitch;
    else if (std::strcmp(root->Value(), "imageswitch") == 0)
        kind = kImageSwitch;
    else
        return nullptr;

    int32_t cells[kSwitchCells];
    for (int32_t& cell : cells)
        cell = -1;
    for (const TiXmlElement* art = root->FirstChildElement("art"); art != nullptr;
         art = art->NextSiblingElement("art"))
    {
        int raceFirst = 0, raceLast = kSwitchRaces - 1;
        if (const char* race = art->Attribute("race"))
        {
            raceFirst = raceLast = GetRaceIndex(race);
            if (raceFirst < 0)
                continue;
        }
        int genderFirst = 0, genderLast = kSwitchGenders - 1;
        if (const char* gender = art->Attribute("gender"))
        {
            genderFirst = genderLast = GetGenderIndex(gender);
            if (genderFirst < 0)
                continue;
        }
        const char* file = art->Attribute("file");
        if (file == nullptr)
            continue;
        const int32_t value = SwitchValue(db, kind, file);
        if (value < 0)
            continue;
        for (int race = raceFirst; race <= raceLast; ++race)
        {
            for (int gender = genderFirst; gender <= genderLast; ++gender)
                Cell(cells, race, gender) = value;
        }
    }
    FillSwitchCells(cells);

    auto record = std::make_unique<uint8_t[]>(kArtSwitchRecordSize);
    PutInt32(&record[0], kind);
    PutInt32(&record[4], -1);
    for (int race = 0; race < kSwitchRaces; ++race)
    {
        for (int gender = 0; gender < kSwitchGenders; ++gender)
            PutInt32(&record[SwitchCellOffset(race, gender)], Cell(cells, race, gender));
    }
    return record;
}

std::unique_ptr<uint8_t[]> ParseArtSwitchFile(Database& db, const char* text, size_t length)
{
    const std::unique_ptr<TiXmlDocument> document = ParseXmlBuffer(text, length);
    if (document == nullptr)
        return nullptr;
    return ReadArtSwitch(db, *document);
}

int32_t GetSwitchIndex(Database& db, const char* name, bool create, const char* extension)
{
    const int source = db.GetSourceIndex(name, create, CorvAssets::kKindFigures, 0, extension);
    if (source < 0)
        return -1;
    const int32_t record = db.sources[static_cast<size_t>(source)].record;
    return record >= 0 ? record : -1;
}

uint8_t* GetSwitch(Database& db, int32_t index, int32_t kind)
{
    uint8_t* record = db.artSwitches.Get(index);
    if (record == nullptr || GetInt32(record) != kind)
        return nullptr;
    return record;
}

uint8_t* FindSwitch(Database& db, const char* name, bool create, const char* extension, int32_t kind)
{
    return GetSwitch(db, GetSwitchIndex(db, name, create, extension), kind);
}

int32_t GetModelSwitchIndex(Database& db, const char* name, bool create)
{
    return GetSwitchIndex(db, name, create, "modelswitch");
}

int32_t GetImageSwitchIndex(Database& db, const char* name, bool create)
{
    return GetSwitchIndex(db, name, create, "imageswitch");
}

uint8_t* FindModelSwitch(Database& db, const char* name)
{
    return FindSwitch(db, name, false, "modelswitch", kModelSwitch);
}

uint8_t* FindImageSwitch(Database& db, const char* name)
{
    return FindSwitch(db, name, false, "imageswitch", kImageSwitch);
}

uint8_t* GetModelSwitch(Database& db, int32_t index)
{
    return GetSwitch(db, index, kModelSwitch);
}

uint8_t* GetImageSwitch(Database& db, int32_t index)
{
    return GetSwitch(db, index, kImageSwitch);
}

void SwapArtSwitchRecord(uint8_t* record)
{
    for (uint32_t offset = 0; offset < kArtSwitchRecordSize; offset += 4)
        SwapInt32At(record + offset);
}

int32_t AppendArtSwitch(Database& db, uint8_t* record)
{
    return db.AppendRecord(db.artSwitches, record);
}
} // namespace tessmor
