// Engine files served from the game's file system.
#include "render/gameshaders/QMNdlFile.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"

#include <algorithm>
#include <cstring>

QMNdlFile::QMNdlFile(const char* path)
{
    m_mode = READ_ONLY;
    m_read = &QMNdlFile::ReadFromMemory;
    m_write = &QMNdlFile::WriteNothing;
    if (path == nullptr)
    {
        return;
    }
    std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(path, FileSystem::kLookupLooseThenArchives);
    if (!file)
    {
        return;
    }
    m_bytes.resize(file->GetSize());
    if (!m_bytes.empty())
    {
        file->Read(m_bytes.data(), 1, m_bytes.size());
    }
    m_good = true;
}

void QMNdlFile::Seek(int32_t offset, int whence)
{
    const int64_t size = static_cast<int64_t>(m_bytes.size());
    int64_t base = 0;
    if (whence == SEEK_CURRENT)
    {
        base = m_absolutePosition;
    }
    else if (whence == SEEK_END_OF_FILE)
    {
        base = size;
    }
    const int64_t target = base + offset;
    m_absolutePosition = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, size));
}

bool QMNdlFile::EngineFileAccess(const char* path, OpenMode mode, bool /*disk*/)
{
    return path != nullptr && mode == READ_ONLY &&
           FileSystem::FileExists(path, FileSystem::kLookupLooseThenArchives);
}

uint32_t QMNdlFile::ReadFromMemory(NiBinaryStream* stream, void* buffer, uint32_t bytes,
                                   const uint32_t* sizes, uint32_t count)
{
    auto* self = static_cast<QMNdlFile*>(stream);
    const size_t available =
        self->m_bytes.size() - std::min<size_t>(self->m_absolutePosition, self->m_bytes.size());
    const uint32_t moved = static_cast<uint32_t>(std::min<size_t>(bytes, available));
    if (moved == 0)
    {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, self->m_bytes.data() + self->m_absolutePosition, moved);
    if (self->m_swap && sizes != nullptr && count > 0)
    {
        // Whole elements only; each component reversed in place.
        uint32_t element = 0;
        for (uint32_t c = 0; c < count; ++c)
        {
            element += sizes[c];
        }
        for (uint32_t at = 0; element > 0 && at + element <= moved; at += element)
        {
            uint32_t offset = at;
            for (uint32_t c = 0; c < count; ++c)
            {
                std::reverse(out + offset, out + offset + sizes[c]);
                offset += sizes[c];
            }
        }
    }
    return moved; // the stream advances its position
}

uint32_t QMNdlFile::WriteNothing(NiBinaryStream* /*stream*/, const void* /*buffer*/, uint32_t /*bytes*/,
                                 const uint32_t* /*sizes*/, uint32_t /*count*/)
{
    return 0;
}
