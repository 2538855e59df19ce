// The constant map base, whose add operations are not implemented until a renderer's map overrides them.
#include "engine/core/NiShaderConstantMap.h"

uint32_t NiShaderConstantMap::AddEntry(const char*, uint32_t, uint32_t, uint32_t, uint32_t, const char*,
                                       uint32_t, uint32_t, const void*, bool)
{
    return kNotImplemented;
}

uint32_t NiShaderConstantMap::AddPredefinedEntry(const char*, uint32_t, uint32_t, const char*)
{
    return kNotImplemented;
}

uint32_t NiShaderConstantMap::AddAttributeEntry(const char*, uint32_t, uint32_t, uint32_t, uint32_t,
                                                const char*, uint32_t, uint32_t, const void*, bool)
{
    return kNotImplemented;
}

uint32_t NiShaderConstantMap::AddConstantEntry(const char*, uint32_t, uint32_t, uint32_t, uint32_t,
                                               const char*, uint32_t, uint32_t, const void*, bool)
{
    return kNotImplemented;
}

uint32_t NiShaderConstantMap::AddGlobalEntry(const char*, uint32_t, uint32_t, uint32_t, uint32_t, const char*,
                                             uint32_t, uint32_t, const void*, bool)
{
    return kNotImplemented;
}

uint32_t NiShaderConstantMap::AddOperatorEntry(const char*, uint32_t, uint32_t, uint32_t, uint32_t,
                                               const char*)
{
    return kNotImplemented;
}

uint32_t NiShaderConstantMap::AddObjectEntry(const char*, uint32_t, const char*, uint32_t, uint32_t)
{
    return kNotImplemented;
}
