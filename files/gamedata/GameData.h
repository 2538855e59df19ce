// The eight game-data tables under "data/gamedata/": comma-separated rows parsed once at
// start-up into maps keyed by the first column(s), asked by id, emptied at shutdown. Lookups
// answer a pointer into the table, valid until the table is emptied; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct AbilityRecord
{
    char text[512];
    char name[64];
    int32_t values[8];
    // Compared by the users with "Current" and "Self".
    char targetMode[64];
};

struct MobArtRecord
{
    char name[64];
};

struct SkillRecord
{
    int32_t nameTextId;
    int32_t descriptionTextId;
    int32_t value3;
    int32_t entitlementMask;
    int32_t iconId;
};

struct BugReportRecord
{
    int32_t nameTextId;
    int32_t serverId;
};

struct WeaponAbilityRecord
{
    int32_t value1;
    int32_t value2;
};

struct LegacyTerrainRecord
{
    int32_t value1;
    int32_t value2;
};

struct LegacyContainerRecord
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    char textureName[64];
};

struct EquipConversionRecord
{
    int32_t x;
    int32_t y;
    int32_t z;
};

// The tables in their load order.
enum class GameDataTable
{
    Abilities,
    MobArt,
    SkillData,
    BugReport,
    WeaponAbility,
    LegacyTerrainMap,
    LegacyContainers,
    EquipConv,
};
constexpr size_t kGameDataTableCount = 8;

// The table's file name, e.g. "data/gamedata/abilities.csv".
const char* GetGameDataFileName(GameDataTable table);
// Parses a table's text (what its loader does with the file's bytes) into its map, keeping
// what it holds already; false for empty text.
bool LoadGameDataTableFromText(GameDataTable table, const char* text, size_t size);
// Empties one table.
void ClearGameDataTable(GameDataTable table);

// Loads all eight tables in order, logging the start and the end.
void LoadGameData();
void UnloadGameData();

// Each loader opens its file in the package archives; false, with the error line "Failed to
// open data file: <name>!", when the file is missing or empty.
bool LoadAbilitiesTable();
bool LoadMobArtTable();
bool LoadSkillDataTable();
bool LoadBugReportTable();
bool LoadWeaponAbilityTable();
bool LoadLegacyTerrainMapTable();
bool LoadLegacyContainersTable();
bool LoadEquipConvTable();

// Each reload empties its table and runs its loader again.
bool ReloadAbilitiesTable();
bool ReloadMobArtTable();
bool ReloadSkillDataTable();
bool ReloadBugReportTable();
bool ReloadWeaponAbilityTable();
bool ReloadLegacyTerrainMapTable();
bool ReloadLegacyContainersTable();
bool ReloadEquipConvTable();

// Null when the table has no row for the key.
const AbilityRecord* FindAbilityRecord(uint32_t id);
const MobArtRecord* FindMobArtRecord(uint32_t id);
const SkillRecord* FindSkillRecord(uint32_t id);
const BugReportRecord* FindBugReportRecord(uint32_t id);
const WeaponAbilityRecord* FindWeaponAbilityRecord(uint32_t id);
const LegacyTerrainRecord* FindLegacyTerrainRecord(uint32_t id);
const LegacyContainerRecord* FindLegacyContainerRecord(uint32_t id);
// The row whose first two columns are (a, b), asked as (b, a).
const EquipConversionRecord* FindEquipConversion(uint32_t b, uint32_t a);
