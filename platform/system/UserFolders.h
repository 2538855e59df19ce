// The roots of the user's folders and the few directory operations the application needs:
// the documents root ($XDG_DOCUMENTS_DIR, else ~/Documents) and the common application-data
// root ($XDG_DATA_HOME, else ~/.local/share).
#pragma once

#include <string>

namespace plat
{

std::string GetDocumentsFolder();
std::string GetCommonAppDataFolder();
// True when something exists at the path.
bool PathExists(const std::string& path);
// Creates one directory (its parent must exist); true when it exists afterwards.
bool MakeDirectory(const std::string& path);

} // namespace plat
