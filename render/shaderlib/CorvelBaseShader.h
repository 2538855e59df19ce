// The base of every Corvel shader: the fixed-function default shader with a different
// initialisation (it binds the current renderer every time and prepares no fixed-function
// tables), a per-geometry cached-state hook and the process-wide programmable-pipeline switch.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"

#include <cstdint>

class CachedShaderState;
class NiDX9Renderer;
class NiGeometry;

class CorvelBaseShader : public NiD3DDefaultShader
{
    NiDeclareRTTI;

public:
    CorvelBaseShader();
    ~CorvelBaseShader() override;

    // False without a Direct3D 9 renderer; otherwise binds it (again) and answers true.
    bool Initialize() override;

    // The cached per-geometry state this shader can build, reusing or replacing the one in
    // `existing`; the base builds none.
    virtual CachedShaderState* CreateCachedState(NiDX9Renderer* renderer, NiGeometry* geometry,
                                                 CachedShaderState** existing);

    static void SetShadersEnabled(bool enabled) { ms_bShadersEnabled = enabled; }
    static bool AreShadersEnabled() { return ms_bShadersEnabled; }
    // Set by the shaders' pre-processing to whether the geometry drawn is skinned.
    static void SetCurrentGeometrySkinned(bool skinned) { ms_bCurrentGeometrySkinned = skinned; }
    static bool IsCurrentGeometrySkinned() { return ms_bCurrentGeometrySkinned; }
    // Whether a Corvel shader runs its own pipeline code rather than the default shader's.
    static bool UsesStudioPipeline() { return ms_bShadersEnabled || ms_bCurrentGeometrySkinned; }

    static constexpr uint32_t GetRequiredVertexShaderVersion() { return 0xFFFE0200u; }
    static constexpr uint32_t GetRequiredPixelShaderVersion() { return 0xFFFF0200u; }

private:
    static bool ms_bShadersEnabled;
    static bool ms_bCurrentGeometrySkinned;
};

NiSmartPointer(CorvelBaseShader);
