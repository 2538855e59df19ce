// Art switches: a small XML source that maps every (race, gender) pair to one character mesh (a
// model switch) or one image source (an image switch), with the cells the source leaves open
// filled in from the same race's other genders and from related races.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TiXmlDocument;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{
constexpr uint32_t kArtSwitchRecordSize = 164;
constexpr int32_t kModelSwitch = 0;
constexpr int32_t kImageSwitch = 1;
constexpr int kSwitchRaces = 12;
constexpr int kSwitchGenders = 3;
constexpr int kSwitchCells = kSwitchRaces * kSwitchGenders;
// Byte offset of cell (race, gender) in a switch record.
constexpr uint32_t SwitchCellOffset(int race, int gender)
{
    return 4u * static_cast<uint32_t>(5 + 3 * race + gender);
}

// A new switch record from a parsed switch source, or null when its root is neither
// "modelswitch" nor "imageswitch". Mesh and image sources it names are registered.
std::unique_ptr<uint8_t[]> ReadArtSwitch(CorvAssets::Database& db, const TiXmlDocument& document);
std::unique_ptr<uint8_t[]> ParseArtSwitchFile(CorvAssets::Database& db, const char* text, size_t length);

// The fill-in of open cells (-1), on cells indexed [3 * race + gender]. One pass of the
// within-race and across-race steps; true when it filled a cell.
bool FillSwitchCellsPass(int32_t* cells);
// Passes until one fills nothing, then the final fill from the first race holding each gender.
void FillSwitchCells(int32_t* cells);

// The switch source's record index (never makes a record), or -1.
int32_t GetSwitchIndex(CorvAssets::Database& db, const char* name, bool create, const char* extension);
// The record when its kind word is `kind`, else null.
uint8_t* GetSwitch(CorvAssets::Database& db, int32_t index, int32_t kind);
uint8_t* FindSwitch(CorvAssets::Database& db, const char* name, bool create, const char* extension,
                    int32_t kind);
int32_t GetModelSwitchIndex(CorvAssets::Database& db, const char* name, bool create);
int32_t GetImageSwitchIndex(CorvAssets::Database& db, const char* name, bool create);
uint8_t* FindModelSwitch(CorvAssets::Database& db, const char* name);
uint8_t* FindImageSwitch(CorvAssets::Database& db, const char* name);
uint8_t* GetModelSwitch(CorvAssets::Database& db, int32_t index);
uint8_t* GetImageSwitch(CorvAssets::Database& db, int32_t index);
// Reverses every word of the record.
void SwapArtSwitchRecord(uint8_t* record);
int32_t AppendArtSwitch(CorvAssets::Database& db, uint8_t* record);

// Texts of the switch report, which this program does not write.
namespace switch_texts
{
constexpr const char* kReportFile = "reports\\Art Switches.csv";
constexpr const char* kReportHeader = "Index,Error,Type,SourceIndex,Name,Directory";
constexpr const char* kReportCells[] = {
    ",%s %s Index", ",%s %s Name",       "MISSING,",          "Mesh,",      "Decal,", "%d UNKNOWN,",
    ",%d,",         "UNNAMED SOURCE %d", "INVALID SOURCE %d", "NO MODEL %d"};
} // namespace switch_texts
} // namespace tessmor
