// The table of one record kind: record index -> record. A record lies either inside the
// database image (read in place, never freed alone) or was allocated on its own while the
// database is open (owned by the table). Records are only appended, so an index stays valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class RecordTable
{
public:
    RecordTable() = default;
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    uint32_t Count() const { return static_cast<uint32_t>(m_entries.size()); }
    // Null for an index not below the count (compared unsigned, so negatives too) or a null entry.
    uint8_t* Get(int32_t index) const
    {
        return static_cast<uint32_t>(index) < m_entries.size() ? m_entries[static_cast<uint32_t>(index)]
                                                               : nullptr;
    }
    // Answers the new record's index, the count before the call.
    int32_t Append(uint8_t* record);
    // Sets the count; new entries are null.
    void Resize(uint32_t count)
    {
        m_entries.resize(count, nullptr);
        if (m_imageCount > count)
            m_imageCount = count; // later appends past the count are owned
    }
    // Makes the table `count` records of the image, to be filled in place through the answer
    // before any other call. The entries are written once: they are not cleared first. Release
    // never looks at them, so a table given up half filled is still safe to release.
    uint8_t** AttachImageRecords(uint32_t count)
    {
        m_entries.clear();
        m_entries.resize(count);
        m_imageCount = count;
        return m_entries.data();
    }
    void Set(uint32_t index, uint8_t* record) { m_entries[index] = record; }
    // Frees, with the array form of delete, every entry outside [imageStart, imageEnd). Entries
    // made by AttachImageRecords lie in the image and are passed over unread.
    void ReleaseOwned(const uint8_t* imageStart, const uint8_t* imageEnd);

private:
    // Leaves new entries uninitialised when resized without a value.
    template <class T> struct UninitialisedAllocator : std::allocator<T>
    {
        template <class U> struct rebind
        {
            using other = UninitialisedAllocator<U>;
        };
        UninitialisedAllocator() = default;
        template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
        template <class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
        template <class U, class... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    std::vector<uint8_t*, UninitialisedAllocator<uint8_t*>> m_entries;
    size_t m_imageCount = 0; // the leading entries that AttachImageRecords made
};

// Record words are little-endian and records in the image sit at any byte offset.
inline uint32_t ReadRecordWord(const void* record, uint32_t word)
{
    const auto* bytes = static_cast<const uint8_t*>(record) + word * 4u;
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void WriteRecordWord(void* record, uint32_t word, uint32_t value)
{
    auto* bytes = static_cast<uint8_t*>(record) + word * 4u;
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

// The dependency entry of a record: source index, the source file's last-write time (low word,
// high word) and size, as recorded at the last build.
namespace DependencyEntry
{
constexpr uint32_t kSize = 16;
void Copy(void* dst, const void* src);
void Clear(void* entry);
bool IsEmpty(const void* entry);
bool Differ(const void* a, const void* b);
} // namespace DependencyEntry

// The decal order: channel code (unsigned), variant byte, then the three slot source indexes
// (signed); a null record orders before every record.
bool DecalOrderLess(const uint8_t* a, const uint8_t* b);
