// Spot light: a point light with a direction and a cone given by half-angles in degrees, whose
// cosines are kept alongside.
#pragma once

#include "engine/core/NiPointLight.h"
#include "engine/core/math/NiPoint3.h"

class NiSpotLight : public NiPointLight
{
    NiDeclareRTTI;

public:
    NiSpotLight();

    const NiPoint3& GetWorldDirection() const { return m_kWorldDir; }
    float GetOuterSpotAngle() const { return m_fOuterSpotAngle; }
    float GetInnerSpotAngle() const { return m_fInnerSpotAngle; }
    float GetSpotExponent() const { return m_fSpotExponent; }
    void SetSpotExponent(float exponent) { m_fSpotExponent = exponent; }
    float GetOuterSpotAngleCos() const { return m_fOuterSpotAngleCos; }
    float GetInnerSpotAngleCos() const { return m_fInnerSpotAngleCos; }
    // Store the angle, recompute its cosine and raise the revision.
    void SetOuterSpotAngle(float degrees);
    void SetInnerSpotAngle(float degrees);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void UpdateWorldData() override;

    // The cosine of an angle in degrees, as the cone caches compute it.
    static float AngleCosine(float degrees);

protected:
    void CopyMembers(NiSpotLight* dest, NiCloningProcess& cloning);

    NiPoint3 m_kWorldDir{1.0f, 0.0f, 0.0f};
    float m_fOuterSpotAngle = 0.0f;
    float m_fInnerSpotAngle = 0.0f;
    float m_fSpotExponent = 1.0f;
    float m_fOuterSpotAngleCos = 1.0f;
    float m_fInnerSpotAngleCos = 1.0f;
};

NiSmartPointer(NiSpotLight);
