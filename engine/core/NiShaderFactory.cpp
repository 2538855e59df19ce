// The shader factory base: the current instance, neutral look-ups and error reports.
#include "engine/core/NiShaderFactory.h"

#include <cstdarg>
#include <cstdio>

namespace
{
NiShaderFactory* s_instance = nullptr;
NiShaderFactory::ErrorCallback s_errorCallback = nullptr;
} // namespace

NiShaderFactory::~NiShaderFactory()
{
    if (s_instance == this)
    {
        s_instance = nullptr;
    }
}

NiShader* NiShaderFactory::RetrieveShader(const char* /*name*/, uint32_t /*implementation*/, bool /*reportFailure*/)
{
    return nullptr;
}

NiShader* NiShaderFactory::FindShader(const char* /*name*/, uint32_t /*implementation*/)
{
    return nullptr;
}

bool NiShaderFactory::ReleaseShader(NiShader* /*shader*/)
{
    return false;
}

bool NiShaderFactory::ReleaseShader(const char* /*name*/, uint32_t /*implementation*/)
{
    return false;
}

void NiShaderFactory::InsertShader(NiShader* /*shader*/, uint32_t /*implementation*/)
{
}

void NiShaderFactory::RemoveShader(const char* /*name*/, uint32_t /*implementation*/)
{
}

void NiShaderFactory::RemoveAllShaders()
{
}

bool NiShaderFactory::IsActiveShader(NiShader* /*shader*/)
{
    return false;
}

NiShaderFactory* NiShaderFactory::GetInstance()
{
    return s_instance;
}

void NiShaderFactory::SetInstance(NiShaderFactory* factory)
{
    s_instance = factory;
}

void NiShaderFactory::SetErrorCallback(ErrorCallback callback)
{
    s_errorCallback = callback;
}

void NiShaderFactory::ReportError(uint32_t code, bool recoverable, const char* format, ...)
{
    char text[kErrorBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf stops at the buffer: a long text is cut, never written past the end.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (s_errorCallback != nullptr)
    {
        s_errorCallback(text, code, recoverable);
    }
}
