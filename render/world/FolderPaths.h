// The small folder and path operations the shell uses to work out and create the user's folders
// (logs, settings, screenshots): joining path pieces, testing a path, creating one folder level.
// Wide paths are UTF-16 with backslash separators; the platform layer turns them into native
// paths.
#pragma once

#include <cstddef>
#include <string>

// The name that stands for an empty folder name.
constexpr const char16_t* kMissingFolderName = u"Missing";

// "folder/name" into the buffer, cut to its size and always terminated.
void JoinSlashPath(const char* name, const char* folder, char* buffer, size_t bufferSize);
// The folder, a backslash and the name; "Missing" stands for an empty name.
std::u16string JoinFolderPath(const std::u16string& folder, const std::u16string& name);
// True when a file or folder exists at exactly that path.
bool PathExists(const std::u16string& path);
// Creates one folder, not its parents; false when it exists already or cannot be made.
bool CreateFolder(const std::u16string& path);
