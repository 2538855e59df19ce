// One mounted package archive (".qmp"): its entry table and hash index, built once at open,
// and reads of single entries, stored or unpacked. Damaged archives and entries are reported
// with one log line and read as missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CorvStreamDiskInputFile;
class FileView;

struct CvpEntryListRecord
{
    int32_t index = 0;
    uint64_t time = 0;
};

class CvpArchive
{
public:
    // Opens and indexes the archive at `path`; IsOpen tells whether that worked.
    explicit CvpArchive(const char* path);
    virtual ~CvpArchive();
    CvpArchive(const CvpArchive&) = delete;
    CvpArchive& operator=(const CvpArchive&) = delete;

    virtual bool IsOpen() const;
    // The entry's 8-byte time (metadata tag 3), 0 when there is none.
    virtual uint64_t GetEntryTime(int32_t index);
    // Unpacks the entry into `destination` (capacity at least the unpacked size); false when
    // the index is invalid, the entry is empty, or its bytes cannot be read or unpacked exactly.
    virtual bool ReadEntry(int32_t index, uint8_t* destination, size_t capacity);
    virtual bool ReadStored(int32_t index, uint8_t* destination, size_t capacity);
    virtual bool ReadStoredRange(int32_t index, uint64_t offset, uint32_t count, uint8_t* destination);
    // A new buffer holding the first metadata record with `tag` (tag 4 with an out length: the
    // whole metadata area), or null.
    virtual std::unique_ptr<uint8_t[]> GetMetadata(int32_t index, uint16_t tag, uint32_t* outLength);
    // Zero-fills `destination` and copies the entry's name (metadata tag 1), cut to capacity - 1.
    virtual void GetEntryName(int32_t index, char* destination, size_t capacity);
    virtual bool IsValidIndex(int32_t index) const;

    // Entry index of a 64-bit name hash (FileSystem::MakeNameHash), or -1.
    int32_t FindEntry(uint64_t hash) const;
    uint32_t GetUnpackedSize(int32_t index) const;
    uint32_t GetStoredSize(int32_t index) const;
    uint16_t GetCompressionMode(int32_t index) const;
    uint32_t GetContentStamp(int32_t index) const;
    uint64_t GetDataOffset(int32_t index) const;
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_entries.size()); }

    // A buffer of the unpacked size from FileSystem::AllocateBuffer, filled by ReadEntry;
    // null when the index is invalid, the entry is empty or the read fails.
    uint8_t* ReadEntryAlloc(int32_t index, const char* tag);
    // Maps an entry stored unpacked (mode 0) from the archive's own open file into `view`;
    // false, the view unchanged, for a packed, empty or damaged entry or a refused mapping.
    bool MapStoredEntry(int32_t index, FileView& view) const;
    // Unpacks stored bytes held in memory (a file-load job's buffer) exactly as ReadEntry does.
    static bool UnpackBuffer(const uint8_t* stored, uint32_t storedSize, uint16_t mode, uint8_t* destination,
                             uint32_t unpackedSize);

    const std::vector<std::string>& GetNameList();
    void ListEntries(std::vector<CvpEntryListRecord>& out, bool withTimes);

    const std::string& GetPath() const { return m_path; }
    bool IsBigEndian() const { return m_bigEndian; }
    uint32_t GetHashCapacity() const { return static_cast<uint32_t>(m_slots.size()); }

private:
    struct Entry
    {
        uint64_t offset = 0;
        uint32_t metadataSize = 0;
        uint32_t storedSize = 0;
        uint32_t unpackedSize = 0;
        uint32_t hashLow = 0;
        uint32_t hashHigh = 0;
        uint32_t contentStamp = 0;
        uint16_t mode = 0;
    };
    struct Slot
    {
        uint32_t hashLow = 0;
        uint32_t hashHigh = 0;
        uint32_t index = 0;
    };

    void Open();
    void IndexBlocks(uint64_t firstBlock, uint32_t entryCount);
    void AddRecord(const uint8_t* record);
    bool ReadAt(uint64_t offset, void* destination, size_t count);
    bool ReadMetadataArea(const Entry& entry, std::vector<uint8_t>& area);
    bool EntryFits(const Entry& entry) const;
    bool Unpack(const Entry& entry, uint8_t* destination);
    bool InflateFromFile(const Entry& entry, uint8_t* destination, size_t expected);

    std::string m_path;
    bool m_bigEndian = false;
    std::unique_ptr<CorvStreamDiskInputFile> m_stream;
    uint64_t m_fileSize = 0;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    uint32_t m_mask = 0;
    uint32_t m_slotCount = 0;
    std::vector<uint8_t> m_chunk; // read buffer of the streamed inflate
    std::vector<std::string> m_names;
    bool m_namesBuilt = false;
};
