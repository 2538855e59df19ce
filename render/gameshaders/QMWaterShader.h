// The game's fixed-function water shader: a scrolling bump map perturbing a wrapped environment
// map, with an optional scrolling overlay; a plain scrolling texture on devices without bump
// environment mapping. Tuned per object by the extra data "Technique" (environment coordinate
// mode, overlay mode) and "Tweaks" (scroll speeds).
#pragma once

#include "render/gameshaders/QMBaseShader.h"

class QMWaterShader : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMWaterShader();
    ~QMWaterShader() override;

    void CacheDeviceCaps() override;
    uint32_t SetupPassStates(NiGeometry* geometry, const NiSkinInstance* skin,
                             NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                             const NiDynamicEffectState* effectState, const NiTransform& world,
                             const NiBound& worldBound) override;

    bool GetBumpEnvMapCapable() const { return m_bBumpEnvMap; }

    // The values of "Technique" (2) and "Tweaks" (4); missing records and values read 0.
    static void ReadTechnique(NiGeometry* geometry, int32_t (&technique)[2]);
    static void ReadTweaks(NiGeometry* geometry, float (&tweaks)[4]);
    // The pulsing alpha-test reference of the third overlay mode at running time t: 128..208.
    static uint8_t PulsedAlphaReference(float t);

private:
    void SetupOverlay(int32_t mode, const NiTexturingProperty::Map* overlay, NiD3DTextureStage* stage,
                      const NiPropertyState* propertyState, float t);

    bool m_bBumpEnvMap = false;
    NiD3DTextureStage* m_apkStages[3] = {};
};
