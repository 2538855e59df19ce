// Decal records: one channel image of a character decal, made from up to three source images.
// Registration (the database's GetDecalIndex) makes them; here are their derived-file names,
// loads, byte-order reversal and the out-of-date test and rebuild, which never select anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CorvInputFile;
class FileLoadJobRequest;

namespace CorvAssets
{
class Database;

// Never rebuilds anything: the image work of a decal rebuild is not part of this program.
bool RebuildDecal(Database& db, int32_t index);
} // namespace CorvAssets

namespace tessmor
{
constexpr uint32_t kDecalRecordSize = 60;
constexpr size_t kDerivedNameSize = 500;
// Scheduling values of a decal's file-load request.
constexpr int32_t kDecalRequestJobType = 8;
constexpr int32_t kDerivedRequestPriority = 0x7fff;

// Null past the table.
uint8_t* GetDecal(CorvAssets::Database& db, int32_t index);
// The channel's name ("mask", ...); empty for a code outside the table.
const char* GetDecalChannelName(uint32_t code);
// Empties `name` (kDerivedNameSize bytes); false past the table or for a null entry, else
// writes "<folder>decals/<variant>.<stem>.<stem>.<stem>.<channel>".
bool GetDecalFileName(CorvAssets::Database& db, int32_t index, char* name);
// Sets the request's scheduling values and submits it for the derived file; a request whose
// name cannot be made is completed at once through its completion callback, loading nothing.
void RequestDecalFile(CorvAssets::Database& db, FileLoadJobRequest* request, int32_t index);
// Loads the derived file on a disk thread and waits for it; none past the table or when the
// file is missing.
std::unique_ptr<CorvInputFile> OpenDecalFile(CorvAssets::Database& db, int32_t index);
// Destroys the file; answers false.
bool DiscardDecalFile(CorvAssets::Database& db, int32_t index, std::unique_ptr<CorvInputFile> file, int32_t a,
                      int32_t b, int32_t c);
bool DecalNeedsUpdating(CorvAssets::Database& db, int32_t index);
// Reverses the words at bytes 0-3 and 4-7 and the three dependency entries; the variant and its
// padding stay.
void SwapDecalRecord(uint8_t* record);
int32_t AppendDecal(CorvAssets::Database& db, uint8_t* record);

// Texts of the decal check, rebuild and report, which this program does not produce.
namespace decal_texts
{
constexpr const char* kMustRebuildMask =
    "tessmor::DecalNeedsUpdating(%d) must rebuild because mask %s (%d) is out of date\n";
constexpr const char* kMustRebuildDiffuse =
    "tessmor::DecalNeedsUpdating(%d) must rebuild because diffuse %s (%d) is out of date\n";
constexpr const char* kMustRebuildTint =
    "tessmor::DecalNeedsUpdating(%d) must rebuild because tint %s (%d) is out of date\n";
constexpr const char* kMustRebuildNormal =
    "tessmor::DecalNeedsUpdating(%d) must rebuild because normal %s (%d) is out of date\n";
constexpr const char* kLockSpecular =
    "tessmor::LoadAndLockImage(%d) must rebuild because specular %s (%d) is out of date\n";
constexpr const char* kLockNormal =
    "tessmor::LoadAndLockImage(%d) must rebuild because normal %s (%d) is out of date\n";
constexpr const char* kLockGlow =
    "tessmor::LoadAndLockImage(%d) must rebuild because glow %s (%d) is out of date\n";
constexpr const char* kRebuildFailed = "CorvAssets::RebuildDecal( %d ) failed\n";
constexpr const char* kImageChecks[] = {"could not load ",
                                        "could not lock ",
                                        "alpha texture '",
                                        "Alpha texture '",
                                        " texture '",
                                        "' is ",
                                        ", cannot currently deal with different aspect ratios",
                                        " texture that is larger than the alpha texture.\n",
                                        ".\n We are lame and cannot resize a ",
                                        "If this feature is needed, talk to a programmer.\n",
                                        "could not get surface descriptions for tint source ",
                                        "could not get surface descriptions for ",
                                        " or ",
                                        " is ",
                                        "normal texture ",
                                        ", tint texture ",
                                        ", must be same ratio and specular must be no bigger than normal\n"};
constexpr const char* kReportFile = "reports\\Character Decals.csv";
constexpr const char* kReportHeader =
    "Index,Error,Type,Alpha Bits,Mask Index,Mask Name,Mask Directory,Diffuse/Normal/Glow "
    "Index,Diffuse/Normal/Glow "
    "Name,Diffuse/Normal/Glow Directory,Tint/Specular Index,Tint/Specular Name,Tint/Specular Directory\r\n";
constexpr const char* kReportCells[] = {"NULL\r\n", "INVALID,",  "Mask,", "Diffuse,",      "Tint,",
                                        "Normal,",  "Specular,", "Glow,", "%08xd UNKNOWN,"};
constexpr const char* kCrashRebuilding = "\ncrash rebuilding decal %d (%d:%s:%s:%s)\n";
} // namespace decal_texts
} // namespace tessmor
