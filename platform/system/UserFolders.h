// The roots of the user's folders and the few directory operations the application needs:
// the documents root ($XDG_DOCUMENTS_DIR, else ~/Documents) and the common application-data
// root ($XDG_DATA_HOME, else ~/.local/share); wide Windows-style paths become native ones
// (UTF-8, forward slashes) here.
#pragma once

#include <string>

namespace plat
{

std::string GetDocumentsFolder();
std::string GetCommonAppDataFolder();
// True when something exists at exactly that path.
bool PathExists(const std::string& path);
// Creates one folder (its parent must exist); false when something exists there already or the
// folder cannot be made.
bool CreateFolder(const std::string& path);

// The wide forms take UTF-16 paths whose separators may be backslashes.
std::string NativePathFromWide(const std::u16string& path);
bool PathExists(const std::u16string& path);
bool CreateFolder(const std::u16string& path);

} // namespace plat
