// Character art: one character look read from its XML source (race, gender, skeleton and
// animation set, the figure parts it wears, groups of alternative parts and of alternative
// colour pairs) into one self-contained record: a 72-byte header, then the part, part-group,
// colour-group and colour-choice tables, addressed by offsets from the record's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TiXmlDocument;
class TiXmlElement;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{
constexpr uint32_t kCharacterArtHeaderSize = 72;
constexpr uint32_t kCharacterPartSize = 28;
constexpr uint32_t kPartGroupSize = 8;
constexpr uint32_t kColourGroupSize = 8;
constexpr uint32_t kColourChoiceSize = 8;
constexpr size_t kSkeletonNameSize = 8;
// Byte-wide fields name colour choices, part groups and the choices of a group: a record keeps
// at most this many of each, and the reader skips further ones.
constexpr int kMaxByteIndexed = 255;
constexpr uint8_t kOutsideGroups = 0xFF;

// Header field offsets.
constexpr uint32_t kArtRace = 16;
constexpr uint32_t kArtGender = 20;
constexpr uint32_t kArtSkeleton = 24;
constexpr uint32_t kArtAnimation = 32;
constexpr uint32_t kArtGloss = 36;
constexpr uint32_t kArtParts = 40;        // count, then offset
constexpr uint32_t kArtPartGroups = 48;   // count, then offset
constexpr uint32_t kArtColourGroups = 56; // count, then offset
constexpr uint32_t kArtColourChoices = 64;

// A new record; a document that is not a "characterart" gives the header with empty tables.
std::unique_ptr<uint8_t[]> ReadCharacterArt(CorvAssets::Database& db, const TiXmlDocument* document);
std::unique_ptr<uint8_t[]> ParseCharacterArtFile(CorvAssets::Database& db, const char* text, size_t length);
// Fills a 28-byte part entry from a "figpart" element; false without a "name".
bool ReadCharacterPart(CorvAssets::Database& db, const TiXmlElement* element, uint8_t* entry);
size_t CharacterArtSize(const uint8_t* record);

// The character art source's record index (never makes one), or -1.
int32_t GetCharacterArtIndex(CorvAssets::Database& db, const char* name, bool create);
uint8_t* GetCharacterArt(CorvAssets::Database& db, int32_t index);
uint8_t* GetCharacterArtByName(CorvAssets::Database& db, const char* name, bool create);
// Takes over a record fresh from the reader and answers its index; -1 (the caller keeps it)
// for null, a record in the image, one with a source, or one already in the table.
int32_t AddCharacterArt(CorvAssets::Database& db, uint8_t* record);
// Entry n of one of the four tables (the header offset of its count).
uint8_t* GetCharacterArtEntry(uint8_t* record, uint32_t table, uint32_t entrySize, int32_t entry);

void SwapCharacterArtHeader(uint8_t* record);
void SwapCharacterPartEntry(uint8_t* entry);
void SwapPartGroupEntry(uint8_t* entry);
void SwapColourGroupEntry(uint8_t* entry);
int32_t AppendCharacterArt(CorvAssets::Database& db, uint8_t* record);

// Texts of the character art report and check, which this program does not produce.
namespace character_art_texts
{
constexpr const char* kReportFile = "reports\\Character Art.csv";
constexpr const char* kReportHeader =
    "Index,Error,SourceIndex,Name,Directory,Race,Gender,Skeleton,Animations,Part Count,Randomized\r\n";
constexpr const char* kReportCells[] = {"NOSOURCE,", ",%d : INVALID,", ",%s,", "%d : INVALID,", "%s,%d,%d,"};
constexpr const char* kSkeletonTooLong = "skeleton name '%s' is longer than %d characters";
constexpr const char* kUpdating = "Updating %d characters: ";
constexpr const char* kCrashUpdating = "\ncrash updating character %d (%s)\n";
} // namespace character_art_texts
} // namespace tessmor
