// The shader library base: its owned name and neutral answers.
#include "engine/core/NiShaderLibrary.h"

#include "engine/core/NiMemory.h"

NiShaderLibrary::NiShaderLibrary(const char* name)
{
    SetName(name);
}

NiShaderLibrary::~NiShaderLibrary()
{
    NiFree(m_pcName);
}

void NiShaderLibrary::SetName(const char* name)
{
    char* copy = name != nullptr && name[0] != '\0' ? NiStrdup(name) : nullptr;
    NiFree(m_pcName);
    m_pcName = copy;
}

NiShader* NiShaderLibrary::GetShader(NiRenderer* /*renderer*/, const char* /*name*/,
                                     uint32_t /*implementation*/)
{
    return nullptr;
}

bool NiShaderLibrary::ReleaseShader(NiShader* /*shader*/)
{
    return false;
}

bool NiShaderLibrary::ReleaseShader(const char* /*name*/, uint32_t /*implementation*/)
{
    return false;
}
