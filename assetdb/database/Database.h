// The art asset database: the whole database file "tessmor.db" as one memory image with the
// record tables pointing into it, the art source files (sources), a string pool and the folders
// of derived files. It exists once, behind OpenDatabase / GetDatabase / CloseDatabase; while
// none exists every service that takes the database finds nothing.
#pragma once

#include "assetdb/database/RecordTable.h"
#include "assetdb/database/SourceKeyIndex.h"
#include "assetdb/database/SourceKinds.h"
#include "assetdb/database/TexturePairIndex.h"
#include "core/threads/CriticalSection.h"
#include "files/fs/FileView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CorvInputFile;
class CorvOutputFile;
class FileLoadJobRequest;
namespace tessmor
{
class RegionLoader;
}

namespace CorvAssets
{
// The database file.
constexpr uint32_t kDatabaseMagic = 0x54536462; // 'TSdb'
constexpr uint32_t kDatabaseVersion = 28;
constexpr uint32_t kDatabaseHeaderSize = 828;
constexpr uint32_t kDescriptorCount = 68;
constexpr uint32_t kDescriptorSize = 12;
// Descriptors in use.
constexpr int kDescSources = 0;
constexpr int kDescStrings = 1;
constexpr int kDescCharacterArts = 2;
constexpr int kDescFigureParts = 3;
constexpr int kDescArtSwitches = 4;
constexpr int kDescDecals = 5;
constexpr int kDescCharacterMeshes = 6;
constexpr int kDescTextures = 7;
constexpr int kDescTexturePairs = 8;
constexpr int kDescFixtures = 9;
constexpr int kDescLightmaps = 10;
constexpr int kDescPatches = 11;
constexpr int kDescRegions = 12;
constexpr int kDescSkyDomes = 13;
constexpr int kDescSkyLights = 14;
constexpr int kDescSkySchedules = 17;
// The size word of a self-sized (sky) record, and the least size of each such kind.
constexpr uint32_t kSelfSizeWord = 4;
constexpr uint32_t kMinSkyDomeSize = 76;
constexpr uint32_t kMinSkyLightSize = 308;
constexpr uint32_t kMinSkySchedulesSize = 48;
// Decal channel codes: four characters, the first in the most significant byte.
constexpr uint32_t kDecalMask = 0x54536D61;     // 'TSma'
constexpr uint32_t kDecalDiffuse = 0x54536469;  // 'TSdi'
constexpr uint32_t kDecalTint = 0x5453746E;     // 'TStn'
constexpr uint32_t kDecalNormal = 0x54536E6F;   // 'TSno'
constexpr uint32_t kDecalSpecular = 0x54537370; // 'TSsp'
constexpr uint32_t kDecalGlow = 0x5453676C;     // 'TSgl'

// Fixed record strides in the image; 0 for descriptors without a fixed stride.
uint32_t DescriptorStride(int descriptor);

// A texture pair record: 60 bytes, words 0, 4 and 8 its key. Handed out as a handle to the
// record's bytes.
struct TexturePairRecord;

struct SourceEntry
{
    const uint8_t* key = nullptr; // in the image, or a heap block owned by the database
    int32_t folder = -1;          // index into sourceFolders
    int32_t record = -1;          // the record made from this source in its kind's table
    uint32_t writeTimeLow = 0;    // last-write time, 100 ns units since 1601
    uint32_t writeTimeHigh = 0;
    uint32_t size = 0; // low 32 bits of the file size
};

struct SourceRoot
{
    int32_t number = 0;
    std::string path;
};

class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens "assetdb\tessmor.db" from the mounted archives and attaches it in place (mapped from
    // the archive when it is stored unpacked); false when the empty database was attached
    // instead. Called once, on a new database.
    bool Load();
    // Steps of Load after the open, on a whole file in memory (a buffer from
    // FileSystem::AllocateBuffer, which the database takes over whatever the result).
    bool LoadFromMemory(uint8_t* buffer, uint32_t size, bool fileFromDisk, bool fileFromPackage);
    void CreateEmpty();
    // Builds the tables from `image`. Every count, offset, key, string, record size and source
    // word is checked first against the image's own bytes; on any failure nothing is attached
    // and the answer is false.
    bool Attach();
    void SetBaseFolder();
    void SetKindFolder(int kind, const char* path);
    // The folder of derived-file kind k: its kind folder, or the base folder when that is empty.
    const char* GetDerivedFolder(int kind) const;
    // The last load diagnostic (never shown), empty when none.
    const char* GetLoadDiagnostic() const { return m_diagnostic; }

    // String pool.
    int InternString(const char* text);
    // The pooled string, read under the lock; null outside the pool.
    const char* GetString(int index);

    // The image.
    bool IsInImage(const void* p) const;
    uint32_t DescriptorCountOf(int descriptor) const;
    uint32_t DescriptorOffsetOf(int descriptor) const;
    // Record j of a fixed-stride descriptor in the image; null past the table.
    uint8_t* GetImageRecord(int descriptor, uint32_t index) const;
    // Appends a record made at run time (owned by the table from now on), under the lock.
    int32_t AppendRecord(RecordTable& table, uint8_t* record);

    // Sources.
    int GetSourceIndex(const char* name, bool create, uint8_t kind, uint16_t zone, const char* extension);
    void RefreshSourceFile(int index);
    const char* GetSourceName(int index) const;
    const char* GetSourceNameLocked(int index);
    bool GetSourcePath(int index, std::string& path) const;
    bool FindSourcePath(const char* name, uint8_t kind, uint16_t zone, const char* extension,
                        std::string& path);
    // The derived-file stem into a text of kSourceStemSize bytes.
    static constexpr size_t kSourceStemSize = 500;
    bool FormatSourceStem(int index, char* text) const;
    void ScanSourceFolder(SourceKey* key, const char* folder);
    bool HaveAllSourceKinds() const;
    void AddSourceRoot(int number, const char* path);

    // The cached region when it is of this number and has every part asked for; otherwise the
    // cache is replaced by a new load (possibly null). Defined with the region loader.
    tessmor::RegionLoader* GetRegionLoader(int32_t regionNumber, bool loadTerrain, bool loadTextures,
                                           bool loadFixtures, bool loadGrass);

    // Texture pairs: -1 when either source index is negative.
    int FindTexturePairIndex(int key0, int first, int second) const;
    // Re-sorts decalOrder by the decal order.
    void SortDecalOrder();
    // The index of the decal record with this key, made (from the default allocator) when there
    // is none; decalOrder stays sorted.
    int32_t GetDecalIndex(uint32_t code, uint8_t variant, int32_t first, int32_t second, int32_t third);
    // Registration per channel. Each first checks its image source against the source list:
    // mask and diffuse answer -1 when it is not a source, tint, normal, specular and glow
    // answer the failing index itself; a specular's bad normal source is dropped instead.
    int32_t GetMaskDecalIndex(int32_t mask);
    int32_t GetDiffuseDecalIndex(int32_t mask, int32_t diffuse, uint8_t variant);
    int32_t GetTintDecalIndex(int32_t mask, int32_t tint);
    int32_t GetNormalDecalIndex(int32_t mask, int32_t normal);
    int32_t GetSpecularDecalIndex(int32_t mask, int32_t normal, int32_t specular);
    int32_t GetGlowDecalIndex(int32_t mask, int32_t glow);

    // Derived files, all from the package archives only.
    void OpenDerivedFile(const char* path, std::unique_ptr<CorvInputFile>& handle);
    bool DerivedFileExists(const char* path);
    void SubmitFileRequest(FileLoadJobRequest* request, const char* path);
    // Loads only [offset, offset + length) of the file, looked up in `mode`.
    static void SubmitFileRangeRequest(FileLoadJobRequest* request, int mode, const char* path, int offset,
                                       int length);
    // Blocks until the request's load has finished; at once for a request never submitted.
    static void WaitForFileRequest(FileLoadJobRequest* request);

    std::set<std::string> nameSet;
    bool refreshFileTimes = false;
    uint8_t kindFound[kSourceKindCount] = {};
    std::string kindFolders[kDerivedKindCount];
    uint8_t* image = nullptr;
    uint8_t* imageEnd = nullptr;
    std::string baseFolder;
    bool fromDisk = false;
    bool packed = false;
    std::vector<SourceEntry> sources;
    // Keys are compared by number, zone, kind and name; the first of equal keys is the one found.
    SourceKeyIndex sourceIndexByKey;
    std::vector<char*> sourceFolders;
    std::vector<SourceRoot> sourceRoots;
    RecordTable figureParts;
    RecordTable characterArts;
    RecordTable artSwitches;
    RecordTable skyDomes;
    RecordTable skyLights;
    RecordTable skyPosts;
    RecordTable skySchedules;
    RecordTable decals;
    std::vector<int32_t> decalOrder;
    RecordTable characterMeshes;
    RecordTable textures;
    RecordTable texturePairs;
    TexturePairIndex texturePairIndex;
    RecordTable fixtures;
    RecordTable lightmaps;
    // The most recently loaded region, owned here and deleted through the deleter that the
    // region loader sets beside it (the loader's library sits above this one).
    tessmor::RegionLoader* regionLoader = nullptr;
    void (*regionLoaderDeleter)(tessmor::RegionLoader*) = nullptr;
    RecordTable patches;
    std::vector<int32_t> patchOrder;
    RecordTable regions;
    std::vector<int32_t> regionOrder;
    std::vector<char*> strings;
    std::vector<int32_t> stringOrder;
    CriticalSection lock;

private:
    // Frees everything allocated outside the image, then the image; leaves every table empty.
    void ReleaseContent();
    // Steps of Load after the open: checks the header and attaches the file's bytes, which the
    // database keeps whatever the result (mapped or a buffer of their own).
    bool LoadImage(FileView file);
    bool AttachChecked(uint32_t size);
    // Takes back what a failed attach set up (the image itself stays).
    void DetachAll();
    // The end of Load on the empty database: the empty header and the list of missing kinds.
    bool FinishEmpty();
    // Registers a copy of a source key with the given folder, time and size; answers its index.
    int32_t AddSource(const uint8_t* key, size_t keySize, int32_t folder, uint64_t writeTime, uint32_t size);
    int32_t AddSourceFolder(const char* folder);
    void ScanFolder(SourceKey* key, const std::string& folder, int depth);

    char m_diagnostic[256] = {};
    // Owns the bytes that `image` points at.
    FileView m_imageBytes;
};

void OpenDatabase();
void CloseDatabase();
Database* GetDatabase();

// The texture pair record of two texture file names (each looked up as a fixture "dds" source,
// created when missing), or null; null at once, touching nothing, without a database.
TexturePairRecord* FindTexturePair(const char* firstName, Database* db, const char* secondName);

// Files the data-build mode writes. Paths use backslashes; times are 100 ns units since 1601.
void CreateFolders(const char* path);
bool WriteFileWithTime(const void* data, int size, const char* path, uint64_t lastWrite);
bool SaveLoadedFile(std::unique_ptr<CorvInputFile> file, const char* path, uint64_t lastWrite);
void PadToMultiple(std::string& bytes, int n);

// Byte-order reversal of 32-bit words in place, for record conversion.
void SwapWords(void* words, size_t count);
void SwapThreeWords(void* words);
void SwapSourceSlot(void* slot);
void SwapThreeSourceSlots(void* slots);
void SwapWordBlock39(void* words);

// The report columns of one source and one CSV field, through the output's formatted print.
void WriteSourceColumns(CorvOutputFile* output, const int* index, Database* db, bool withKind, bool withZone);
void WriteCsvText(const char* text, CorvOutputFile* output);
} // namespace CorvAssets
