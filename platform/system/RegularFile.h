// Opening data files that must be regular files. A FIFO, a device or a directory put where a
// package, settings or data file belongs must not stall start-up inside open() nor feed a reader
// an endless or empty stream: the open never blocks and anything but a regular file is refused.
#pragma once

#include <sys/types.h>

namespace plat
{

// Opens the path with the access flags given (O_RDONLY, O_RDWR, optionally O_CREAT with mode),
// without blocking, and keeps it only when it is a regular file; the descriptor it returns
// blocks as usual. -1 when it cannot be opened (errno from open()) or is not a regular file
// (errno EINVAL, and *refusedKind, when given, names what it is).
int OpenRegularFile(const char* path, int flags, mode_t mode = 0, const char** refusedKind = nullptr);

// What a file of this mode is, for log lines: "a directory", "a FIFO", "a character device"...
const char* FileKindName(mode_t mode);

} // namespace plat
