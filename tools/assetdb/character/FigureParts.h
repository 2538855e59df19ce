// Figure parts: one wearable or body piece of a character, read from its XML source into one
// self-contained record: a 48-byte header, then the decals it paints (each with up to seven
// channel images), the geometry it adds at body locations and the attachments it carries,
// all addressed by offsets from the record's start so the record can be stored and used in
// place. Modes (the wearer's hair and underwear settings) switch components on and off.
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
constexpr uint32_t kFigurePartHeaderSize = 48;
constexpr uint32_t kFigurePartDecalSize = 64;
constexpr uint32_t kFigurePartGeometrySize = 16;
constexpr uint32_t kFigurePartAttachmentSize = 8;
// Byte offsets of the image references in a decal entry.
constexpr uint32_t kDecalMaskRef = 4;
constexpr uint32_t kDecalDiffuseRef = 12;
constexpr uint32_t kDecalSpecularRef = 20;
constexpr uint32_t kDecalDiffuseTintRef = 28;
constexpr uint32_t kDecalSpecularTintRef = 36;
constexpr uint32_t kDecalGlowRef = 44;
constexpr uint32_t kDecalNormalRef = 52;
constexpr uint32_t kDecalModeMask = 60;
// Attachment kinds.
constexpr uint8_t kAttachPlain = 0;
constexpr uint8_t kAttachAttach = 1;
constexpr uint8_t kAttachHang = 2;

constexpr int kModeCategoryCount = 8;
constexpr uint32_t kAllModes = 0xFFFFFFFFu;

// An image reference: male and female source, or first -1 and second an image switch index, a
// colour (0x80000000 | RGB), a channel tint (-2 - channel), a flat normal (-2) or none (-1).
struct ImageReference
{
    int32_t first = -1;
    int32_t second = -1;
};

// The mode table: "hair" (full, hat, helm, none) and "underwear" (both, notop, nobottom, none).
int GetModeCategory(const char* name);
int GetModeValue(int category, const char* name);
void SetModeValue(uint32_t& mask, int category, int value);
void ClearModeCategory(uint32_t& mask, int category);
void AllowModeValue(uint32_t& mask, int category, int value);

// The "priority" attribute as a whole signed decimal with blanks around it, else the default.
int ReadPriority(const TiXmlElement* element, int defaultValue);
const TiXmlElement* FindChildElement(const TiXmlElement* element, const char* name);
// Reads "image", "color" (when allowed) or "imagesrc_male"/"imagesrc_female" into the reference;
// answers the reference's switch index or colour word, 0 for sources, -1 for nothing.
int ReadImageReference(CorvAssets::Database& db, const TiXmlElement* element, ImageReference& reference,
                       bool colourAllowed);

// A new record from a parsed source; a document that is not a "figpart" gives the header only.
std::unique_ptr<uint8_t[]> ReadFigurePart(CorvAssets::Database& db, const TiXmlDocument* document);
std::unique_ptr<uint8_t[]> ParseFigurePartFile(CorvAssets::Database& db, const char* text, size_t length);
// The record's size from its header's counts.
size_t FigurePartSize(const uint8_t* record);

// The source's figure part record, or -1: records are not made from their sources here.
int32_t GetFigurePartIndex(CorvAssets::Database& db, const char* name, bool create);
uint8_t* GetFigurePart(CorvAssets::Database& db, int32_t index);
uint8_t* GetFigurePartByName(CorvAssets::Database& db, const char* name, bool create);
uint8_t* MakeFigurePartFromSource(CorvAssets::Database& db, int32_t source);
uint8_t* GetFigurePartDecal(uint8_t* record, int32_t entry);
uint8_t* GetFigurePartGeometry(uint8_t* record, int32_t entry);
uint8_t* GetFigurePartAttachment(uint8_t* record, int32_t entry);
ImageReference GetDecalReference(const uint8_t* decal, uint32_t offset);

void SwapFigurePartHeader(uint8_t* record);
void SwapFigurePartDecal(uint8_t* decal);
void SwapFigurePartGeometry(uint8_t* geometry);
void SwapFigurePartAttachment(uint8_t* attachment);
int32_t AppendFigurePart(CorvAssets::Database& db, uint8_t* record);

// Texts of the figure part report, mode check and rebuild, which this program does not produce.
namespace figure_part_texts
{
constexpr const char* kReportFile = "reports\\Figure Parts.csv";
constexpr const char* kReportHeader =
    "Index,Error,SourceIndex,Name,Directory,Decals,Geometry,Attachments\r\n";
constexpr const char* kReportRowEnd = ",%d,%d,%d\r\n";
constexpr const char* kModeWarning =
    "Tessmor Art Warning: Figpart \"%s\" (%d) does not have active components for all modes";
constexpr const char* kMustRebuild =
    "tessmor::GetFigurePart(%d) [%s:%d] must rebuild because source was out of date\n";
constexpr const char* kRebuildFailed =
    "tessmor::GetFigurePart(%d) [%s:%d] rebuilding failed, using old version\n";
constexpr const char* kWillCreate = "tessmor::GetFigurePartIndex(%s) will create a new figure part\n";
} // namespace figure_part_texts
} // namespace tessmor
