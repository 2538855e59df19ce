// The process-wide shader factory: finds shaders by name and implementation through the
// renderer's shader libraries and forwards error texts to a callback. The renderer's factory
// derives from this base; the base finds nothing.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiShader;
class NiShaderLibrary;

class NiShaderFactory : public NiRefObject
{
public:
    // Receives every error text; the code is 1 for library set-up failures.
    using ErrorCallback = void (*)(const char* text, uint32_t code, bool recoverable);
    static constexpr uint32_t kErrorBufferSize = 2048;

    NiShaderFactory() = default;
    ~NiShaderFactory() override;

    virtual NiShader* RetrieveShader(const char* name, uint32_t implementation, bool reportFailure);
    virtual NiShader* FindShader(const char* name, uint32_t implementation);
    virtual bool ReleaseShader(NiShader* shader);
    virtual bool ReleaseShader(const char* name, uint32_t implementation);
    virtual void InsertShader(NiShader* shader, uint32_t implementation);
    virtual void RemoveShader(const char* name, uint32_t implementation);
    virtual void RemoveAllShaders();
    // Whether the shader is currently usable as it is; the renderer's factory decides.
    virtual bool IsActiveShader(NiShader* shader);

    // The current factory; a new one replaces it (the caller owns the factory it installs).
    static NiShaderFactory* GetInstance();
    static void SetInstance(NiShaderFactory* factory);

    static void SetErrorCallback(ErrorCallback callback);
    // Formats a text into the bounded error buffer (longer texts are cut at 2047 characters)
    // and hands it to the error callback.
    static void ReportError(uint32_t code, bool recoverable, const char* format, ...);
};
