// The names of the user's folders, by localized string id, in the system locale's language.
#pragma once

#include "files/strings/FolderNameStrings.h"

#include <cstdint>
#include <string>

// The text of a folder-name string in UTF-8; empty for an unknown id or without language settings.
std::string GetFolderNameText(uint32_t stringId);
