// Opening data files that must be regular files. A FIFO, a device or a directory put where a
// package, settings or data file belongs must not stall start-up inside open() nor feed a reader
// an endless or empty stream: the open never blocks and anything but a regular file is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat
{

// Opens the path with the access flags given (O_RDONLY, O_RDWR, optionally O_CREAT with mode),
// without blocking, and keeps it only when it is a regular file; the descriptor it returns
// blocks as usual. -1 when it cannot be opened (errno from open()) or is not a regular file
// (errno EINVAL, and *refusedKind, when given, names what it is).
int OpenRegularFile(const char* path, int flags, mode_t mode = 0, const char** refusedKind = nullptr);

// Reads a whole regular file of at most maxBytes through OpenRegularFile. False, with the
// contents empty, when it cannot be opened, is not a regular file (*refusedKind names what it is),
// is larger than maxBytes or shrinks while it is read; a file that grows is read as far as it was.
bool ReadRegularFile(const char* path, size_t maxBytes, std::string& contents,
                     const char** refusedKind = nullptr);
bool ReadRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>& contents,
                     const char** refusedKind = nullptr);

// What a file of this mode is, for log lines: "a directory", "a FIFO", "a character device"...
const char* FileKindName(mode_t mode);

} // namespace plat
