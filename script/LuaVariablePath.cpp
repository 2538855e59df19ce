// Variable path operations and the order of the bound-variable map.
#include "script/LuaVariablePath.h"

bool LuaVariablePath::AppendIndex(int32_t index)
{
    if (count >= kMaxParts)
    {
        return false;
    }
    components[count] = static_cast<uint32_t>(index);
    indexMask = static_cast<uint16_t>(indexMask | (1u << count));
    ++count;
    return true;
}

bool LuaVariablePath::AppendName(uint32_t nameHandle)
{
    if (count >= kMaxParts)
    {
        return false;
    }
    components[count] = nameHandle;
    indexMask = static_cast<uint16_t>(indexMask & ~(1u << count));
    ++count;
    return true;
}

void LuaVariablePath::RemoveLast()
{
    if (count == 0)
    {
        return;
    }
    --count;
    indexMask = static_cast<uint16_t>(indexMask & ~(1u << count));
}

bool VariablePathLess::operator()(const LuaVariablePath& a, const LuaVariablePath& b) const
{
    if (a.count != b.count)
    {
        return a.count < b.count;
    }
    if (a.indexMask != b.indexMask)
    {
        return a.indexMask < b.indexMask;
    }
    for (uint16_t i = 0; i < a.count; ++i)
    {
        if (a.components[i] != b.components[i])
        {
            return a.components[i] < b.components[i];
        }
    }
    return false;
}

bool operator==(const LuaVariablePath& a, const LuaVariablePath& b)
{
    return !VariablePathLess()(a, b) && !VariablePathLess()(b, a);
}
