// An engine file read through the game's file system (package archives, and loose files first
// while the loose-file switch is on): the whole file is read at open and served from memory.
// Mode and buffer size do not apply; nothing is ever written through it. Also the two engine
// file hooks the shell installs.
#pragma once

#include "effects/framework/NDLCorvelFile.h"

// Looks names up loose first while UseLooseFilesFirst is on.
class QMNdlFile : public NDLCorvelFile
{
public:
    explicit QMNdlFile(const char* path);
};

// The file-creation hook: the engine's own disk file when the flag is set, else a QMNdlFile.
// Null when allocation fails.
NiFile* CreateEngineFile(const char* path, NiFile::OpenMode mode, uint32_t bufferSize, bool diskFile);
// The file-access hook: the file system's test (archives) with the flag clear, else whether the
// engine's disk file opens.
bool EngineFileExists(const char* path, NiFile::OpenMode mode, bool diskFile);

// The loose-file switch: off at start; the UI's texture loads turn it on around a load so that
// engine files are looked for as loose files before the archives.
namespace UseLooseFilesFirst
{
void Set(bool on);
bool Get();
} // namespace UseLooseFilesFirst

// The switch turned on for a scope and put back as it was.
class ScopedLooseFilesFirst
{
public:
    ScopedLooseFilesFirst() : m_previous(UseLooseFilesFirst::Get()) { UseLooseFilesFirst::Set(true); }
    ~ScopedLooseFilesFirst() { UseLooseFilesFirst::Set(m_previous); }
    ScopedLooseFilesFirst(const ScopedLooseFilesFirst&) = delete;
    ScopedLooseFilesFirst& operator=(const ScopedLooseFilesFirst&) = delete;

private:
    bool m_previous;
};
