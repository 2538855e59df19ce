// A whole disk file mapped into memory; the read-only and read-write kinds derive from it.
#pragma once

#include <cstdint>
#include <string>

class MemoryMappedFile
{
public:
    MemoryMappedFile();
    explicit MemoryMappedFile(const char* name);
    virtual ~MemoryMappedFile();
    MemoryMappedFile(const MemoryMappedFile&) = delete;
    MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;

    // Maps the file; answers the view's address or null.
    virtual uint8_t* Open() = 0;
    virtual void Close() = 0;

    // A null name is refused (and reported) and leaves the name as it was.
    void SetFilename(const char* name);
    const char* GetFilename() const { return m_hasName ? m_name.c_str() : nullptr; }
    uint32_t GetSize() const { return m_size; }
    uint8_t* GetView() const { return m_view; }

protected:
    // The file's current size, 0 when it cannot be opened (or is 4 GiB or larger).
    static uint32_t QueryFileSize(const char* name);
    void Unmap();

    int m_fd = -1;
    uint32_t m_size = 0;
    uint8_t* m_view = nullptr;

private:
    std::string m_name;
    bool m_hasName = false;
};
