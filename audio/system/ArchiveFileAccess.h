// The file callbacks through which the sound library reads the files it opens by name (streams):
// each open file is a name, a read position and a size, and each read asks the package file system
// for a byte range of the named archive entry. Only files in the mounted archives open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CorvAudio
{

// Empties the open files and restarts the handle numbers at 1.
void ResetArchiveFiles();
// Gives the four callbacks (and a spare that does nothing) to the sound library.
void InstallArchiveFileCallbacks();

// Any thread. 1 and a new handle, or 0 when no archive holds the file.
uint32_t ArchiveFileOpen(const char* name, uint32_t* handle);
void ArchiveFileClose(uint32_t handle);
// Seek modes 0 from the start, 1 from the position, 2 from the end, kept within the file; the new
// position, 0 for an unknown handle.
int32_t ArchiveFileSeek(uint32_t handle, int32_t offset, uint32_t mode);
// The bytes read: at most those left before the end (0 there), 0 for an unknown handle or a
// failed read.
uint32_t ArchiveFileRead(uint32_t handle, void* buffer, uint32_t count);
void ArchiveFileSpare();
size_t OpenArchiveFileCount();

} // namespace CorvAudio
