// Blob buffers and the bounded reader.
#include "files/assets/Blob.h"

#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"

Blob::~Blob()
{
    Free();
}

void Blob::Free()
{
    if (m_data != nullptr)
        FileSystem::FreeBuffer(m_data);
    m_data = nullptr;
    m_size = 0;
}

void Blob::Assign(uint8_t* data, uint32_t size)
{
    if (data != m_data)
        Free();
    m_data = data;
    m_size = data != nullptr ? size : 0;
}

void Blob::SetFromFile(CorvMemoryInputFile* file, Blob& blob)
{
    blob.Free();
    if (file == nullptr)
        return;
    const uint64_t size = file->GetSize64();
    uint8_t* data = file->Detach();
    if (size > UINT32_MAX)
    {
        // Records are far smaller; a file past 4 GiB cannot be addressed by the 32-bit reader.
        FileSystem::FreeBuffer(data);
        data = nullptr;
    }
    blob.Assign(data, static_cast<uint32_t>(size));
    delete file;
}

bool Blob::AppendTerminator(Blob& blob)
{
    if (blob.m_size == UINT32_MAX)
        return false;
    auto* grown = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size_t{blob.m_size} + 1, ""));
    if (grown == nullptr)
        return false;
    if (blob.m_size > 0 && blob.m_data != nullptr)
        std::memcpy(grown, blob.m_data, blob.m_size);
    grown[blob.m_size] = 0;
    const uint32_t size = blob.m_size + 1;
    blob.Free();
    blob.m_data = grown;
    blob.m_size = size;
    return true;
}

bool ReadBlobBytes(const Blob& blob, uint32_t& cursor, uint32_t count, void* destination, bool& ok)
{
    if (uint64_t{cursor} + count > blob.GetSize() || (count > 0 && destination == nullptr))
    {
        ok = false;
        return false;
    }
    if (count > 0)
        std::memcpy(destination, blob.GetData() + cursor, count);
    cursor += count;
    return true;
}
