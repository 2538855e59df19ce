// Base of the lights: a dynamic effect with a dimmer and ambient, diffuse and specular colours,
// and a slot for the renderer's own per-light data.
#pragma once

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/math/NiColor.h"

class NiLight : public NiDynamicEffect
{
    NiDeclareRTTI;

public:
    NiLight();
    // Lets the current renderer drop its record of the light.
    ~NiLight() override;

    float GetDimmer() const { return m_fDimmer; }
    const NiColor& GetAmbientColor() const { return m_kAmb; }
    const NiColor& GetDiffuseColor() const { return m_kDiff; }
    const NiColor& GetSpecularColor() const { return m_kSpec; }
    // Each setter raises the revision, so that renderers see the change.
    void SetDimmer(float dimmer);
    void SetAmbientColor(const NiColor& color);
    void SetDiffuseColor(const NiColor& color);
    void SetSpecularColor(const NiColor& color);

    // Set and read only by the renderer.
    void* GetRendererData() const { return m_pvRendererData; }
    void SetRendererData(void* data) { m_pvRendererData = data; }

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiLight* dest, NiCloningProcess& cloning);

    float m_fDimmer = 1.0f;
    NiColor m_kAmb{1.0f, 1.0f, 1.0f};
    NiColor m_kDiff{1.0f, 1.0f, 1.0f};
    NiColor m_kSpec{1.0f, 1.0f, 1.0f};
    void* m_pvRendererData = nullptr;
};

NiSmartPointer(NiLight);
