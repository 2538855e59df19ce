// A dynamic effect that applies one texture through generated texture coordinates: a projected
// light or shadow map, an environment map or a fog map, with its projection from world space into
// texture space and an optional clipping plane.
#pragma once

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiTexture.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPlane.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiTextureEffect : public NiDynamicEffect
{
    NiDeclareRTTI;

public:
    enum TextureType : uint32_t
    {
        PROJECTED_LIGHT = 0,
        PROJECTED_SHADOW = 1,
        ENVIRONMENT_MAP = 2,
        FOG_MAP = 3,
        TEXTURE_TYPE_MAX = 4,
    };
    enum CoordGenType : uint32_t
    {
        WORLD_PARALLEL = 0,
        WORLD_PERSPECTIVE = 1,
        SPHERE_MAP = 2,
        SPECULAR_CUBE_MAP = 3,
        DIFFUSE_CUBE_MAP = 4,
        NUM_COORD_GEN = 5,
    };
    // The texturing property's filter and clamp values that a texture effect starts with.
    static constexpr uint32_t kFilterNearest = 0;
    static constexpr uint32_t kClampWrapSWrapT = 3;

    NiTextureEffect();
    ~NiTextureEffect() override;

    const NiMatrix3& GetModelProjectionMatrix() const { return m_kModelProjMat; }
    void SetModelProjectionMatrix(const NiMatrix3& matrix) { m_kModelProjMat = matrix; }
    const NiPoint3& GetModelProjectionTranslation() const { return m_kModelProjTrans; }
    void SetModelProjectionTranslation(const NiPoint3& translation) { m_kModelProjTrans = translation; }
    const NiMatrix3& GetWorldProjectionMatrix() const { return m_kWorldProjMat; }
    const NiPoint3& GetWorldProjectionTranslation() const { return m_kWorldProjTrans; }
    NiTexture* GetEffectTexture() const { return m_spTexture; }
    void SetEffectTexture(NiTexture* texture) { m_spTexture = texture; }
    uint32_t GetTextureFilter() const { return m_eFilter; }
    void SetTextureFilter(uint32_t filter) { m_eFilter = filter; }
    uint32_t GetTextureClamp() const { return m_eClamp; }
    void SetTextureClamp(uint32_t clamp) { m_eClamp = clamp; }
    uint32_t GetTextureType() const { return m_eTextureMode; }
    void SetTextureType(uint32_t type) { m_eTextureMode = type; }
    uint32_t GetTextureCoordGen() const { return m_eCoordMode; }
    void SetTextureCoordGen(uint32_t mode) { m_eCoordMode = mode; }
    bool GetClippingPlaneEnable() const { return m_bPlaneEnable; }
    void SetClippingPlaneEnable(bool enable) { m_bPlaneEnable = enable; }
    const NiPlane& GetModelClippingPlane() const { return m_kModelPlane; }
    void SetModelClippingPlane(const NiPlane& plane) { m_kModelPlane = plane; }
    const NiPlane& GetWorldClippingPlane() const { return m_kWorldPlane; }

    // The texture type whose name is the same interned string or equal ignoring case.
    static bool GetTextureTypeFromName(const NiFixedString& name, uint32_t& type);
    static const NiFixedString& GetTextureTypeName(uint32_t type);
    // Interns and releases the four texture-type names, with the engine.
    static void InitializeTextureTypeNames();
    static void ReleaseTextureTypeNames();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void UpdateWorldData() override;

protected:
    void CopyMembers(NiTextureEffect* dest, NiCloningProcess& cloning);

    NiMatrix3 m_kModelProjMat;
    NiPoint3 m_kModelProjTrans{0.0f, 0.0f, 0.0f};
    NiMatrix3 m_kWorldProjMat;
    NiPoint3 m_kWorldProjTrans{0.0f, 0.0f, 0.0f};
    NiTexturePtr m_spTexture;
    uint32_t m_eFilter = kFilterNearest;
    uint32_t m_eClamp = kClampWrapSWrapT;
    uint32_t m_eTextureMode = PROJECTED_LIGHT;
    uint32_t m_eCoordMode = WORLD_PARALLEL;
    bool m_bPlaneEnable = false;
    NiPlane m_kModelPlane{NiPoint3(1.0f, 0.0f, 0.0f), 0.0f};
    NiPlane m_kWorldPlane{NiPoint3(1.0f, 0.0f, 0.0f), 0.0f};
};

NiSmartPointer(NiTextureEffect);
