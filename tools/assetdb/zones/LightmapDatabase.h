// The lightmap build's database: the folder layout under its two roots and the file
// "00_LIGHTMAP_DB" held whole in memory, its entries, names and lightmap records used in place.
// Callers find or add records, test and set their stale marks, and stamp them built with their
// entry's digest. The file is never written; a change only sets a change mark with its time.
// One instance may live behind CreateLightmapDatabase / GetLightmapDatabase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CorvInputFile;

namespace tessmor
{

// The image file.
constexpr uint32_t kLightmapDbMagic = 0x4C4D4442; // 'LMDB'
constexpr uint32_t kLightmapDbVersion = 8;
constexpr size_t kLightmapDbHeaderSize = 32;
constexpr size_t kLightmapDbEntrySize = 64;
constexpr size_t kLightmapDbRecordSize = 44;
// The entry word of a record keyed by a cell position instead of an entry and item.
constexpr uint32_t kLightmapCellEntry = 0xFFFFFFFFu;
constexpr size_t kLightmapDigestSize = 16;
// An entry's converted file path, with its NUL; longer paths are cut.
constexpr size_t kLightmapEntryPathSize = 260;

// Byte offsets inside a 44-byte lightmap record.
constexpr size_t kLightmapRecordGroup = 0;
constexpr size_t kLightmapRecordEntry = 4;
constexpr size_t kLightmapRecordItem = 8;
constexpr size_t kLightmapRecordDigest = 12;
constexpr size_t kLightmapRecordCellX = 28;
constexpr size_t kLightmapRecordCellY = 30;
constexpr size_t kLightmapRecordBuildCount = 32;
constexpr size_t kLightmapRecordBuiltStamp = 36;
constexpr size_t kLightmapRecordFlags = 40;
// Flag bits.
constexpr uint32_t kLightmapFlagStale = 1u << 0;
constexpr uint32_t kLightmapFlagOptionA = 1u << 1;
constexpr uint32_t kLightmapFlagOptionB = 1u << 2;
constexpr int kLightmapLevelShift = 3;
constexpr uint32_t kLightmapLevelMask = 15;

// Byte offsets inside a 64-byte entry record.
constexpr size_t kLightmapEntrySourceDigest = 0;
constexpr size_t kLightmapEntryContentDigest = 16;
constexpr size_t kLightmapEntryVectorA = 32;
constexpr size_t kLightmapEntryVectorB = 44;

// The mesh database image: a header whose words at 8, 12, 16, 20 and 24 are the mesh count, the
// mesh table's offset, the auxiliary mesh count, the auxiliary table's offset and the string
// table's offset; 28-byte mesh records whose bytes 12-27 are the mesh digest; the mesh names,
// then the auxiliary mesh names.
constexpr size_t kMeshDbHeaderSize = 28;
constexpr size_t kMeshDbRecordSize = 28;
constexpr size_t kMeshRecordDigest = 12;

class LightmapDatabase
{
public:
    struct Entry
    {
        const uint8_t* meshRecord = nullptr;  // a 28-byte mesh record, digest at bytes 12-27
        const uint8_t* information = nullptr; // a 64-byte entry record; none without a content digest
        const char* name = nullptr;
    };
    struct AuxName
    {
        const uint8_t* meshRecord = nullptr;
        const char* name = nullptr;
    };

    LightmapDatabase() = default;
    ~LightmapDatabase();
    LightmapDatabase(const LightmapDatabase&) = delete;
    LightmapDatabase& operator=(const LightmapDatabase&) = delete;

    // Sets the folders below the two roots, then loads "<lightmap root>/database/00_LIGHTMAP_DB"
    // from the package archives and fills the lists. A missing or malformed file leaves the
    // database without an image (no entries, names or records). Called once.
    void Open(uint32_t stamp, const char* lightmapRoot, const char* meshRoot);
    // Takes over a whole image file (a buffer from FileSystem::AllocateBuffer) and fills the
    // lists from it; false, with the buffer freed and nothing filled, when its header, tables or
    // strings do not fit its bytes.
    bool AttachImage(uint8_t* buffer, size_t size);
    // Takes over a mesh database image of the build, when one is at hand (Open loads none), and
    // merges it: an entry of the same name gets its mesh record, other meshes become entries
    // without information; auxiliary meshes are found or added as names and take over the pair's
    // name. Call after Open, which releases it. False, with the buffer freed and nothing merged,
    // when its tables or strings do not fit its bytes or a mesh image is already merged.
    bool AttachMeshImage(uint8_t* buffer, size_t size);

    // Entries and names.
    int32_t FindEntry(const char* name) const;
    // The name's index, appended (the database keeps a copy) when absent.
    int32_t FindOrAddAuxName(const char* name);
    // The entry's converted file from the package archives; none past the entries and for a name
    // that could leave the converted-file folder ('/', '\', "..", a drive prefix).
    std::unique_ptr<CorvInputFile> OpenEntryFile(uint32_t entry) const;
    // Sets *opened (when given) to true, then opens as OpenEntryFile.
    std::unique_ptr<CorvInputFile> OpenEntryFileFlagged(uint32_t entry, bool* opened) const;
    // Vectors A and B (three floats each) into the destinations given; the zero point past the
    // entries or for an entry without information.
    void GetEntryVectors(uint32_t entry, float* vectorA, float* vectorB) const;
    // The entry's content digest, or the zero digest when it has none or its mesh record's
    // digest does not confirm the information's source digest.
    const uint8_t* GetEntryDigest(uint32_t entry) const;

    // Records: their index, or -1 for an absent key when create is false. A record made here is
    // stale with every other field zero.
    int32_t FindOrAddRecord(bool create, uint32_t group, uint32_t entry, uint32_t item);
    int32_t FindOrAddCellRecord(bool create, uint32_t group, uint16_t cellX, uint16_t cellY);
    // Getters answer 0 / false past the records, except IsStale, which answers true there.
    uint32_t GetBuildCount(uint32_t record) const;
    uint32_t GetBuiltStamp(uint32_t record) const;
    bool GetOptionA(uint32_t record) const;
    bool GetOptionB(uint32_t record) const;
    uint32_t GetLevel(uint32_t record) const;
    bool IsStale(uint32_t record) const;
    // The updates do nothing past the records (MarkBuilt then answers 0).
    void MarkStale(uint32_t record);
    void ClearStale(uint32_t record);
    // Stamps the record with its entry's digest (a cell record keeps its own), the options and
    // level, and the database's stamp; clears the stale mark; answers the new build count.
    uint32_t MarkBuilt(uint32_t record, bool optionA, bool optionB, uint32_t level);
    // The record's built digest; the zero digest past the records and for a cell record.
    const uint8_t* GetRecordDigest(uint32_t record) const;

    // Change marks: set once, with the wall-clock second of the first change, while the timeout
    // is above 0.
    void MarkChanged();
    void MarkRecordsChanged();
    void SetChangeTimeout(float timeout) { changeTimeout = timeout; }

    static const uint8_t* ZeroDigest();
    static bool IsZeroDigest(const uint8_t* digest);

    size_t EntryCount() const { return m_entries.size(); }
    const Entry& GetEntry(size_t index) const { return m_entries[index]; }
    size_t AuxNameCount() const { return m_auxNames.size(); }
    const AuxName& GetAuxName(size_t index) const { return m_auxNames[index]; }
    size_t RecordCount() const { return m_records.size(); }
    // The record's 44 bytes; null past the records.
    const uint8_t* GetRecord(uint32_t record) const;
    // Record indices in key order: by group; within a group cell records (by cell x, then y)
    // before entry records (by entry, then item). A key held twice appears once, as its later
    // record.
    std::vector<int32_t> RecordsInKeyOrder() const;
    bool HasImage() const { return m_image != nullptr; }
    bool IsInImage(const void* pointer) const;
    bool IsInMeshImage(const void* pointer) const;

    uint32_t stamp = 0;
    std::string lightmapRoot;
    std::string convertedNifsPath;
    std::string databasePath;
    std::string lightmapDatabasePath;
    std::string meshRoot;
    std::string meshDatabasePath;
    std::string nifsPath;
    std::string texturesPath;
    float changeTimeout = 0.0f;
    bool changed = false;
    int64_t changedTime = 0;
    bool recordsChanged = false;
    int64_t recordsChangedTime = 0;

private:
    // Names ordered byte by byte with ASCII letters folded to lower case.
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    // (group, cell 0 / entry 1, cell x or entry, cell y or item): compared in that order.
    struct RecordKey
    {
        uint32_t group;
        uint32_t kind;
        uint32_t first;
        uint32_t second;
        auto operator<=>(const RecordKey&) const = default;
    };
    static RecordKey KeyOf(const uint8_t* record);

    uint8_t* RecordAt(uint32_t record) const;
    int32_t FindOrAdd(bool create, const RecordKey& key, uint32_t group, uint32_t entry, uint32_t item,
                      uint16_t cellX, uint16_t cellY);
    void Release();
    bool IsInEitherImage(const void* pointer) const { return IsInImage(pointer) || IsInMeshImage(pointer); }

    uint8_t* m_image = nullptr;
    uint8_t* m_imageEnd = nullptr;
    uint8_t* m_meshImage = nullptr;
    uint8_t* m_meshImageEnd = nullptr;
    std::vector<Entry> m_entries;
    std::map<const char*, int32_t, NameLess> m_entryIndex;
    std::vector<AuxName> m_auxNames;
    std::map<const char*, int32_t, NameLess> m_auxIndex;
    std::vector<uint8_t*> m_records;
    std::map<RecordKey, int32_t> m_recordIndex;
};

// The process-wide instance. Made when absent (true when one exists afterwards); destroyed when
// present. Meant for one thread: none of the four takes a lock.
bool CreateLightmapDatabase();
LightmapDatabase* GetLightmapDatabase();
bool HasLightmapDatabase();
void DestroyLightmapDatabase();

} // namespace tessmor
