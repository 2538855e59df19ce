// Base of the shader libraries: a named source of shaders by name and implementation, with a
// description of what it offers. The renderer's library classes derive from it.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiRenderer;
class NiShader;
class NiShaderLibraryInfo;

class NiShaderLibrary : public NiRefObject
{
public:
    explicit NiShaderLibrary(const char* name);
    ~NiShaderLibrary() override;

    // A new shader of that name and implementation, or null.
    virtual NiShader* GetShader(NiRenderer* renderer, const char* name, uint32_t implementation);
    // Whether the library released the shader it made.
    virtual bool ReleaseShader(NiShader* shader);
    virtual bool ReleaseShader(const char* name, uint32_t implementation);
    virtual NiShaderLibraryInfo* GetShaderLibraryDesc() = 0;
    virtual void SetShaderLibraryDesc(NiShaderLibraryInfo* desc) = 0;

    // The library's key in the shader factory; null when it has none.
    const char* GetName() const { return m_pcName; }
    // Stores a copy; null or empty leaves no name.
    void SetName(const char* name);

private:
    char* m_pcName = nullptr;
};

NiSmartPointer(NiShaderLibrary);
