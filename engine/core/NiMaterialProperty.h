// Material colours, shininess and alpha of fixed-function lighting; each instance carries a
// process-unique index by which a renderer can cache its own record.
#pragma once

#include "engine/core/NiProperty.h"
#include "engine/core/math/NiColor.h"

class NiMaterialProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    NiMaterialProperty();
    ~NiMaterialProperty() override;

    int32_t Type() const override { return MATERIAL; }

    int32_t GetIndex() const { return m_iIndex; }
    const NiColor& GetAmbientColor() const { return m_amb; }
    void SetAmbientColor(const NiColor& color) { m_amb = color; }
    const NiColor& GetDiffuseColor() const { return m_diff; }
    void SetDiffuseColor(const NiColor& color) { m_diff = color; }
    const NiColor& GetSpecularColor() const { return m_spec; }
    void SetSpecularColor(const NiColor& color) { m_spec = color; }
    const NiColor& GetEmittance() const { return m_emit; }
    void SetEmittance(const NiColor& color) { m_emit = color; }
    float GetShineness() const { return m_fShine; }
    void SetShineness(float shine) { m_fShine = shine; }
    float GetAlpha() const { return m_fAlpha; }
    void SetAlpha(float alpha) { m_fAlpha = alpha; }
    uint32_t GetRevisionID() const { return m_uiRevID; }
    void SetRevisionID(uint32_t revision) { m_uiRevID = revision; }
    void* GetRendererData() const { return m_pvRendererData; }
    void SetRendererData(void* data) { m_pvRendererData = data; }

    static void StaticStartup();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    // Told before a material property goes away, so a renderer can drop its data for it.
    using PurgeCallback = void (*)(NiMaterialProperty* material);
    static void SetPurgeCallback(PurgeCallback callback);

private:
    int32_t m_iIndex;
    NiColor m_amb{0.5f, 0.5f, 0.5f};
    NiColor m_diff{0.5f, 0.5f, 0.5f};
    NiColor m_spec{0.0f, 0.0f, 0.0f};
    NiColor m_emit{0.0f, 0.0f, 0.0f};
    float m_fShine = 4.0f;
    float m_fAlpha = 1.0f;
    uint32_t m_uiRevID = 1;
    void* m_pvRendererData = nullptr;
};

NiSmartPointer(NiMaterialProperty);
