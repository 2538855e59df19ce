// The bodies of the standard fragment library, for other libraries whose fragments have the same
// resources and formula: they take the text from here, so both always compute the same.
#pragma once

#include <cstdint>

// The code text of a standard fragment's block (0 for the first), or null for an unknown name or
// block.
const char* NiGetStandardFragmentCode(const char* fragmentName, uint32_t block = 0);
