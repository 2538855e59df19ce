// Point light: a positioned light with constant, linear and quadratic attenuation.
#pragma once

#include "engine/core/NiLight.h"

class NiPointLight : public NiLight
{
    NiDeclareRTTI;

public:
    NiPointLight();

    float GetConstantAttenuation() const { return m_fAtten0; }
    void SetConstantAttenuation(float value) { m_fAtten0 = value; }
    float GetLinearAttenuation() const { return m_fAtten1; }
    void SetLinearAttenuation(float value) { m_fAtten1 = value; }
    float GetQuadraticAttenuation() const { return m_fAtten2; }
    void SetQuadraticAttenuation(float value) { m_fAtten2 = value; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void UpdateWorldData() override;

protected:
    void CopyMembers(NiPointLight* dest, NiCloningProcess& cloning);

    float m_fAtten0 = 0.0f;
    float m_fAtten1 = 1.0f;
    float m_fAtten2 = 0.0f;
};

NiSmartPointer(NiPointLight);
