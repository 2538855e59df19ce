// What the hotbars and the macros keep in a character's settings file. The file is read back
// only up to the settings reader's size (app/settings), and one saved action can take kilobytes
// (an equipment list of 255 items), so each of the two keeps, in its order, the whole hotbars,
// items and macros that fit in its share of that size; the rest is not saved.
#pragma once

#include <cstddef>

class TiXmlElement;

namespace qm_actions
{
// Each share leaves the rest of the file (the other settings, a few kilobytes) far below the
// reader's 16 MiB.
constexpr size_t kSavedHotbarsBytes = size_t{6} << 20;
constexpr size_t kSavedMacrosBytes = size_t{6} << 20;

// The bytes the element takes in the settings file printed at the nesting depth.
size_t SavedElementBytes(const TiXmlElement& element, int depth);
} // namespace qm_actions
