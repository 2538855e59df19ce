// The single-shader material: one named shader, held or fetched from the shader factory.
#include "engine/core/NiSingleShaderMaterial.h"

#include "engine/core/NiShaderFactory.h"

const NiRTTI NiSingleShaderMaterial::ms_RTTI("NiSingleShaderMaterial", &NiMaterial::ms_RTTI);

namespace
{
constexpr uint32_t kAnyImplementation = 0xFFFFFFFF;
}

NiMaterial* NiSingleShaderMaterial::Create(NiShader* shader, bool keepShader)
{
    if (shader == nullptr)
    {
        return nullptr;
    }
    const NiFixedString& name = shader->GetName();
    if (name.Exists() && name.GetLength() != 0)
    {
        if (NiMaterial* existing = GetMaterial(name))
        {
            return existing;
        }
    }
    return new NiSingleShaderMaterial(shader, keepShader);
}

NiMaterial* NiSingleShaderMaterial::Create(const char* shaderName)
{
    const NiFixedString name(shaderName);
    if (NiMaterial* existing = GetMaterial(name))
    {
        return existing;
    }
    return new NiSingleShaderMaterial(name, name);
}

NiSingleShaderMaterial::NiSingleShaderMaterial(const NiFixedString& materialName) : NiMaterial(materialName)
{
}

NiSingleShaderMaterial::NiSingleShaderMaterial(NiShader* shader, bool keepShader)
    : NiMaterial(shader->GetName()), m_kShaderName(shader->GetName()), m_spShader(shader),
      m_bKeepShader(keepShader)
{
    if (!shader->IsInitialized())
    {
        shader->Initialize();
    }
}

NiSingleShaderMaterial::NiSingleShaderMaterial(const NiFixedString& materialName,
                                               const NiFixedString& shaderName)
    : NiMaterial(materialName), m_kShaderName(shaderName)
{
    // Asks once so that the factory loads the shader early; the answer is not kept.
    if (NiShaderFactory* factory = NiShaderFactory::GetInstance())
    {
        NiShaderPtr probe = factory->RetrieveShader(m_kShaderName, kAnyImplementation, false);
    }
}

bool NiSingleShaderMaterial::IsShaderCurrent(NiShader* shader, NiGeometry* /*geometry*/,
                                             NiSkinInstance* /*skin*/, NiPropertyState* /*propertyState*/,
                                             NiDynamicEffectState* /*effectState*/, uint32_t /*extraData*/)
{
    return shader != nullptr && shader->GetName() == m_kShaderName;
}

NiShader* NiSingleShaderMaterial::ChooseShader(uint32_t extraData, bool& fromFactory)
{
    fromFactory = false;
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    if (m_spShader != nullptr)
    {
        if (extraData == m_spShader->GetImplementation())
        {
            return m_spShader;
        }
        if (extraData == kAnyImplementation && factory != nullptr &&
            factory->IsDefaultImplementation(m_spShader))
        {
            return m_spShader;
        }
    }
    if (factory == nullptr)
    {
        return nullptr;
    }
    fromFactory = true;
    return factory->RetrieveShader(m_kShaderName, extraData, true);
}

NiShader* NiSingleShaderMaterial::GetCurrentShader(NiGeometry* /*geometry*/, NiSkinInstance* /*skin*/,
                                                   NiPropertyState* /*propertyState*/,
                                                   NiDynamicEffectState* /*effectState*/, uint32_t extraData)
{
    bool fromFactory = false;
    NiShader* shader = ChooseShader(extraData, fromFactory);
    if (shader == nullptr || !fromFactory)
    {
        return shader;
    }
    return shader->IsInitialized() || shader->Initialize() ? shader : nullptr;
}

bool NiSingleShaderMaterial::GetVertexInputSemantics(NiGeometry* /*geometry*/, uint32_t extraData,
                                                     NiShaderDeclaration::SemanticDesc* semantics)
{
    bool fromFactory = false;
    NiShader* shader = ChooseShader(extraData, fromFactory);
    if (shader == nullptr)
    {
        semantics[0].m_uiUsageIndex = NiShaderDeclaration::kEndOfList;
        return false;
    }
    return shader->GetVertexInputSemantics(semantics);
}

void NiSingleShaderMaterial::UnloadShaders()
{
    if (!m_bKeepShader)
    {
        m_spShader = nullptr;
    }
}
