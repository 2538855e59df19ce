// A fixed-size memory-mapped file kept as a circular pool of keyed records (the multi cache):
// new records go behind the newest, and the oldest are dropped when room is needed. Offsets
// and sizes read from the file are checked before use; a damaged pool is reported and
// treated as empty.
#pragma once

#include "files/fs/WritableMemoryMappedFile.h"

#include <cstdint>
#include <unordered_map>

class CircularPoolMemoryMappedFile final : public WritableMemoryMappedFile
{
public:
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kRecordHeaderSize = 16;
    static constexpr int32_t kDeletedKey = -1;

    struct Header
    {
        uint32_t marker = 0;
        uint32_t writePosition = 0;
        uint32_t freeBytes = 0;
        uint32_t oldest = 0;
        uint32_t newest = 0;
    };

    explicit CircularPoolMemoryMappedFile(const char* name);
    ~CircularPoolMemoryMappedFile() override;

    // Maps the pool and formats it when needed; answers the first byte after the pool header.
    uint8_t* Open() override;
    void Close() override;
    // Stores a record under `key`, replacing an earlier one; false when it cannot be stored.
    bool PutRecord(int32_t key, const void* data, int32_t size);
    // The data of the record stored under `key`, inside the mapped view, or null. A walk that
    // meets damage empties the pool and, when asked, says so through `damaged`.
    const uint8_t* GetRecord(int32_t key, int32_t* sizeOut, bool* damaged = nullptr);

    bool IsOpen() const { return m_header != nullptr; }
    Header ReadHeader() const;

private:
    struct Record
    {
        int32_t key = 0;
        int32_t size = 0;
        uint32_t next = 0;
        uint32_t previous = 0;
    };

    void Format();
    bool HeaderIsConsistent(const Header& header) const;
    void WriteHeader(const Header& header);
    bool ReadRecord(uint32_t offset, Record& record) const;
    void WriteRecord(uint32_t offset, const Record& record);
    // 0 on a miss; damage met on the way empties the pool and sets m_damageFound. Keys seen by a
    // walk are remembered, so a hit costs no walk; a miss still walks the whole chain.
    uint32_t FindRecord(int32_t key);
    bool DropOldest();
    void ReportDamage(const char* what);

    uint8_t* m_header = nullptr;
    bool m_damageFound = false;
    // Live records by key: filled by walks and stores, emptied with the pool.
    std::unordered_map<int32_t, uint32_t> m_index;
    std::string m_poolName;
};
