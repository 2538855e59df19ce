// Shader description texts: copies made and freed through the engine allocator.
#include "engine/core/NiShaderDescBase.h"

#include "engine/core/NiMemory.h"

#include <cstring>

namespace
{
void StoreCopy(char*& field, const char* text)
{
    NiFree(field);
    field = nullptr;
    if (text == nullptr || text[0] == '\0')
    {
        return;
    }
    const size_t length = std::strlen(text) + 1;
    field = static_cast<char*>(NiMalloc(length));
    std::memcpy(field, text, length);
}
} // namespace

NiShaderDescBase::~NiShaderDescBase()
{
    NiFree(m_pcName);
    NiFree(m_pcDescription);
}

void NiShaderDescBase::SetName(const char* text)
{
    StoreCopy(m_pcName, text);
}

void NiShaderDescBase::SetDescription(const char* text)
{
    StoreCopy(m_pcDescription, text);
}
