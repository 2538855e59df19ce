// Fuzz target: arbitrary text as each of the game-data tables (the first byte picks the table),
// then a lookup in every table.
#include "files/gamedata/GameData.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const auto table = static_cast<GameDataTable>(data[0] % kGameDataTableCount);
    // An exact-size copy, so that a read past the text is caught.
    const std::vector<char> text(data + 1, data + size);
    LoadGameDataTableFromText(table, text.data(), text.size());
    FindAbilityRecord(0);
    FindMobArtRecord(0);
    FindSkillRecord(1);
    FindBugReportRecord(1);
    FindWeaponAbilityRecord(0);
    FindLegacyTerrainRecord(0);
    FindLegacyContainerRecord(0);
    FindEquipConversion(0, 0);
    UnloadGameData();
    return 0;
}
