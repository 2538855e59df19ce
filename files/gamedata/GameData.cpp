// Parsing of the game-data tables: integer columns are popped as fields and read by atoi rules,
// text columns are split off the front of the line and cut to their buffers.
#include "files/gamedata/GameData.h"

#include "core/text/CsvField.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"

#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace
{
// The fields of one line, taken off its front in column order.
class CsvRow
{
public:
    explicit CsvRow(const char* line)
    {
        std::strncpy(m_line, line, sizeof(m_line) - 1);
        m_line[sizeof(m_line) - 1] = 0;
    }

    int32_t Int()
    {
        int32_t value = 0;
        if (!CsvParseIntField(&value, m_line))
            value = 0;
        return value;
    }

    template <size_t N> void Text(char (&buffer)[N]) { Split(buffer, N); }

    void Skip()
    {
        char scratch[512];
        Split(scratch, sizeof(scratch));
    }

private:
    void Split(char* buffer, size_t size)
    {
        buffer[0] = 0;
        const uint32_t consumed = CsvSplitField(m_line, buffer, static_cast<uint32_t>(size));
        std::memmove(m_line, m_line + consumed, std::strlen(m_line + consumed) + 1);
    }

    char m_line[2048];
};

std::map<uint32_t, AbilityRecord> g_abilities;
std::map<uint32_t, MobArtRecord> g_mobArt;
std::map<uint32_t, SkillRecord> g_skills;
std::map<uint32_t, BugReportRecord> g_bugReports;
std::map<uint32_t, WeaponAbilityRecord> g_weaponAbilities;
std::map<uint32_t, LegacyTerrainRecord> g_legacyTerrain;
std::map<uint32_t, LegacyContainerRecord> g_legacyContainers;
// Keyed by (second column, first column).
std::map<std::pair<uint32_t, uint32_t>, EquipConversionRecord> g_equipConversions;

uint32_t Key(int32_t value)
{
    return static_cast<uint32_t>(value);
}

void ParseAbility(CsvRow& row)
{
    const uint32_t id = Key(row.Int());
    AbilityRecord record{};
    row.Skip();
    row.Text(record.text);
    row.Text(record.name);
    for (int32_t& value : record.values)
        value = row.Int();
    row.Text(record.targetMode);
    g_abilities.insert_or_assign(id, record);
}

void ParseMobArt(CsvRow& row)
{
    const uint32_t id = Key(row.Int());
    MobArtRecord record{};
    row.Text(record.name);
    row.Skip();
    g_mobArt.insert_or_assign(id, record);
}

void ParseSkill(CsvRow& row)
{
    const uint32_t id = Key(row.Int());
    SkillRecord record{};
    record.nameTextId = row.Int();
    record.descriptionTextId = row.Int();
    record.value3 = row.Int();
    row.Skip();
    record.entitlementMask = row.Int();
    row.Skip();
    record.iconId = row.Int();
    g_skills.insert_or_assign(id, record);
}

void ParseBugReport(CsvRow& row)
{
    const uint32_t id = Key(row.Int());
    BugReportRecord record{};
    record.nameTextId = row.Int();
    row.Skip();
    record.serverId = row.Int();
    g_bugReports.insert_or_assign(id, record);
}

void ParseWeaponAbility(CsvRow& row)
{
    const uint32_t id = Key(row.Int());
    WeaponAbilityRecord record{};
    row.Skip();
    row.Skip();
    record.value1 = row.Int();
    record.value2 = row.Int();
    g_weaponAbilities.insert_or_assign(id, record);
}

void ParseLegacyTerrain(CsvRow& row)
{
    const uint32_t id = Key(row.Int());
    LegacyTerrainRecord record{};
    record.value1 = row.Int();
    record.value2 = row.Int();
    g_legacyTerrain.insert_or_assign(id, record);
}

void ParseLegacyContainer(CsvRow& row)
{
    const uint32_t id = Key(row.Int());
    LegacyContainerRecord record{};
    record.left = row.Int();
    record.top = row.Int();
    record.right = row.Int();
    record.bottom = row.Int();
    row.Text(record.textureName);
    g_legacyContainers.insert_or_assign(id, record);
}

void ParseEquipConv(CsvRow& row)
{
    const uint32_t a = Key(row.Int());
    const uint32_t b = Key(row.Int());
    EquipConversionRecord record{};
    record.x = row.Int();
    record.y = row.Int();
    record.z = row.Int();
    g_equipConversions.insert_or_assign(std::make_pair(b, a), record);
}

struct TableInfo
{
    const char* fileName;
    int headerLines;
    void (*parse)(CsvRow& row);
    void (*clear)();
};

constexpr TableInfo kTables[kGameDataTableCount] = {
    {"data/gamedata/abilities.csv", 2, &ParseAbility, [] { g_abilities.clear(); }},
    {"data/gamedata/mobart.csv", 1, &ParseMobArt, [] { g_mobArt.clear(); }},
    {"data/gamedata/skilldata.csv", 1, &ParseSkill, [] { g_skills.clear(); }},
    {"data/gamedata/bugreport.csv", 1, &ParseBugReport, [] { g_bugReports.clear(); }},
    {"data/gamedata/weaponability.csv", 1, &ParseWeaponAbility, [] { g_weaponAbilities.clear(); }},
    {"data/gamedata/legacyterrainmap.csv", 1, &ParseLegacyTerrain, [] { g_legacyTerrain.clear(); }},
    {"data/gamedata/legacycontainers.csv", 1, &ParseLegacyContainer, [] { g_legacyContainers.clear(); }},
    {"data/gamedata/equipconv.csv", 1, &ParseEquipConv, [] { g_equipConversions.clear(); }},
};

const TableInfo& Info(GameDataTable table)
{
    return kTables[static_cast<size_t>(table)];
}

void ParseLines(const TableInfo& info, TextBuffer& buffer)
{
    TextLineReader reader(&buffer, info.headerLines);
    while (reader.NextLine())
    {
        CsvRow row(reader.GetLine());
        info.parse(row);
    }
}

bool LoadTable(GameDataTable table)
{
    const TableInfo& info = Info(table);
    const std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(info.fileName, FileSystem::kLookupDefault);
    TextBuffer buffer(file.get());
    if (!file || !buffer.HasData())
    {
        FileLogPrintf(FileLogLevel::Error, "Failed to open data file: %s!\n", info.fileName);
        return false;
    }
    ParseLines(info, buffer);
    return true;
}

bool ReloadTable(GameDataTable table)
{
    ClearGameDataTable(table);
    return LoadTable(table);
}

template <typename Map>
const typename Map::mapped_type* Find(const Map& map, const typename Map::key_type& key)
{
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}
} // namespace

const char* GetGameDataFileName(GameDataTable table)
{
    return Info(table).fileName;
}

bool LoadGameDataTableFromText(GameDataTable table, const char* text, size_t size)
{
    if (text == nullptr || size == 0 || size > INT32_MAX)
        return false;
    TextBuffer buffer(text, static_cast<int32_t>(size));
    ParseLines(Info(table), buffer);
    return true;
}

void ClearGameDataTable(GameDataTable table)
{
    Info(table).clear();
}

void LoadGameData()
{
    FileLogPrintf(FileLogLevel::Info, "Loading game data...\n");
    for (size_t i = 0; i < kGameDataTableCount; ++i)
        LoadTable(static_cast<GameDataTable>(i));
    FileLogPrintf(FileLogLevel::Info, "Data load complete.\n");
}

void UnloadGameData()
{
    for (const TableInfo& info : kTables)
        info.clear();
}

bool LoadAbilitiesTable()
{
    return LoadTable(GameDataTable::Abilities);
}
bool LoadMobArtTable()
{
    return LoadTable(GameDataTable::MobArt);
}
bool LoadSkillDataTable()
{
    return LoadTable(GameDataTable::SkillData);
}
bool LoadBugReportTable()
{
    return LoadTable(GameDataTable::BugReport);
}
bool LoadWeaponAbilityTable()
{
    return LoadTable(GameDataTable::WeaponAbility);
}
bool LoadLegacyTerrainMapTable()
{
    return LoadTable(GameDataTable::LegacyTerrainMap);
}
bool LoadLegacyContainersTable()
{
    return LoadTable(GameDataTable::LegacyContainers);
}
bool LoadEquipConvTable()
{
    return LoadTable(GameDataTable::EquipConv);
}

bool ReloadAbilitiesTable()
{
    return ReloadTable(GameDataTable::Abilities);
}
bool ReloadMobArtTable()
{
    return ReloadTable(GameDataTable::MobArt);
}
bool ReloadSkillDataTable()
{
    return ReloadTable(GameDataTable::SkillData);
}
bool ReloadBugReportTable()
{
    return ReloadTable(GameDataTable::BugReport);
}
bool ReloadWeaponAbilityTable()
{
    return ReloadTable(GameDataTable::WeaponAbility);
}
bool ReloadLegacyTerrainMapTable()
{
    return ReloadTable(GameDataTable::LegacyTerrainMap);
}
bool ReloadLegacyContainersTable()
{
    return ReloadTable(GameDataTable::LegacyContainers);
}
bool ReloadEquipConvTable()
{
    return ReloadTable(GameDataTable::EquipConv);
}

const AbilityRecord* FindAbilityRecord(uint32_t id)
{
    return Find(g_abilities, id);
}
const MobArtRecord* FindMobArtRecord(uint32_t id)
{
    return Find(g_mobArt, id);
}
const SkillRecord* FindSkillRecord(uint32_t id)
{
    return Find(g_skills, id);
}
const BugReportRecord* FindBugReportRecord(uint32_t id)
{
    return Find(g_bugReports, id);
}
const WeaponAbilityRecord* FindWeaponAbilityRecord(uint32_t id)
{
    return Find(g_weaponAbilities, id);
}
const LegacyTerrainRecord* FindLegacyTerrainRecord(uint32_t id)
{
    return Find(g_legacyTerrain, id);
}
const LegacyContainerRecord* FindLegacyContainerRecord(uint32_t id)
{
    return Find(g_legacyContainers, id);
}

const EquipConversionRecord* FindEquipConversion(uint32_t b, uint32_t a)
{
    return Find(g_equipConversions, std::make_pair(b, a));
}
