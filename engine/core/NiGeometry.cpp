// Geometry objects: the material list, state passes, bounds, consistency, transform baking,
// streaming, cloning and comparison.
#include "engine/core/NiGeometry.h"

#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiMaterialLibrary.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiGeometry, NiAVObject);

namespace
{
constexpr uint32_t kVersionMaterials = 0x14020005;       // 20.2.0.5
constexpr uint32_t kVersionDefaultMaterial = 0x14020007; // 20.2.0.7
// Renderer capability flag: skins are deformed on the device.
constexpr uint32_t kRendererHardwareSkinning = 0x2;
} // namespace

NiGeometry::NiGeometry(NiGeometryData* data) : m_spModelData(data) {}

NiGeometry::~NiGeometry()
{
    m_kMaterials.clear();
    m_spModelData = nullptr;
    m_spShaderDecl = nullptr;
    m_spSkinInstance = nullptr;
    m_spEffectState = nullptr;
    m_spPropertyState = nullptr;
}

NiSkinInstance* NiGeometry::GetSkinInstance() const
{
    return m_spSkinInstance;
}

void NiGeometry::SetSkinInstance(NiSkinInstance* skin)
{
    m_spSkinInstance = skin;
}

NiDynamicEffectState* NiGeometry::GetEffectState() const
{
    return m_spEffectState;
}

void NiGeometry::SetEffectState(NiDynamicEffectState* state)
{
    m_spEffectState = state;
}

uint16_t NiGeometry::GetNormalBinormalTangentMethod() const
{
    return m_spModelData != nullptr ? m_spModelData->GetNormalBinormalTangentMethod() : 0;
}

bool NiGeometry::ContainsVertexData(uint32_t semantic) const
{
    if (m_spModelData != nullptr && m_spModelData->ContainsVertexData(semantic))
    {
        return true;
    }
    return m_spSkinInstance != nullptr && m_spSkinInstance->QueryFeature(semantic);
}

void NiGeometry::SetShaderDeclaration(NiShaderDeclaration* declaration)
{
    if (m_spShaderDecl != declaration)
    {
        m_spShaderDecl = declaration;
    }
}

bool NiGeometry::QueryRendererFlags(uint32_t& flags)
{
    const NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return false;
    }
    flags = renderer->GetFlags();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Virtual slots

void NiGeometry::RenderImmediate(NiRenderer*)
{
    // The renderer takes the property and effect states from the geometry when it draws it.
    for (NiTimeController* controller = GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        controller->OnPreDisplay();
    }
}

void NiGeometry::SetModelData(NiGeometryData* data)
{
    if (data == nullptr)
    {
        return;
    }
    if (m_spCollisionObject != nullptr)
    {
        m_spCollisionObject->RecreateWorldData();
        m_spCollisionObject->UpdateWorldData();
    }
    m_spModelData = data;
}

void NiGeometry::SetDrawRange(uint16_t first, uint16_t count)
{
    m_usFirstDrawnTriangle = first;
    m_usDrawnTriangleCount = count;
}

void NiGeometry::CalculateNormals()
{
    if (m_spModelData != nullptr)
    {
        m_spModelData->CalculateNormals();
    }
}

void NiGeometry::UpdateDataConsistency(bool assumeHardwareSkinning)
{
    if (m_spModelData == nullptr)
    {
        return;
    }
    bool isVolatile = false;
    for (NiTimeController* controller = GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        if (controller->ChangesGeometryData())
        {
            isVolatile = true;
            break;
        }
    }
    if (m_spSkinInstance != nullptr)
    {
        if (m_spSkinInstance->GetSkinPartition() == nullptr)
        {
            isVolatile = true;
        }
        else if (!assumeHardwareSkinning)
        {
            uint32_t flags = 0;
            if (QueryRendererFlags(flags) && (flags & kRendererHardwareSkinning) == 0)
            {
                isVolatile = true;
            }
        }
    }
    m_spModelData->SetConsistency(isVolatile ? NiGeometryData::VOLATILE : NiGeometryData::STATIC);
}

// ---------------------------------------------------------------------------------------------
// Material list

int32_t NiGeometry::FindMaterial(const NiMaterial* material) const
{
    if (material == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < m_kMaterials.size(); ++i)
    {
        if (m_kMaterials[i].GetMaterial() == material)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void NiGeometry::AppendMaterialInstance(NiMaterial* material, uint32_t extraData)
{
    if (m_kMaterials.size() == m_kMaterials.capacity())
    {
        m_kMaterials.reserve(m_kMaterials.empty() ? 1 : 2 * m_kMaterials.capacity());
    }
    m_kMaterials.emplace_back(material, extraData);
}

bool NiGeometry::ApplyMaterial(NiMaterial* material, uint32_t extraData)
{
    if (material == nullptr || FindMaterial(material) >= 0)
    {
        return false;
    }
    AppendMaterialInstance(material, extraData);
    return true;
}

bool NiGeometry::ApplyAndSetActiveMaterial(NiMaterial* material, uint32_t extraData)
{
    if (material == nullptr)
    {
        m_iActiveMaterial = -1;
        return true;
    }
    const int32_t index = FindMaterial(material);
    if (index >= 0)
    {
        m_iActiveMaterial = index;
        return true;
    }
    AppendMaterialInstance(material, extraData);
    m_iActiveMaterial = static_cast<int32_t>(m_kMaterials.size()) - 1;
    return true;
}

bool NiGeometry::SetActiveMaterial(NiMaterial* material)
{
    m_iActiveMaterial = FindMaterial(material);
    return m_iActiveMaterial >= 0;
}

bool NiGeometry::RemoveMaterial(NiMaterial* material)
{
    const int32_t index = FindMaterial(material);
    if (index < 0)
    {
        return false;
    }
    const int32_t last = static_cast<int32_t>(m_kMaterials.size()) - 1;
    if (index == m_iActiveMaterial)
    {
        m_iActiveMaterial = -1;
    }
    else if (m_iActiveMaterial == last)
    {
        m_iActiveMaterial = index;
    }
    // The last instance moves into the freed place; order is not kept.
    if (index != last)
    {
        m_kMaterials[static_cast<size_t>(index)] = m_kMaterials[static_cast<size_t>(last)];
    }
    m_kMaterials.pop_back();
    return true;
}

bool NiGeometry::IsMaterialApplied(NiMaterial* material) const
{
    return FindMaterial(material) >= 0;
}

NiMaterial* NiGeometry::GetActiveMaterial() const
{
    const NiMaterialInstance* instance = GetActiveMaterialInstance();
    return instance != nullptr ? instance->GetMaterial() : nullptr;
}

NiShader* NiGeometry::ComputeShaderFromMaterial()
{
    if (m_iActiveMaterial < 0 || static_cast<size_t>(m_iActiveMaterial) >= m_kMaterials.size())
    {
        return nullptr;
    }
    return m_kMaterials[static_cast<size_t>(m_iActiveMaterial)].ComputeShader(
        this, GetSkinInstance(), m_spPropertyState, m_spEffectState);
}

NiShader* NiGeometry::GetShaderFromMaterial() const
{
    const NiMaterialInstance* instance = GetActiveMaterialInstance();
    return instance != nullptr ? instance->GetCachedShader() : nullptr;
}

const NiMaterialInstance* NiGeometry::GetActiveMaterialInstance() const
{
    if (m_iActiveMaterial < 0 || static_cast<size_t>(m_iActiveMaterial) >= m_kMaterials.size())
    {
        return nullptr;
    }
    return &m_kMaterials[static_cast<size_t>(m_iActiveMaterial)];
}

void NiGeometry::SetMaterialNeedsUpdate(bool needsUpdate)
{
    for (NiMaterialInstance& instance : m_kMaterials)
    {
        instance.SetMaterialNeedsUpdate(needsUpdate);
    }
}

void NiGeometry::SetDefaultMaterialNeedsUpdateFlag(bool flag)
{
    m_bDefaultMaterialNeedsUpdate = flag;
}

// ---------------------------------------------------------------------------------------------
// Update passes

bool NiGeometry::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid)
{
    const bool result =
        NiAVObject::SetSelectiveUpdateFlags(selectiveUpdate, selectiveUpdateTransforms, rigid);
    if (m_spSkinInstance != nullptr)
    {
        SetBit(SELECTIVE_XFORMS_MASK, true);
        SetBit(SELECTIVE_UPDATE_MASK, true);
        selectiveUpdate = true;
        rigid = false;
    }
    return result;
}

void NiGeometry::UpdatePropertiesDownward(NiPropertyState* parentState)
{
    m_spPropertyState = PushLocalProperties(parentState, true);
    SetMaterialNeedsUpdate(true);
}

void NiGeometry::UpdateEffectsDownward(NiDynamicEffectState* parentState)
{
    m_spEffectState = parentState;
    SetMaterialNeedsUpdate(true);
}

void NiGeometry::UpdateWorldBound()
{
    if (m_spModelData == nullptr)
    {
        return;
    }
    const NiBound previous = m_kWorldBound;
    NiBound model = m_spModelData->GetBound();
    if (m_spSkinInstance != nullptr)
    {
        m_spSkinInstance->UpdateModelBound(model);
    }
    m_kWorldBound.SetCenterAndRadius(m_kWorld.m_Rotate * model.GetCenter() * m_kWorld.m_fScale +
                                         m_kWorld.m_Translate,
                                     model.GetRadius() * m_kWorld.m_fScale);
    NotifyBoundChanged(previous);
}

void NiGeometry::ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft)
{
    if (m_spModelData == nullptr)
    {
        return;
    }
    NiMatrix3 matrix = rotation;
    NiPoint3 offset = translation;
    if (onLeft)
    {
        const NiMatrix3& localRotate = m_kLocal.m_Rotate;
        const NiPoint3& localTranslate = m_kLocal.m_Translate;
        matrix = localRotate.TransposeTimes(rotation * localRotate);
        // Row vector times the local rotation is its transpose times the column vector.
        offset =
            ((rotation * localTranslate + translation - localTranslate) * localRotate) / m_kLocal.m_fScale;
    }
    NiPoint3* positions = m_spModelData->GetVertices();
    const uint32_t vertices = m_spModelData->GetVertexCount();
    if (positions != nullptr)
    {
        for (uint32_t i = 0; i < vertices; ++i)
        {
            positions[i] = matrix * positions[i] + offset;
        }
    }
    NiPoint3* normals = m_spModelData->GetNormals();
    if (normals != nullptr)
    {
        // Normals take the inverse transpose; a near-singular matrix uses its adjugate.
        NiMatrix3 inverse;
        matrix.Inverse(inverse);
        const uint32_t count = m_spModelData->GetNormalVectorCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            normals[i] = normals[i] * inverse;
        }
    }
    m_spModelData->ComputeBoundFromVertices();
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiGeometry::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    stream.ReadLinkID(); // model data
    stream.ReadLinkID(); // skin instance
    if (stream.GetFileVersion() < kVersionMaterials)
    {
        uint8_t hasShader = 0;
        stream.Read(hasShader);
        if (hasShader != 0)
        {
            NiFixedString name;
            stream.LoadName(name);
            uint32_t extraData = kDefaultExtraData;
            stream.Read(extraData);
            // An old file names a single shader; the material of that name stands for it.
            NiMaterial* material = NiMaterialLibrary::CreateMaterialByName(name);
            if (material != nullptr)
            {
                ApplyMaterial(material, extraData);
                SetActiveMaterial(material);
            }
        }
        return;
    }
    uint32_t count = 0;
    stream.Read(count);
    // Each entry takes eight bytes of the file.
    if (count > stream.GetRemainingInput() / 8u)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiFixedString name;
        stream.LoadFixedString(name);
        uint32_t extraData = kDefaultExtraData;
        stream.Read(extraData);
        NiMaterial* material = NiMaterialLibrary::CreateMaterialByName(name);
        if (material != nullptr)
        {
            ApplyMaterial(material, extraData);
        }
    }
    int32_t active = -1;
    stream.Read(active);
    m_iActiveMaterial = count == 0 ? -1 : active;
    if (stream.GetFileVersion() >= kVersionDefaultMaterial)
    {
        uint8_t flag = 1;
        stream.Read(flag);
        m_bDefaultMaterialNeedsUpdate = flag != 0;
    }
}

void NiGeometry::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    SetModelData(stream.GetLinkedObject<NiGeometryData>());
    m_spSkinInstance = stream.GetLinkedObject<NiSkinInstance>();
}

void NiGeometry::PostLinkObject(NiStream& stream)
{
    NiAVObject::PostLinkObject(stream);
}

bool NiGeometry::RegisterStreamables(NiStream& stream)
{
    if (!NiAVObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spModelData != nullptr)
    {
        m_spModelData->RegisterStreamables(stream);
    }
    if (m_spSkinInstance != nullptr)
    {
        m_spSkinInstance->RegisterStreamables(stream);
    }
    for (const NiMaterialInstance& instance : m_kMaterials)
    {
        if (instance.GetMaterial() != nullptr)
        {
            stream.RegisterFixedString(instance.GetMaterial()->GetName());
        }
    }
    return true;
}

void NiGeometry::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    stream.SaveLinkID(m_spModelData);
    stream.SaveLinkID(m_spSkinInstance);
    stream.Write(static_cast<uint32_t>(m_kMaterials.size()));
    for (const NiMaterialInstance& instance : m_kMaterials)
    {
        NiMaterial* material = instance.GetMaterial();
        stream.SaveFixedString(material != nullptr ? material->GetName() : NiFixedString());
        stream.Write(instance.GetMaterialExtraData());
    }
    stream.Write(m_iActiveMaterial);
    const uint8_t flag = m_bDefaultMaterialNeedsUpdate ? 1 : 0;
    stream.Write(flag);
}

bool NiGeometry::IsEqual(NiObject* object)
{
    if (!NiAVObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiGeometry*>(object);
    NiSkinInstance* mySkin = m_spSkinInstance;
    NiSkinInstance* theirSkin = other->m_spSkinInstance;
    if ((mySkin == nullptr) != (theirSkin == nullptr) || (mySkin != nullptr && !mySkin->IsEqual(theirSkin)))
    {
        return false;
    }
    if (m_bDefaultMaterialNeedsUpdate != other->m_bDefaultMaterialNeedsUpdate)
    {
        return false;
    }
    NiGeometryData* myData = m_spModelData;
    NiGeometryData* theirData = other->m_spModelData;
    if ((myData == nullptr) != (theirData == nullptr))
    {
        return false;
    }
    return myData == nullptr || myData->IsEqual(theirData);
}

void NiGeometry::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAVObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiGeometry"));
}

// ---------------------------------------------------------------------------------------------
// Cloning

void NiGeometry::CopyMembers(NiGeometry* dest, NiCloningProcess& cloning)
{
    dest->m_uiUserWord = m_uiUserWord;
    dest->SetModelData(m_spModelData);
    dest->m_bDefaultMaterialNeedsUpdate = m_bDefaultMaterialNeedsUpdate;
    NiAVObject::CopyMembers(dest, cloning);
}

void NiGeometry::ProcessClone(NiCloningProcess& cloning)
{
    NiAVObject::ProcessClone(cloning);
    NiGeometry* clone = static_cast<NiGeometry*>(cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    if (m_spSkinInstance != nullptr)
    {
        NiObject* skinClone = cloning.FindClone(m_spSkinInstance);
        if (skinClone == nullptr)
        {
            skinClone = cloning.CloneObject(m_spSkinInstance);
            if (skinClone != nullptr)
            {
                m_spSkinInstance->ProcessClone(cloning);
            }
        }
        clone->m_spSkinInstance = NiDynamicCast(NiSkinInstance, skinClone);
    }
    for (const NiMaterialInstance& instance : m_kMaterials)
    {
        clone->ApplyMaterial(instance.GetMaterial(), instance.GetMaterialExtraData());
    }
    clone->m_iActiveMaterial = clone->FindMaterial(GetActiveMaterial());
}

void NiGeometry::OnVisible(NiCullingProcess& culler)
{
    if (culler.GetUseVirtualAppend())
    {
        culler.AppendVirtual(*this);
        return;
    }
    NiVisibleArray* visibleSet = culler.GetVisibleSet();
    if (visibleSet != nullptr)
    {
        visibleSet->Add(*this);
    }
}

void NiGeometry::PurgeRendererData(NiRenderer* renderer)
{
    NiAVObject::PurgeRendererData(renderer);
    if (renderer != nullptr && m_spModelData != nullptr)
    {
        renderer->PurgeGeometryData(m_spModelData);
    }
}
