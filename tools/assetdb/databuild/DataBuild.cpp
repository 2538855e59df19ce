// The data-build driver: the scan pass over the sources, the thirteen stages of the check pass
// with their console texts, the progress bar and the crash guard.
#include "tools/assetdb/databuild/DataBuild.h"

#include "assetdb/database/Database.h"
#include "core/text/StringCompare.h"
#include "core/threads/Clock.h"
#include "platform/CrashSignals.h"
#include "tools/assetdb/character/ArtSwitches.h"
#include "tools/assetdb/character/CharacterArt.h"
#include "tools/assetdb/character/CharacterMeshes.h"
#include "tools/assetdb/character/Decals.h"
#include "tools/assetdb/character/FigureParts.h"
#include "tools/assetdb/character/Fixtures.h"
#include "tools/assetdb/zones/LightmapRecords.h"
#include "tools/assetdb/zones/PatchRecords.h"
#include "tools/assetdb/zones/RegionBuilds.h"
#include "tools/assetdb/zones/SkyDomes.h"
#include "tools/assetdb/zones/SkyLights.h"
#include "tools/assetdb/zones/TextureRecords.h"

#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace tessmor
{
namespace
{
using CorvAssets::Database;

constexpr int kBarFullColumns = 40;
constexpr int kBarTimePrinted = 41; // the elapsed time has been printed

constexpr const char* kScanFailureBanner = "\n\nFAILURE SCANNING DATA.\nFIX THE PROBLEM AND BUILD AGAIN.\n"
                                           "DO NOT PUSH THIS DATA TO THE PATCHER IN ITS PRESENT STATE.\n\n";
constexpr const char* kRebuildFailureBanner =
    "\n\nFAILURE REBUILDING DATA.\nFIX THE PROBLEM AND BUILD AGAIN.\n"
    "DO NOT PUSH THIS DATA TO THE PATCHER IN ITS PRESENT STATE.\n\n";
constexpr const char* kBuildFaultLine = "\nfatal fault during the data build\n";

// Figure part components: count and offset words of the header, and the seven channel pairs
// of a component as (first word, second word) in channel order: mask, diffuse, specular, first
// tint, second tint, glow, normal.
constexpr uint32_t kFigurePartComponentCountByte = 24;
constexpr uint32_t kFigurePartComponentOffsetByte = 28;
constexpr int kDecalChannelCount = 7;
constexpr uint32_t kComponentVariantByte = 2; // signed 16 bits
// Region build records keep their number in word 3; lightmaps their source in word 5.
constexpr uint32_t kRegionBuildNumberWord = 3;
constexpr uint32_t kLightmapRecordSourceWord = 5;
// Decal records: the channel code in word 0 and the three slot sources in words 3, 7 and 11.
constexpr uint32_t kDecalRecordSlotWords[3] = {3, 7, 11};

FILE* s_buildStream = nullptr;
uint64_t s_barStartMs = 0;
int s_barColumns = 0;
const ScanReaders* s_scanReaders = nullptr;
const CheckPassHooks* s_checkHooks = nullptr;

// What the crash handler tells the operator: which pass a fault interrupted.
enum : int
{
    kBuildPhaseIdle = 0,
    kBuildPhaseScanning = 1,
    kBuildPhaseChecking = 2,
};
volatile sig_atomic_t s_buildPhase = kBuildPhaseIdle;

FILE* BuildStream()
{
    return s_buildStream != nullptr ? s_buildStream : stderr;
}

__attribute__((format(printf, 1, 2))) void BuildPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(BuildStream(), format, args);
    va_end(args);
    std::fflush(BuildStream());
}

void BuildText(const char* text)
{
    std::fputs(text, BuildStream());
    std::fflush(BuildStream());
}

int BuildInt(size_t count)
{
    return static_cast<int>(count);
}

void WriteFaultText(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void OnDataBuildFault(const CrashContext&)
{
    WriteFaultText(kBuildFaultLine);
    if (s_buildPhase == kBuildPhaseScanning)
        WriteFaultText(kScanFailureBanner);
    else if (s_buildPhase == kBuildPhaseChecking)
        WriteFaultText(kRebuildFailureBanner);
}

// Runs one step under the crash guard: false when it threw.
template <typename Step> bool RunBuildGuarded(BuildStage stage, int32_t index, Step&& step)
{
    try
    {
        if (s_checkHooks != nullptr && s_checkHooks->guardedStep)
            s_checkHooks->guardedStep(stage, index);
        step();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool HookSelects(BuildStage stage, int32_t index)
{
    return s_checkHooks != nullptr && s_checkHooks->selects && s_checkHooks->selects(stage, index);
}

// The name of the source that a record's word names; the source list's own texts for none.
const char* BuildRecordSourceName(Database& db, const RecordTable& table, int32_t index, uint32_t word)
{
    const uint8_t* record = table.Get(index);
    return db.GetSourceName(record != nullptr ? static_cast<int32_t>(ReadRecordWord(record, word)) : -1);
}

// ---- Scan pass ---------------------------------------------------------------------------

// The region number a layout source's name gives from its seventh character on, digits only
// (0 when there are none); clamped rather than wrapped when too long.
int32_t ScannedRegionNumber(const char* name)
{
    if (std::strlen(name) <= 6)
        return 0;
    int64_t number = 0;
    for (const char* c = name + 6; *c >= '0' && *c <= '9'; ++c)
    {
        number = number * 10 + (*c - '0');
        if (number > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(number);
}

void ScanOneSource(Database& db, const ScanReaders& readers, uint8_t kind, uint16_t zone, const char* name,
                   const char* extension)
{
    switch (kind)
    {
    case CorvAssets::kKindFigures:
        if (std::strcmp(extension, "figpart") == 0)
            readers.figurePart(db, name, false);
        else if (std::strcmp(extension, "modelswitch") == 0 || std::strcmp(extension, "imageswitch") == 0)
            readers.artSwitch(db, name, false, extension);
        else if (std::strcmp(extension, "nif") == 0)
            readers.geometry(db, name, false);
        else if (std::strcmp(extension, "characterart") == 0)
            readers.characterArt(db, name, false);
        break;
    case CorvAssets::kKindFixtures:
    case CorvAssets::kKindItems:
        if (std::strcmp(extension, "dds") == 0)
            readers.texture(&db, name, false, kind, zone);
        else if (std::strcmp(extension, "nif") == 0)
            readers.fixture(&db, false, kind, name);
        break;
    case CorvAssets::kKindSkies:
        if (std::strcmp(extension, "dds") == 0)
            readers.texture(&db, name, false, CorvAssets::kKindSkies, zone);
        else if (std::strcmp(extension, "nif") == 0)
            readers.fixture(&db, false, CorvAssets::kKindSkies, name);
        else if (std::strcmp(extension, "dome") == 0)
            readers.skyDome(db, false, name);
        else if (std::strcmp(extension, "light") == 0)
            readers.skyLight(db, false, name);
        else if (std::strcmp(extension, "post") == 0)
            readers.skyPost(db, false, name);
        else if (std::strcmp(extension, "day") == 0)
            readers.skySchedule(db, name);
        break;
    case CorvAssets::kKindZones:
        // "sector.dat" and every other name is passed over.
        if (StrIEquals(extension, "layout"))
        {
            const int32_t number = ScannedRegionNumber(name);
            if (number > 0)
                readers.region(db, number);
        }
        break;
    default:
        break; // lightmaps, kind 0 and unknown kinds: nothing
    }
}

// ---- Check pass ------------------------------------------------------------------------------

struct BuildCheckingStage
{
    BuildStage stage;
    RecordTable Database::*table;
    const char* checkLine;
    const char* upToDateLine; // null: none
    const char* rebuildLine;
    bool (*rebuild)(Database& db, int32_t index);
    void (*crashLine)(Database& db, int32_t index);
};

void PrintSkyScheduleCrash(Database& db, int32_t index)
{
    BuildPrint("\ncrash rebuilding sky schedule %d (%s)\n", index,
               BuildRecordSourceName(db, db.skySchedules, index, 0));
}

void PrintSkyDomeCrash(Database& db, int32_t index)
{
    BuildPrint("\ncrash rebuilding sky dome %d (%s)\n", index,
               BuildRecordSourceName(db, db.skyDomes, index, 0));
}

void PrintSkyLightCrash(Database& db, int32_t index)
{
    BuildPrint("\ncrash rebuilding sky light %d (%s)\n", index,
               BuildRecordSourceName(db, db.skyLights, index, 0));
}

void PrintFixtureCrash(Database& db, int32_t index)
{
    BuildPrint("\ncrash rebuilding fixture %d (%s)\n", index, GetFixtureName(&db, index));
}

void PrintPatchCrash(Database& db, int32_t index)
{
    const uint8_t* record = db.patches.Get(index);
    BuildPrint("\ncrash rebuilding patch %d (zone=%d x=%d y=%d)\n", index,
               record != nullptr ? PatchZone(record) : 0, record != nullptr ? PatchColumn(record) : 0,
               record != nullptr ? PatchRow(record) : 0);
}

void PrintRegionCrash(Database& db, int32_t index)
{
    const uint8_t* record = db.regions.Get(index);
    BuildPrint("\ncrash rebuilding region %d (number=%d)\n", index,
               record != nullptr ? static_cast<int32_t>(ReadRecordWord(record, kRegionBuildNumberWord)) : 0);
}

void PrintTextureCrash(Database& db, int32_t index)
{
    BuildPrint("\ncrash rebuilding texture %d (%s)\n", index,
               BuildRecordSourceName(db, db.textures, index, 0));
}

void PrintLightmapCrash(Database& db, int32_t index)
{
    const uint8_t* record = db.lightmaps.Get(index);
    const int32_t source =
        record != nullptr ? static_cast<int32_t>(ReadRecordWord(record, kLightmapRecordSourceWord)) : -1;
    int zone = 0;
    if (static_cast<uint32_t>(source) < db.sources.size() &&
        db.sources[static_cast<uint32_t>(source)].key != nullptr)
        zone = CorvAssets::SourceKeyZone(db.sources[static_cast<uint32_t>(source)].key);
    BuildPrint("\ncrash rebuilding lightmap %d (zone %d file %s)\n", index, zone, db.GetSourceName(source));
}

void PrintDecalCrash(Database& db, int32_t index)
{
    const uint8_t* record = db.decals.Get(index);
    int32_t slots[3] = {-1, -1, -1};
    for (int slot = 0; slot < 3 && record != nullptr; ++slot)
        slots[slot] = static_cast<int32_t>(ReadRecordWord(record, kDecalRecordSlotWords[slot]));
    BuildPrint("\ncrash rebuilding decal %d (%d:%s:%s:%s)\n", index,
               record != nullptr ? static_cast<int32_t>(ReadRecordWord(record, 0)) : 0,
               db.GetSourceName(slots[0]), db.GetSourceName(slots[1]), db.GetSourceName(slots[2]));
}

void PrintCharacterMeshCrash(Database& db, int32_t index)
{
    BuildPrint("\ncrash rebuilding character messh %d (%s)\n", index,
               db.GetSourceName(GetCharacterMeshSource(db, index)));
}

const BuildCheckingStage kStageSkySchedules = {
    BuildStage::SkySchedules,     &Database::skySchedules,         "Checking %d sky schedules: ",
    "Sky schedules up to date\n", "Rebuilding %d sky schedules: ", tessmor::RebuildSkySchedule,
    PrintSkyScheduleCrash};
const BuildCheckingStage kStageSkyDomes = {
    BuildStage::SkyDomes,        &Database::skyDomes,     "Checking %d sky domes: ", "Sky domes up to date\n",
    "Rebuilding %d sky domes: ", tessmor::RebuildSkyDome, PrintSkyDomeCrash};
const BuildCheckingStage kStageSkyLights = {
    BuildStage::SkyLights,     &Database::skyLights,         "Checking %d sky lights: ",
    "Sky lights up to date\n", "Rebuilding %d sky lights: ", tessmor::RebuildSkyLight,
    PrintSkyLightCrash};
const BuildCheckingStage kStageFixtures = {
    BuildStage::Fixtures,       &Database::fixtures,
    "Checking %d fixtures: ",   "Fixtures up to date\n",
    "Rebuilding %d fixtures: ", [](Database& db, int32_t index) { return RebuildFixture(&db, index); },
    PrintFixtureCrash};
const BuildCheckingStage kStagePatches = {
    BuildStage::Patches,       &Database::patches, "Checking %d patches: ", "Patches up to date\n",
    "Rebuilding %d patches: ", RebuildIHMPatch,    PrintPatchCrash};
const BuildCheckingStage kStageRegions = {
    BuildStage::Regions,       &Database::regions,     "Checking %d regions: ", nullptr,
    "Rebuilding %d regions: ", tessmor::RebuildRegion, PrintRegionCrash};
const BuildCheckingStage kStageTextures = {
    BuildStage::Textures,       &Database::textures,
    "Checking %d textures: ",   "Textures up to date\n",
    "Rebuilding %d textures: ", [](Database& db, int32_t index) { return RebuildTexture(&db, index); },
    PrintTextureCrash};
const BuildCheckingStage kStageLightmaps = {BuildStage::Lightmaps,       &Database::lightmaps,
                                            "Checking %d lightmaps: ",   "Lightmaps up to date\n",
                                            "Rebuilding %d lightmaps: ", tessmor::RebuildLightmap,
                                            PrintLightmapCrash};
const BuildCheckingStage kStageDecals = {
    BuildStage::Decals,       &Database::decals,        "Checking %d decals: ", "Decals up to date\n",
    "Rebuilding %d decals: ", CorvAssets::RebuildDecal, PrintDecalCrash};
const BuildCheckingStage kStageCharacterMeshes = {
    BuildStage::CharacterMeshes,     &Database::characterMeshes,         "Checking %d character meshes: ",
    "Character meshes up to date\n", "Rebuilding %d character meshes: ", RebuildCharacterMesh,
    PrintCharacterMeshCrash};

bool RunBuildCheckingStage(Database& db, const BuildCheckingStage& stage, std::vector<int32_t>& rebuild)
{
    rebuild.clear();
    const int count = BuildInt((db.*stage.table).Count());
    BuildPrint(stage.checkLine, count);
    BarStart();
    for (int index = 0; index < count; ++index)
    {
        if (HookSelects(stage.stage, index))
            rebuild.push_back(index);
        BarUpdate(index + 1, count);
    }
    if (rebuild.empty())
    {
        if (stage.upToDateLine != nullptr)
            BuildText(stage.upToDateLine);
        return true;
    }
    const int listed = BuildInt(rebuild.size());
    BuildPrint(stage.rebuildLine, listed);
    BarStart();
    for (int position = 0; position < listed; ++position)
    {
        const int32_t index = rebuild[static_cast<size_t>(position)];
        if (!RunBuildGuarded(stage.stage, index, [&] { stage.rebuild(db, index); }))
        {
            stage.crashLine(db, index);
            return false;
        }
        BarUpdate(position + 1, listed);
    }
    return true;
}

bool UpdateCharacterArts(Database& db)
{
    const int count = BuildInt(db.characterArts.Count());
    BuildPrint("Updating %d characters: ", count);
    BarStart();
    for (int index = 0; index < count; ++index)
    {
        if (!RunBuildGuarded(BuildStage::CharacterArts, index, [&] { GetCharacterArt(db, index); }))
        {
            BuildPrint("\ncrash updating character %d (%s)\n", index,
                       BuildRecordSourceName(db, db.characterArts, index, 0));
            return false;
        }
        BarUpdate(index + 1, count);
    }
    return true;
}

// A record read from the database file is trusted for nothing: its components must lie inside
// the image. Records made while the database is open were laid out by the reader.
bool FigurePartComponentsFit(const Database& db, const uint8_t* record, int32_t count, int32_t offset)
{
    if (!db.IsInImage(record))
        return true;
    if (offset < 0)
        return false;
    const auto start = static_cast<uint64_t>(record - db.image) + static_cast<uint64_t>(offset);
    const auto end = start + static_cast<uint64_t>(count) * kFigurePartDecalSize;
    return end <= static_cast<uint64_t>(db.imageEnd - db.image);
}

// The cells (race, gender) of one channel: an image switch when the pair's first word is
// negative, else the pair itself for every race (none and male the first word, female the
// second).
void FillDecalChannel(Database& db, int32_t first, int32_t second,
                      int32_t cells[kSwitchRaces][kSwitchGenders])
{
    if (first < 0)
    {
        const uint8_t* table = GetSwitch(db, second, kImageSwitch);
        for (int race = 0; race < kSwitchRaces; ++race)
        {
            for (int gender = 0; gender < kSwitchGenders; ++gender)
                cells[race][gender] =
                    table != nullptr
                        ? static_cast<int32_t>(ReadRecordWord(table + SwitchCellOffset(race, gender), 0))
                        : -1;
        }
        return;
    }
    for (int race = 0; race < kSwitchRaces; ++race)
    {
        cells[race][0] = first;
        cells[race][1] = first;
        cells[race][2] = second;
    }
}

void RegisterFigurePartDecals(Database& db, uint8_t* record)
{
    const auto count = static_cast<int32_t>(ReadRecordWord(record + kFigurePartComponentCountByte, 0));
    const auto offset = static_cast<int32_t>(ReadRecordWord(record + kFigurePartComponentOffsetByte, 0));
    if (count <= 0 || !FigurePartComponentsFit(db, record, count, offset))
        return;
    for (int32_t component = 0; component < count; ++component)
    {
        const uint8_t* entry = GetFigurePartDecal(record, component);
        int32_t cells[kDecalChannelCount][kSwitchRaces][kSwitchGenders];
        for (int channel = 0; channel < kDecalChannelCount; ++channel)
        {
            const auto first =
                static_cast<int32_t>(ReadRecordWord(entry, 1u + 2u * static_cast<uint32_t>(channel)));
            const auto second =
                static_cast<int32_t>(ReadRecordWord(entry, 2u + 2u * static_cast<uint32_t>(channel)));
            FillDecalChannel(db, first, second, cells[channel]);
        }
        const auto variant =
            static_cast<int16_t>(entry[kComponentVariantByte] | entry[kComponentVariantByte + 1] << 8);
        for (int race = 0; race < kSwitchRaces; ++race)
        {
            for (int gender = 0; gender < kSwitchGenders; ++gender)
            {
                const int32_t mask = cells[0][race][gender];
                const int32_t diffuse = cells[1][race][gender];
                const int32_t specular = cells[2][race][gender];
                const int32_t firstTint = cells[3][race][gender];
                const int32_t secondTint = cells[4][race][gender];
                const int32_t glow = cells[5][race][gender];
                const int32_t normal = cells[6][race][gender];
                db.GetMaskDecalIndex(mask);
                db.GetDiffuseDecalIndex(mask, diffuse, static_cast<uint8_t>(variant));
                db.GetTintDecalIndex(mask, firstTint);
                db.GetTintDecalIndex(mask, secondTint);
                db.GetNormalDecalIndex(mask, normal);
                db.GetSpecularDecalIndex(mask, normal, specular);
                db.GetGlowDecalIndex(mask, glow);
            }
        }
    }
}

bool UpdateFigureParts(Database& db)
{
    const int count = BuildInt(db.figureParts.Count());
    BuildPrint("Updating %d figureparts: ", count);
    BarStart();
    for (int index = 0; index < count; ++index)
    {
        const bool done = RunBuildGuarded(BuildStage::FigureParts, index,
                                          [&]
                                          {
                                              if (uint8_t* record = GetFigurePart(db, index))
                                                  RegisterFigurePartDecals(db, record);
                                          });
        if (!done)
        {
            BuildPrint("\ncrash updating figure part %d (%s)\n", index,
                       BuildRecordSourceName(db, db.figureParts, index, 0));
            return false;
        }
        BarUpdate(index + 1, count);
    }
    return true;
}

void LookUpArtSwitches(Database& db)
{
    const int count = BuildInt(db.artSwitches.Count());
    BuildPrint("Checking %d art switches: ", count);
    BarStart();
    for (int index = 0; index < count; ++index)
    {
        if (const uint8_t* record = db.artSwitches.Get(index))
            GetSwitch(db, index, static_cast<int32_t>(ReadRecordWord(record, 0)));
        BarUpdate(index + 1, count);
    }
}

bool RunAllCheckStages(Database& db, std::vector<int32_t>& rebuild)
{
    for (const BuildCheckingStage* stage :
         {&kStageSkySchedules, &kStageSkyDomes, &kStageSkyLights, &kStageFixtures, &kStagePatches,
          &kStageRegions, &kStageTextures, &kStageLightmaps})
    {
        if (!RunBuildCheckingStage(db, *stage, rebuild))
            return false;
    }
    if (!UpdateCharacterArts(db) || !UpdateFigureParts(db) ||
        !RunBuildCheckingStage(db, kStageDecals, rebuild))
        return false;
    LookUpArtSwitches(db);
    return RunBuildCheckingStage(db, kStageCharacterMeshes, rebuild);
}
} // namespace

void SetDataBuildStream(FILE* stream)
{
    s_buildStream = stream;
}

FILE* GetDataBuildStream()
{
    return BuildStream();
}

void BarStart()
{
    s_barStartMs = GetService<IClock>().MonotonicMs();
    s_barColumns = 0;
    BuildText("0");
}

void BarUpdate(int done, int total)
{
    if (total <= 0)
        return;
    int64_t target = static_cast<int64_t>(done) * kBarFullColumns / total;
    if (target > kBarFullColumns)
        target = kBarFullColumns;
    if (s_barColumns >= target)
        return;
    while (s_barColumns < target)
    {
        ++s_barColumns;
        if (s_barColumns % 4 == 0)
            BuildPrint("%d", s_barColumns / 4);
        else
            BuildText(".");
    }
    if (s_barColumns != kBarFullColumns)
        return;
    // Whole seconds, rounded up.
    const uint64_t now = GetService<IClock>().MonotonicMs();
    const uint64_t elapsedMs = now > s_barStartMs ? now - s_barStartMs : 0;
    const uint64_t seconds = (elapsedMs + 999) / 1000;
    const auto days = static_cast<int>(seconds / 86400);
    const auto hours = static_cast<int>(seconds / 3600 % 24);
    const auto minutes = static_cast<int>(seconds / 60 % 60);
    BuildText(" [");
    if (days != 0)
        BuildPrint("%dd ", days);
    if (hours != 0)
        BuildPrint("%dh ", hours);
    if (minutes != 0)
        BuildPrint("%dm ", minutes);
    BuildPrint("%ds]\n", static_cast<int>(seconds % 60));
    s_barColumns = kBarTimePrinted;
}

const ScanReaders& GetDefaultScanReaders()
{
    static const ScanReaders readers = {
        GetFigurePartIndex,       GetSwitchIndex,
        GetGeometryIndexByName,   GetCharacterArtIndex,
        tessmor::GetTextureIndex, GetFixtureIndex,
        tessmor::GetSkyDomeIndex, tessmor::GetSkyLightIndex,
        tessmor::GetSkyPostIndex, tessmor::GetSkyScheduleIndex,
        tessmor::AddRegion,
    };
    return readers;
}

void SetScanReaders(const ScanReaders* readers)
{
    s_scanReaders = readers;
}

void SetCheckPassHooks(const CheckPassHooks* hooks)
{
    s_checkHooks = hooks;
}

bool ScanPass(Database* db)
{
    if (db == nullptr)
        return true;
    const ScanReaders& readers = s_scanReaders != nullptr ? *s_scanReaders : GetDefaultScanReaders();
    s_buildPhase = kBuildPhaseScanning;
    BuildPrint("\nScanning %d sources: ", BuildInt(db->sources.size()));
    BarStart();
    // Readers may add sources; those are visited too.
    for (size_t index = 0; index < db->sources.size(); ++index)
    {
        const CorvAssets::SourceEntry& entry = db->sources[index];
        if (entry.key == nullptr)
            continue;
        const char* name = CorvAssets::SourceKeyName(entry.key);
        const char* dot = std::strrchr(name, '.');
        if (dot == nullptr)
            continue;
        ScanOneSource(*db, readers, CorvAssets::SourceKeyKind(entry.key),
                      CorvAssets::SourceKeyZone(entry.key), name, dot + 1);
        BarUpdate(BuildInt(index + 1), BuildInt(db->sources.size()));
    }
    s_buildPhase = kBuildPhaseIdle;
    return true;
}

bool CheckPass(Database* db, std::vector<int32_t>& rebuild)
{
    if (db == nullptr)
        return true;
    s_buildPhase = kBuildPhaseChecking;
    const bool passed = RunAllCheckStages(*db, rebuild);
    s_buildPhase = kBuildPhaseIdle;
    return passed;
}

bool BuildData(Database* db)
{
    if (!ScanPass(db))
    {
        BuildText(kScanFailureBanner);
        return false;
    }
    std::vector<int32_t> rebuild;
    if (!CheckPass(db, rebuild))
    {
        BuildText(kRebuildFailureBanner);
        return false;
    }
    return true;
}

bool InstallDataBuildCrashHandler()
{
    return InstallCrashHandlers(OnDataBuildFault);
}
} // namespace tessmor
