// The data-build mode: brings the records of the open database up to date with their sources.
// The scan pass hands every source to the reader of its record kind; the check pass walks the
// record tables in thirteen stages, registers the decals of every figure part and makes again what
// a check selects (here nothing), showing each stage's advance as a bar of marks on stderr. A
// failed pass ends with a banner telling the operator not to publish the data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace CorvAssets
{
class Database;
}

namespace tessmor
{
// The scan pass, then the check pass; false when either failed.
bool BuildData(CorvAssets::Database* db);
// Always true.
bool ScanPass(CorvAssets::Database* db);
// False when a guarded step crashed; the remaining stages do not run.
bool CheckPass(CorvAssets::Database* db, std::vector<int32_t>& rebuild);

// The bar: "0" at the start, then up to 40 columns ("." or the tens digit every fourth column)
// and the elapsed time once the bar is full. One bar is shown at a time.
void BarStart();
void BarUpdate(int done, int total);

// Where the console output goes: stderr unless another stream is installed (not owned); null
// restores stderr. Everything written is flushed at once.
void SetDataBuildStream(FILE* stream);
FILE* GetDataBuildStream();

// The check pass's stages, in their order.
enum class BuildStage : int
{
    SkySchedules = 1,
    SkyDomes,
    SkyLights,
    Fixtures,
    Patches,
    Regions,
    Textures,
    Lightmaps,
    CharacterArts,
    FigureParts,
    Decals,
    ArtSwitches,
    CharacterMeshes,
};

// The readers the scan pass hands sources to, by kind and extension.
struct ScanReaders
{
    int32_t (*figurePart)(CorvAssets::Database& db, const char* name, bool create);
    int32_t (*artSwitch)(CorvAssets::Database& db, const char* name, bool create, const char* extension);
    int32_t (*geometry)(CorvAssets::Database& db, const char* name, bool create);
    int32_t (*characterArt)(CorvAssets::Database& db, const char* name, bool create);
    int32_t (*texture)(CorvAssets::Database* db, const char* name, bool create, uint8_t kind, uint16_t zone);
    int32_t (*fixture)(CorvAssets::Database* db, bool create, uint8_t kind, const char* name);
    int32_t (*skyDome)(CorvAssets::Database& db, bool create, const char* name);
    int32_t (*skyLight)(CorvAssets::Database& db, bool create, const char* name);
    int32_t (*skyPost)(CorvAssets::Database& db, bool create, const char* name);
    int32_t (*skySchedule)(CorvAssets::Database& db, const char* name);
    void (*region)(CorvAssets::Database& db, int32_t regionNumber);
};
const ScanReaders& GetDefaultScanReaders();
// Installs other readers (not owned) for the tests; null restores the kinds' own.
void SetScanReaders(const ScanReaders* readers);

// For the tests: a check that selects records, and a step run inside the crash guard just
// before each guarded operation (a rebuild, a character art or figure part update), which may
// throw. Not owned; null removes them.
struct CheckPassHooks
{
    std::function<bool(BuildStage stage, int32_t index)> selects;
    std::function<void(BuildStage stage, int32_t index)> guardedStep;
};
void SetCheckPassHooks(const CheckPassHooks* hooks);

// The crash guard catches exceptions only. A memory fault is never survived: this handler
// writes a fault line and the banner of the pass that was running to stderr, and the
// platform's crash capture ends the process with a non-zero status.
bool InstallDataBuildCrashHandler();
} // namespace tessmor
