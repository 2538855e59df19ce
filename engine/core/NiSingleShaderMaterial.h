// The simplest material: it always answers with one named shader from the shader factory.
#pragma once

#include "engine/core/NiMaterial.h"
#include "engine/core/NiShader.h"

class NiSingleShaderMaterial : public NiMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    // The registered material named after the shader (whatever its class), else a new one
    // holding the shader; null for no shader.
    static NiMaterial* Create(NiShader* shader, bool keepShader);
    // The registered material of that name, else a new one whose shader the factory supplies.
    static NiMaterial* Create(const char* shaderName);

    // A material with only its name: no shader name and no shader.
    explicit NiSingleShaderMaterial(const NiFixedString& materialName);

    bool IsShaderCurrent(NiShader* shader, NiGeometry* geometry, NiSkinInstance* skin,
                         NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                         uint32_t extraData) override;
    NiShader* GetCurrentShader(NiGeometry* geometry, NiSkinInstance* skin, NiPropertyState* propertyState,
                               NiDynamicEffectState* effectState, uint32_t extraData) override;
    bool GetVertexInputSemantics(NiGeometry* geometry, uint32_t extraData,
                                 NiShaderDeclaration::SemanticDesc* semantics) override;
    void UnloadShaders() override;

    const NiFixedString& GetShaderName() const { return m_kShaderName; }
    NiShader* GetShader() const { return m_spShader; }

private:
    NiSingleShaderMaterial(NiShader* shader, bool keepShader);
    // The held shader when it fits the extra data, else the factory's answer (not initialized).
    NiShader* ChooseShader(uint32_t extraData, bool& fromFactory);
    NiSingleShaderMaterial(const NiFixedString& materialName, const NiFixedString& shaderName);

    NiFixedString m_kShaderName;
    NiShaderPtr m_spShader;
    bool m_bKeepShader = false;
};

NiSmartPointer(NiSingleShaderMaterial);
