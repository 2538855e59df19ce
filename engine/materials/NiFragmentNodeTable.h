// Rows of the built-in fragment tables, and the fragment nodes made from them.
#pragma once

#include "engine/materials/NiMaterialFragmentNode.h"

#include <cstdint>
#include <string>
#include <vector>

// One input or output of a table fragment; a null semantic, label or default stays unset.
struct NiFragmentResourceEntry
{
    const char* type;
    const char* semantic;
    const char* label;
    const char* variable;
    const char* defaultValue;
    uint32_t count = 1;
};

// A fragment node with the kind, name, description, inputs and outputs of a table row; the code
// blocks are the caller's to add.
NiMaterialFragmentNodePtr NiMakeTableFragmentNode(const char* kind, const std::string& name,
                                                  const std::string& description,
                                                  const std::vector<NiFragmentResourceEntry>& inputs,
                                                  const std::vector<NiFragmentResourceEntry>& outputs);
