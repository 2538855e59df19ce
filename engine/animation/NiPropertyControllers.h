// Controllers that animate one value of a render property, a light or a scene object: material
// alpha and colours, visibility, light dimmer and colours, texture transforms and flip-book
// textures. Each evaluates its single interpolator and writes the value into its target.
#pragma once

#include "engine/animation/NiInterpController.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiPoint3.h"

#include <memory>
#include <vector>

class NiTexture;

// Typed base of the controllers whose value is three floats (the colour controllers).
class NiPoint3InterpController : public NiSingleInterpController
{
    NiDeclareRTTI;

public:
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const override
    {
        return interpolator != nullptr && interpolator->SupportsPoint3Value();
    }
    virtual void ReadTargetValue(NiPoint3& value) = 0;

    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiPoint3InterpController() = default;
};

class NiAlphaController : public NiFloatInterpController
{
    NiDeclareRTTI;

public:
    NiAlphaController() = default;

    void Update(float time) override;
    bool AcceptsTarget(NiObjectNET* target) const override;
    // Without a target the value is left as it was.
    void ReadTargetValue(float& value) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool m_hasOldData = false;
};

class NiVisController : public NiBoolInterpController
{
    NiDeclareRTTI;

public:
    NiVisController() = default;

    void Update(float time) override;
    bool AcceptsTarget(NiObjectNET* target) const override;
    void ReadTargetValue(bool& value) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool m_hasOldData = false;
};

class NiLightDimmerController : public NiFloatInterpController
{
    NiDeclareRTTI;

public:
    NiLightDimmerController() = default;

    void Update(float time) override;
    bool AcceptsTarget(NiObjectNET* target) const override;
    void ReadTargetValue(float& value) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiMaterialColorController : public NiPoint3InterpController
{
    NiDeclareRTTI;

public:
    enum Field : uint16_t
    {
        AMB = 0,
        DIFF = 1,
        SPEC = 2,
        SELF_ILLUM = 3,
    };

    NiMaterialColorController() = default;

    // Bits 0-2 of the flags word; 4-7 select nothing.
    uint16_t GetField() const { return static_cast<uint16_t>(m_usColorFlags & 0x7u); }
    void SetField(uint16_t field)
    {
        m_usColorFlags = static_cast<uint16_t>((m_usColorFlags & ~0x7u) | (field & 0x7u));
    }
    uint16_t GetColorFlags() const { return m_usColorFlags; }

    void Update(float time) override;
    bool AcceptsTarget(NiObjectNET* target) const override;
    // Without a target the value is left as it was.
    void ReadTargetValue(NiPoint3& value) override;
    NiFixedString GetControllerName() const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t m_usColorFlags = 0;
    bool m_hasOldData = false;
};

class NiLightColorController : public NiPoint3InterpController
{
    NiDeclareRTTI;

public:
    NiLightColorController() = default;

    bool GetAmbient() const { return (m_usColorFlags & 1u) != 0; }
    void SetAmbient(bool ambient)
    {
        m_usColorFlags = static_cast<uint16_t>(ambient ? (m_usColorFlags | 1u) : (m_usColorFlags & ~1u));
    }

    void Update(float time) override;
    bool AcceptsTarget(NiObjectNET* target) const override;
    void ReadTargetValue(NiPoint3& value) override;
    NiFixedString GetControllerName() const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t m_usColorFlags = 0;
    bool m_hasOldData = false;
};

class NiTextureTransformController : public NiFloatInterpController
{
    NiDeclareRTTI;

public:
    enum TransformMember : uint32_t
    {
        TT_TRANSLATE_U = 0,
        TT_TRANSLATE_V = 1,
        TT_ROTATE = 2,
        TT_SCALE_U = 3,
        TT_SCALE_V = 4,
    };

    NiTextureTransformController() = default;
    ~NiTextureTransformController() override;

    bool GetShaderMap() const { return m_bShaderMap; }
    void SetShaderMap(bool shader) { m_bShaderMap = shader; }
    uint32_t GetMapIndex() const { return m_uiMapIndex; }
    void SetMapIndex(uint32_t index) { m_uiMapIndex = index; }
    uint32_t GetAffectedMember() const { return m_uiMember; }
    void SetAffectedMember(uint32_t member) { m_uiMember = member; }
    NiTexturingProperty::Map* GetCachedMap() const { return m_pkMap; }

    // Resolves the driven map; true when it exists. A cached map that is no longer the target's
    // map at the slot is resolved again, so replaced maps never leave a stale pointer.
    bool GetTargetMap();
    // Binds to the given map of the target (or of the property when there is no target yet).
    bool SetTargetMap(NiTexturingProperty* property, NiTexturingProperty::Map* map);

    void Update(float time) override;
    void SetTarget(NiObjectNET* target) override;
    bool AcceptsTarget(NiObjectNET* target) const override;
    void ReadTargetValue(float& value) override;
    NiFixedString GetControllerName() const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiTexturingProperty::Map* CurrentMapAtSlot() const;

    bool m_bShaderMap = false;
    uint32_t m_uiMapIndex = 0;
    uint32_t m_uiMember = TT_TRANSLATE_U;
    NiTexturingProperty::Map* m_pkMap = nullptr;
    mutable NiFixedString m_kName;
    bool m_hasOldData = false;
};

class NiFlipController : public NiFloatInterpController
{
    NiDeclareRTTI;

public:
    // Slots from this value on address shader maps.
    static constexpr uint32_t kShaderMapBase = 1024;

    NiFlipController() = default;
    ~NiFlipController() override;

    uint32_t GetAffectedMap() const { return m_uiAffectedMap; }
    void SetAffectedMap(uint32_t slot) { m_uiAffectedMap = slot; }
    uint32_t GetCurrentIndex() const { return m_uiIndex; }

    // The texture list: used size, entries (null past the used size) and the non-null count.
    uint32_t GetTextureArraySize() const { return static_cast<uint32_t>(m_textures.size()); }
    void SetTextureArraySize(uint32_t size);
    void SetTextureAt(uint32_t index, NiTexture* texture);
    NiTexture* GetTextureAt(uint32_t index) const;
    void RemoveTextureAt(uint32_t index);
    uint32_t GetTextureCount() const;

    NiTexturingProperty::Map* GetTargetMap() const;
    bool SetTargetMap(NiTexturingProperty::Map* map);

    void Update(float time) override;
    bool AcceptsTarget(NiObjectNET* target) const override;
    void ReadTargetValue(float& value) override;
    NiFixedString GetControllerName() const override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    std::vector<NiPointer<NiTexture>> m_textures;
    uint32_t m_uiAffectedMap = 0;
    uint32_t m_uiIndex = 0;
    uint32_t m_loadedTextureCount = 0;
    mutable NiFixedString m_kName;
};
