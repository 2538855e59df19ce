// The Corvel lights: a directional light that can cast a shadow map, a point light with a
// range and falloff, and an ambient light that also carries sky and rim light. The lighting
// shader reads their additions when it gathers lights; they are built by code only.
#pragma once

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class CorvelDirectionalLight : public NiDirectionalLight
{
    NiDeclareRTTI;

public:
    CorvelDirectionalLight();

    bool GetCastShadows() const { return m_bCastShadows; }
    void SetCastShadows(bool cast) { m_bCastShadows = cast; }
    // The three light-map shadow coefficients handed to the shader with a shadow-mapped light.
    const float* GetShadowParameters() const { return m_afShadowParams; }
    void SetShadowParameters(float a, float b, float c);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    static void CopyFrom(CorvelDirectionalLight* dest, NiDirectionalLight* source);

protected:
    void CopyMembers(CorvelDirectionalLight* dest, NiCloningProcess& cloning);
    void ResetMembers();

    bool m_bCastShadows = false;
    // The third has no natural default; 0 leaves the light-map term untouched.
    float m_afShadowParams[3] = {0.0f, 1.0f, 0.0f};
};
NiSmartPointer(CorvelDirectionalLight);

// Multipliers a Corvel point light applies to its diffuse and specular colours.
class CorvelLightColourFilter : public NiRefObject
{
public:
    NiColor m_kDiffuse{1.0f, 1.0f, 1.0f};
    NiColor m_kSpecular{1.0f, 1.0f, 1.0f};
};
NiSmartPointer(CorvelLightColourFilter);

class CorvelPointLight : public NiPointLight
{
    NiDeclareRTTI;

public:
    CorvelPointLight();
    ~CorvelPointLight() override;

    float GetRange() const { return m_fRange; }
    void SetRange(float range) { m_fRange = range; }
    float GetFalloffA() const { return m_fFalloffA; }
    float GetFalloffB() const { return m_fFalloffB; }
    void SetFalloff(float a, float b)
    {
        m_fFalloffA = a;
        m_fFalloffB = b;
    }
    // 1 selects the slow falloff; any other value the fast one.
    int32_t GetFalloffMode() const { return m_iFalloffMode; }
    void SetFalloffMode(int32_t mode) { m_iFalloffMode = mode; }
    const NiPoint3& GetOffset() const { return m_kOffset; }
    CorvelLightColourFilter* GetColourScale() const { return m_spColourScale; }
    void SetColourScale(CorvelLightColourFilter* scale) { m_spColourScale = scale; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    static void CopyFrom(CorvelPointLight* dest, NiPointLight* source);

protected:
    void CopyMembers(CorvelPointLight* dest, NiCloningProcess& cloning);
    void ResetMembers();
    void CopyEngineAttenuation(const NiPointLight* source);

    float m_fRange = 0.0f;
    float m_fFalloffA = 1.0f;
    float m_fFalloffB = 0.0f;
    uint16_t m_usFlags = 0;
    int32_t m_iFalloffMode = 0;
    NiPoint3 m_kOffset{0.0f, 0.0f, 0.0f};
    CorvelLightColourFilterPtr m_spColourScale;
};
NiSmartPointer(CorvelPointLight);

class CorvelAmbientLight : public NiAmbientLight
{
    NiDeclareRTTI;

public:
    CorvelAmbientLight();

    bool HasRimLight() const { return m_bRimLight; }
    const NiColor& GetRimLightColour() const { return m_kRimColour; }
    float GetRimLightFalloff() const { return m_fRimFalloff; }
    float GetRimLightFalloffReciprocal() const { return m_fRimFalloffReciprocal; }
    bool HasSkyLight() const { return m_bSkyLight; }
    const NiColor& GetSkyLightColour() const { return m_kSkyColour; }

    void SetRimLightColour(float r, float g, float b);
    void SetRimLightFalloff(float distance);
    void SetSkyLightColour(float r, float g, float b);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    static void CopyFrom(CorvelAmbientLight* dest, NiAmbientLight* source);

protected:
    void CopyMembers(CorvelAmbientLight* dest, NiCloningProcess& cloning);
    void ResetMembers();
    void CopyStudioMembers(CorvelAmbientLight* dest) const;

    bool m_bRimLight = false;
    NiColor m_kRimColour{0.0f, 0.0f, 0.0f};
    float m_fRimFalloff = 0.15f;
    float m_fRimFalloffReciprocal = 1.0f / 0.15f;
    bool m_bSkyLight = false;
    NiColor m_kSkyColour{0.0f, 0.0f, 0.0f};
};
NiSmartPointer(CorvelAmbientLight);
