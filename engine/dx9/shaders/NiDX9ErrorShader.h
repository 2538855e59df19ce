// The shader the renderer keeps for geometry without a usable shader: a flat colour that changes
// to a random bright colour on every draw, drawn at a position that shakes around the object's
// true place, so that such geometry cannot be overlooked.
#pragma once

#include "engine/core/math/NiTransform.h"
#include "engine/dx9/shaders/NiD3DShader.h"

class NiDX9ErrorShader : public NiD3DShader
{
    NiDeclareRTTI;

public:
    NiDX9ErrorShader();
    ~NiDX9ErrorShader() override;

    bool Initialize() override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;

    // The colour of the current draw (0xFFrrggbb).
    uint32_t GetCurrentColor() const { return m_uiColor; }
    // The model transform of the current draw, after the shake.
    const NiTransform& GetShakenTransform() const { return m_kShaken; }

private:
    NiD3DPass* m_pkPass = nullptr;
    uint32_t m_uiColor = 0xFFFFFFFFu;
    NiTransform m_kShaken;
};

NiSmartPointer(NiDX9ErrorShader);
