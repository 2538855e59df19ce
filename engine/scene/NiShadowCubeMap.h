// A pooled cube shadow map for point lights: a rendered cube texture with one render click per
// face, faces 0-5 in the order +X, -X, +Y, -Y, -Z, +Z.
#pragma once

#include "engine/scene/NiShadowMap.h"

class NiShadowCubeMap : public NiShadowMap
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    static constexpr uint32_t kFaceCount = 6;

    NiShadowCubeMap();
    // Releases the face clicks, last to first, then the base part.
    ~NiShadowCubeMap() override;

    NiShadowRenderClick* GetFaceRenderClick(uint32_t face) const;
    void SetFaceRenderClick(uint32_t face, NiShadowRenderClick* click);

    void MarkRenderNeeded() override;
    bool IsRenderNeeded() const override;
    void SetClickGenerator(NiShadowGenerator* generator) override;
    NiShadowGenerator* GetClickGenerator() const override;
    void Release() override;
    uint32_t GetTextureSizeEstimate() const override;

private:
    void ReleaseFaceClicks();

    NiPointer<NiShadowRenderClick> m_aspFaceClicks[kFaceCount];
};
