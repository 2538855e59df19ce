// The bytes of one mapped file, shared by the asset manager's load, the factory that decodes
// them and a BinaryAsset; and the one bounded little-endian reader that every record decoder
// uses on them.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

class CorvMemoryInputFile;

class Blob
{
public:
    Blob() = default;
    virtual ~Blob();
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    bool IsEmpty() const { return m_data == nullptr || m_size == 0; }

    // Takes over a buffer from FileSystem::AllocateBuffer (freeing the previous one).
    void Assign(uint8_t* data, uint32_t size);
    void Free();

    // Frees the Blob's previous buffer, takes the file's size and buffer, and deletes the file.
    static void SetFromFile(CorvMemoryInputFile* file, Blob& blob);
    // Grows the Blob by one 0 byte so its text can go to a parser that expects a terminator.
    static bool AppendTerminator(Blob& blob);

private:
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

// Copies `count` bytes at `cursor` and moves the cursor past them. When they do not all lie in
// the blob nothing is copied, the cursor stays and `ok` is cleared (never set).
bool ReadBlobBytes(const Blob& blob, uint32_t& cursor, uint32_t count, void* destination, bool& ok);

// One little-endian field of a record.
template <typename T> bool ReadBlobValue(const Blob& blob, uint32_t& cursor, T& value, bool& ok)
{
    static_assert(std::is_trivially_copyable_v<T>);
    uint8_t bytes[sizeof(T)];
    if (!ReadBlobBytes(blob, cursor, sizeof(T), bytes, ok))
        return false;
    if constexpr (std::is_integral_v<T> && sizeof(T) > 1)
    {
        std::make_unsigned_t<T> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u = static_cast<std::make_unsigned_t<T>>(u | (std::make_unsigned_t<T>(bytes[i]) << (8 * i)));
        value = static_cast<T>(u);
    }
    else
    {
        std::memcpy(&value, bytes, sizeof(T));
    }
    return true;
}
