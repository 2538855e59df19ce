// An engine file served from memory after one whole read through the game's file system.
#include "effects/framework/NDLCorvelFile.h"

#include "engine/core/NiEndian.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
std::atomic<bool> s_corvelLooseFilesFirst{false};
}

void NDLCorvelFile::SetLooseFilesFirst(bool on)
{
    s_corvelLooseFilesFirst.store(on);
}

bool NDLCorvelFile::GetLooseFilesFirst()
{
    return s_corvelLooseFilesFirst.load();
}

NDLCorvelFile::NDLCorvelFile(const char* path)
    : NDLCorvelFile(path,
                    GetLooseFilesFirst() ? FileSystem::kLookupLooseThenArchives : FileSystem::kLookupDefault)
{
}

NDLCorvelFile::NDLCorvelFile(const char* path, int lookupMode)
{
    m_mode = READ_ONLY;
    SetEndianSwap(false);
    if (path == nullptr)
    {
        return;
    }
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path, lookupMode);
    if (!file)
    {
        return;
    }
    m_uiSize = static_cast<uint32_t>(file->GetSize64());
    if (m_uiSize > 0)
    {
        m_kContent = std::make_unique_for_overwrite<uint8_t[]>(m_uiSize);
        file->Read(m_kContent.get(), 1, m_uiSize);
        // A short read leaves zeros, never old heap bytes, behind what it gave.
        const int64_t got = std::clamp<int64_t>(file->Tell64(), 0, m_uiSize);
        std::memset(m_kContent.get() + got, 0, m_uiSize - static_cast<size_t>(got));
    }
    m_bGood = true;
}

NDLCorvelFile::~NDLCorvelFile()
{
    m_bGood = false;
}

void NDLCorvelFile::SetEndianSwap(bool swap)
{
    m_read = swap ? &NDLCorvelFile::SwappingRead : &NDLCorvelFile::PlainRead;
    m_write = &NDLCorvelFile::NoWrite;
}

void NDLCorvelFile::Seek(int32_t offset, int whence)
{
    if (!m_bGood)
    {
        return;
    }
    int64_t target = offset;
    if (whence == SEEK_CURRENT)
    {
        target = int64_t{m_absolutePosition} + offset;
    }
    else if (whence == SEEK_END_OF_FILE)
    {
        target = int64_t{m_uiSize} - offset;
    }
    if (target < 0 || target >= int64_t{m_uiSize})
    {
        m_bGood = false;
        return;
    }
    m_absolutePosition = static_cast<uint32_t>(target);
}

uint32_t NDLCorvelFile::PlainRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t*,
                                  uint32_t)
{
    auto* self = static_cast<NDLCorvelFile*>(stream);
    if (!self->m_bGood || buffer == nullptr || self->m_absolutePosition >= self->m_uiSize)
    {
        return 0;
    }
    const uint32_t moved = std::min(bytes, self->m_uiSize - self->m_absolutePosition);
    std::memcpy(buffer, self->m_kContent.get() + self->m_absolutePosition, moved);
    return moved; // the stream advances its position
}

uint32_t NDLCorvelFile::SwappingRead(NiBinaryStream* stream, void* buffer, uint32_t bytes,
                                     const uint32_t* sizes, uint32_t count)
{
    const uint32_t moved = PlainRead(stream, buffer, bytes, sizes, count);
    if (moved > 0)
    {
        NiEndian::SwapComponents(buffer, moved, sizes, count);
    }
    return moved;
}

uint32_t NDLCorvelFile::NoWrite(NiBinaryStream*, const void*, uint32_t, const uint32_t*, uint32_t)
{
    // A swapped copy would change nothing that is kept: nothing is written either way.
    return 0;
}

bool NDLCorvelFile::FileAccess(const char* path, OpenMode mode, bool forWriting)
{
    if (forWriting)
    {
        return NiFile::DefaultFileAccess(path, mode, forWriting);
    }
    return path != nullptr && FileSystem::FileExists(path, FileSystem::kLookupDefault);
}
