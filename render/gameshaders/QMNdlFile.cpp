// Engine files served from the game's file system.
#include "render/gameshaders/QMNdlFile.h"

#include "engine/core/NiEndian.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace
{
std::atomic<bool> s_looseFilesFirst{false};
}

void UseLooseFilesFirst::Set(bool on)
{
    s_looseFilesFirst.store(on);
}

bool UseLooseFilesFirst::Get()
{
    return s_looseFilesFirst.load();
}

QMNdlFile::QMNdlFile(const char* path)
{
    m_mode = READ_ONLY;
    m_read = &QMNdlFile::PlainRead;
    m_write = &QMNdlFile::PlainWrite;
    if (path == nullptr)
    {
        return;
    }
    const int mode =
        UseLooseFilesFirst::Get() ? FileSystem::kLookupLooseThenArchives : FileSystem::kLookupDefault;
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path, mode);
    if (!file)
    {
        return;
    }
    m_uiSize = static_cast<uint32_t>(file->GetSize64());
    m_kContent.resize(m_uiSize);
    if (m_uiSize > 0)
    {
        file->Read(m_kContent.data(), 1, m_kContent.size());
    }
    m_bGood = true;
}

QMNdlFile::~QMNdlFile()
{
    m_kContent.clear();
    m_bGood = false;
}

void QMNdlFile::SetEndianSwap(bool swap)
{
    m_read = swap ? &QMNdlFile::SwappingRead : &QMNdlFile::PlainRead;
    m_write = swap ? &QMNdlFile::SwappingWrite : &QMNdlFile::PlainWrite;
}

void QMNdlFile::Seek(int32_t offset, int whence)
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

uint32_t QMNdlFile::PlainRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t*, uint32_t)
{
    auto* self = static_cast<QMNdlFile*>(stream);
    if (!self->m_bGood || buffer == nullptr || self->m_absolutePosition >= self->m_uiSize)
    {
        return 0;
    }
    const uint32_t moved = std::min(bytes, self->m_uiSize - self->m_absolutePosition);
    std::memcpy(buffer, self->m_kContent.data() + self->m_absolutePosition, moved);
    return moved; // the stream advances its position
}

uint32_t QMNdlFile::SwappingRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t* sizes,
                                 uint32_t count)
{
    const uint32_t moved = PlainRead(stream, buffer, bytes, sizes, count);
    if (moved > 0)
    {
        NiEndian::SwapComponents(buffer, bytes < moved ? bytes : moved, sizes, count);
    }
    return moved;
}

uint32_t QMNdlFile::PlainWrite(NiBinaryStream*, const void*, uint32_t, const uint32_t*, uint32_t)
{
    return 0;
}

uint32_t QMNdlFile::SwappingWrite(NiBinaryStream*, const void*, uint32_t, const uint32_t*, uint32_t)
{
    // Swapping a copy would change nothing that is kept: nothing is written.
    return 0;
}

NiFile* CreateEngineFile(const char* path, NiFile::OpenMode mode, uint32_t bufferSize, bool diskFile)
{
    try
    {
        if (diskFile)
        {
            return new NiFile(path, mode, bufferSize);
        }
        return new QMNdlFile(path);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool EngineFileExists(const char* path, NiFile::OpenMode mode, bool diskFile)
{
    if (!diskFile)
    {
        return path != nullptr && FileSystem::FileExists(path, FileSystem::kLookupDefault);
    }
    NiFile file(path, mode, 0);
    return static_cast<bool>(file);
}
