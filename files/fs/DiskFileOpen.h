// The file layer's one way to open a file on disk for reading (or for reading and writing): the
// open never blocks, and a path that is not a regular file is refused with a line in the file log.
#pragma once

#include <string>
#include <sys/types.h>

// A descriptor that blocks as usual, or -1 (not there, not readable, or not a regular file).
int OpenDiskFile(const char* path, int flags, mode_t mode = 0);

// The whole file into bytes; false, with bytes emptied, when it cannot be opened as a regular
// file, holds more than maxBytes, or reading fails.
bool ReadDiskFile(const char* path, std::string& bytes, size_t maxBytes);
