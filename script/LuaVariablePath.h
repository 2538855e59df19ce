// The key of a script variable: up to 16 components, each an interned name handle or an integer
// index, with a mask marking the index components. A plain value, built on the stack and reused.
#pragma once

#include <cstdint>

struct LuaVariablePath
{
    static constexpr uint16_t kMaxParts = 16;

    uint16_t count = 0;
    uint16_t indexMask = 0;
    // Name handles of the host's name pool (a 32-bit index) or signed integer indices.
    uint32_t components[kMaxParts] = {};

    bool IsIndex(uint16_t part) const { return (indexMask >> part) & 1u; }
    int32_t GetIndex(uint16_t part) const { return static_cast<int32_t>(components[part]); }

    void Clear()
    {
        count = 0;
        indexMask = 0;
    }
    // False, leaving the path unchanged, when it is full.
    bool AppendIndex(int32_t index);
    bool AppendName(uint32_t nameHandle);
    // Drops the last component and clears its index bit; nothing on an empty path.
    void RemoveLast();
};

// The map order: component count, then the index mask, then the component words in turn.
struct VariablePathLess
{
    bool operator()(const LuaVariablePath& a, const LuaVariablePath& b) const;
};

bool operator==(const LuaVariablePath& a, const LuaVariablePath& b);
