// Engine files served from the game's file system.
#include "render/gameshaders/QMNdlFile.h"

#include "files/fs/FileSystem.h"

#include <atomic>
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
    : NDLCorvelFile(path, UseLooseFilesFirst::Get() ? FileSystem::kLookupLooseThenArchives
                                                    : FileSystem::kLookupDefault)
{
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
        return NDLCorvelFile::FileAccess(path, mode, false);
    }
    NiFile file(path, mode, 0);
    return static_cast<bool>(file);
}
