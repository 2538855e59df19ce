// The death and fade shaders of the visual effects, until the effects are built: one-pass
// fixed-function shaders that draw their shader map 0 modulated by the vertex colour, and an HLSL
// death shader that never initialises (so the fixed-function one is used). Registered as the
// game shader registry's classes for "QMDeathShader" and "QMFadeShader".
#pragma once

#include "render/gameshaders/QMBaseShader.h"

class QMDeathShaderFFP : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMDeathShaderFFP();
    uint32_t SetupPassStates(NiGeometry* geometry, const NiSkinInstance* skin,
                             NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                             const NiDynamicEffectState* effectState, const NiTransform& world,
                             const NiBound& worldBound) override;

protected:
    explicit QMDeathShaderFFP(const char* registryName);
    NiD3DTextureStage* m_apkStages[1] = {};
};

class QMDeathShaderHLSL : public QMDeathShaderFFP
{
    NiDeclareRTTI;

public:
    bool Initialize() override { return false; }
};

class QMFadeShader : public QMDeathShaderFFP
{
    NiDeclareRTTI;

public:
    QMFadeShader();
};

// Gives the registry the three classes' factories; the removal takes them out again.
void InstallStandInEffectShaders();
void RemoveStandInEffectShaders();
