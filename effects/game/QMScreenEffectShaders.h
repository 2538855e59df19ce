// The shaders of the screen effects, registered with the game shader registry: "QMDeathShader" in
// an HLSL class (the grey value of the scene by the vertex colour's weights, "qmdeath.vsh/.psh")
// and a fixed-function class (white minus the stage dot product of the scene and the vertex
// colour, the same value on all three channels), and the fixed-function "QMFadeShader" (the
// vertex colour over the picture by the vertex alpha).
#pragma once

#include "render/gameshaders/QMSpriteShaderHLSL.h"
#include "render/gameshaders/QMSpriteShaders.h"

class QMDeathShaderFFP : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMDeathShaderFFP();
    QM_DECLARE_PASS_STATES;

    NiD3DTextureStage* GetStage(uint32_t index) const { return index < 2 ? m_apkStages[index] : nullptr; }

private:
    NiD3DTextureStage* m_apkStages[2] = {};
};

class QMDeathShaderHLSL : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMDeathShaderHLSL();
    ~QMDeathShaderHLSL() override;
    QM_DECLARE_HLSL_SLOTS;

    QMProgramBlock& GetPixelBlock() { return m_kParts.m_kPixel; }
    QMProgramBlock& GetVertexBlock() { return m_kParts.m_kVertex; }

private:
    QMHLSLShaderParts m_kParts;
};

class QMFadeShader : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMFadeShader();
    QM_DECLARE_PASS_STATES;

    NiD3DTextureStage* GetStage() const { return m_apkStages[0]; }

private:
    NiD3DTextureStage* m_apkStages[1] = {};
};

// Gives the registry the three classes' factories; the removal takes them out again.
void InstallScreenEffectShaders();
void RemoveScreenEffectShaders();
