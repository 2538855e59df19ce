// Drawing: the shader choice, the pipeline of one draw and its draw calls, skinned geometry and
// its bone matrices, batches, precaching ahead of the first draw, points, lines and screen
// textures.
#include "engine/dx9/NiDX9Renderer.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiLines.h"
#include "engine/core/NiLinesData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStrips.h"
#include "engine/core/NiTriStripsData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/resources/NiD3DVertexDeclarationBase.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"
#include "engine/dx9/shaders/NiD3DShader.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/scene/NiParticles.h"
#include "engine/scene/NiParticlesData.h"
#include "engine/scene/NiScreenTexture.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace d3d = plat::d3d9;

namespace
{
// Bone matrices are written by the frame counter of the vertex-buffer manager.
uint32_t FrameCounter(const NiDX9VertexBufferManager* manager)
{
    return manager != nullptr ? manager->GetFrameCounter() : 0;
}

NiTriBasedGeomData* TriData(NiGeometry* geometry)
{
    return geometry != nullptr ? NiDynamicCast(NiTriBasedGeomData, geometry->GetModelData()) : nullptr;
}

void Commit(NiDX9RenderState* state)
{
    if (state != nullptr && state->GetShaderConstantCache() != nullptr)
    {
        state->GetShaderConstantCache()->Commit();
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Transforms

void NiDX9Renderer::ConvertToD3DMatrix(const NiTransform& transform, d3d::Matrix& matrix)
{
    for (uint32_t r = 0; r < 3; ++r)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            matrix.m[r][c] = transform.m_Rotate.GetEntry(c, r) * transform.m_fScale;
        }
        matrix.m[r][3] = 0.0f;
    }
    matrix.m[3][0] = transform.m_Translate.x;
    matrix.m[3][1] = transform.m_Translate.y;
    matrix.m[3][2] = transform.m_Translate.z;
    matrix.m[3][3] = 1.0f;
}

void NiDX9Renderer::ConvertToTransposedD3DMatrix(const NiTransform& transform, d3d::Matrix& matrix)
{
    for (uint32_t r = 0; r < 3; ++r)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            matrix.m[r][c] = transform.m_Rotate.GetEntry(r, c) * transform.m_fScale;
        }
        matrix.m[3][r] = 0.0f;
    }
    matrix.m[0][3] = transform.m_Translate.x;
    matrix.m[1][3] = transform.m_Translate.y;
    matrix.m[2][3] = transform.m_Translate.z;
    matrix.m[3][3] = 1.0f;
}

void NiDX9Renderer::SetModelTransform(const NiTransform& world, bool applyNow)
{
    if (applyNow && m_pkD3DDevice != nullptr)
    {
        d3d::Matrix matrix;
        ConvertToD3DMatrix(world, matrix);
        m_pkD3DDevice->SetTransform(d3d::TransformWorldMatrix(0), matrix);
    }
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->UpdateNormalizeNormals(world);
    }
    m_kModelCamRight = (m_kCamRight * world.m_Rotate) * world.m_fScale;
    m_kModelCamUp = (m_kCamUp * world.m_Rotate) * world.m_fScale;
}

NiDX9Renderer::SkinRecord* NiDX9Renderer::FindSkinRecord(const NiSkinInstance* skin, bool create)
{
    if (skin == nullptr)
    {
        return nullptr;
    }
    NiCriticalSectionGuard guard(m_kSkinLock);
    const auto found = m_kSkinRecords.find(skin);
    if (found != m_kSkinRecords.end())
    {
        return &found->second;
    }
    return create ? &m_kSkinRecords[skin] : nullptr;
}

bool NiDX9Renderer::UpdateSkinPackCounter(const NiSkinInstance* skin, uint32_t counter)
{
    SkinRecord* record = FindSkinRecord(skin, true);
    if (record == nullptr || record->m_uiPackCounter == counter)
    {
        return false;
    }
    record->m_uiPackCounter = counter;
    return true;
}

bool NiDX9Renderer::CalculateBoneMatrices(const NiSkinInstance* skin, const NiTransform& world,
                                          bool transpose, uint32_t registersPerBone, bool skinSpace)
{
    if (skin == nullptr || (registersPerBone != 3 && registersPerBone != 4))
    {
        return false;
    }
    NiSkinData* skinData = skin->GetSkinData();
    NiAVObject* const* boneObjects = skin->GetBones();
    const uint32_t bones = skinData != nullptr ? skinData->GetBoneCount() : 0;
    // Bone counts and bone objects come from scene files: a skin whose data names more bones than
    // the instance has (or a missing bone) computes nothing.
    if (skinData == nullptr || skin->GetRootParent() == nullptr || bones > skin->GetBoneCount() ||
        (bones != 0 && (boneObjects == nullptr || skinData->GetBoneData() == nullptr)))
    {
        return false;
    }
    for (uint32_t i = 0; i < bones; ++i)
    {
        if (boneObjects[i] == nullptr)
        {
            return false;
        }
    }
    SkinRecord* record = FindSkinRecord(skin, true);
    const uint32_t frame = FrameCounter(m_pkVBManager);
    if (record->m_bFilled && record->m_uiFrame == frame && record->m_uiRegisters == registersPerBone &&
        record->m_uiBones == bones)
    {
        return true;
    }
    ++m_uiBoneMatrixComputations;
    record->m_uiFrame = frame;
    record->m_uiRegisters = registersPerBone;
    record->m_uiBones = bones;
    record->m_bFilled = true;
    record->m_kBones.resize(static_cast<size_t>(bones) * registersPerBone * 4);

    const NiTransform rootToSkin =
        skinData->GetRootParentToSkin() * skin->GetRootParent()->GetWorldTransform().Invert();
    const NiTransform root = world * rootToSkin;
    bool scaled = rootToSkin.m_fScale < 0.99f || rootToSkin.m_fScale > 1.01f;
    if (skinSpace)
    {
        ConvertToD3DMatrix(root, record->m_kRoot);
        record->m_bHasRoot = true;
    }
    const NiSkinData::BoneData* boneData = skinData->GetBoneData();
    for (uint32_t i = 0; i < bones; ++i)
    {
        const NiTransform& boneWorld = boneObjects[i]->GetWorldTransform();
        if (boneWorld.m_fScale < 0.99f || boneWorld.m_fScale > 1.01f)
        {
            scaled = true;
        }
        const NiTransform bone = boneWorld * boneData[i].m_kSkinToBone;
        const NiTransform matrix = skinSpace ? bone : root * bone;
        float* out = &record->m_kBones[static_cast<size_t>(i) * registersPerBone * 4];
        const float s = matrix.m_fScale;
        const float t[3] = {matrix.m_Translate.x, matrix.m_Translate.y, matrix.m_Translate.z};
        if (registersPerBone == 4 && !transpose)
        {
            for (uint32_t k = 0; k < 3; ++k)
            {
                out[k * 4 + 0] = matrix.m_Rotate.GetEntry(0, k) * s;
                out[k * 4 + 1] = matrix.m_Rotate.GetEntry(1, k) * s;
                out[k * 4 + 2] = matrix.m_Rotate.GetEntry(2, k) * s;
                out[k * 4 + 3] = 0.0f;
            }
            out[12] = t[0];
            out[13] = t[1];
            out[14] = t[2];
            out[15] = 1.0f;
            continue;
        }
        for (uint32_t k = 0; k < 3; ++k)
        {
            out[k * 4 + 0] = matrix.m_Rotate.GetEntry(k, 0) * s;
            out[k * 4 + 1] = matrix.m_Rotate.GetEntry(k, 1) * s;
            out[k * 4 + 2] = matrix.m_Rotate.GetEntry(k, 2) * s;
            out[k * 4 + 3] = t[k];
        }
        if (registersPerBone == 4)
        {
            out[12] = 0.0f;
            out[13] = 0.0f;
            out[14] = 0.0f;
            out[15] = 1.0f;
        }
    }
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetBoneScale(scaled);
    }
    return true;
}

bool NiDX9Renderer::SetSkinnedModelTransforms(const NiTransform& world, const NiSkinInstance* skin,
                                              const NiSkinPartition::Partition* partition)
{
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->UpdateNormalizeNormals(world);
    }
    const SkinRecord* record = FindSkinRecord(skin, false);
    if (partition == nullptr || record == nullptr || !record->m_bFilled || record->m_uiRegisters != 4)
    {
        return false;
    }
    if (partition->m_usBones > 4)
    {
        return true;
    }
    // Bone indices come from scene files: every one must name a computed matrix.
    for (uint32_t i = 0; i < partition->m_usBones; ++i)
    {
        const uint32_t bone = partition->m_pusBones != nullptr ? partition->m_pusBones[i] : i;
        if (bone >= record->m_uiBones)
        {
            return false;
        }
    }
    if (m_pkD3DDevice == nullptr)
    {
        return true;
    }
    for (uint32_t i = 0; i < partition->m_usBones; ++i)
    {
        const uint32_t bone = partition->m_pusBones != nullptr ? partition->m_pusBones[i] : i;
        d3d::Matrix matrix;
        std::memcpy(&matrix.m[0][0], &record->m_kBones[static_cast<size_t>(bone) * 16], sizeof(float) * 16);
        m_pkD3DDevice->SetTransform(d3d::TransformWorldMatrix(i), matrix);
    }
    return true;
}

bool NiDX9Renderer::GetSkinConstants(const NiSkinInstance* skin, NiD3DSkinConstants& constants)
{
    const SkinRecord* record = FindSkinRecord(skin, false);
    if (record == nullptr || !record->m_bFilled)
    {
        return false;
    }
    constants.m_pfBoneMatrices = record->m_kBones.empty() ? nullptr : record->m_kBones.data();
    constants.m_uiBoneMatrixCount = record->m_uiBones;
    constants.m_uiRegistersPerBone = record->m_uiRegisters;
    constants.m_pfSkinToWorld = record->m_bHasRoot ? &record->m_kRoot.m[0][0] : nullptr;
    return true;
}

void NiDX9Renderer::PurgeSkinInstance(NiSkinInstance* skin)
{
    if (skin == nullptr)
    {
        return;
    }
    EnterRendererLock();
    PurgePrecacheRequests(nullptr, nullptr, skin);
    LeaveRendererLock();
    NiCriticalSectionGuard guard(m_kSkinLock);
    m_kSkinRecords.erase(skin);
}

// ---------------------------------------------------------------------------------------------
// Shader choice

NiD3DShaderInterface* NiDX9Renderer::GetErrorShader() const
{
    return m_spErrorShader;
}

void NiDX9Renderer::SetErrorShader(NiD3DShaderInterface* shader)
{
    if (shader != nullptr)
    {
        m_spErrorShader = shader;
    }
}

NiD3DShaderInterface* NiDX9Renderer::ChooseShader(NiGeometry* geometry, NiMaterial* fallbackMaterial,
                                                  bool errorFallback)
{
    NiD3DShaderInterface* shader = nullptr;
    if (geometry != nullptr)
    {
        shader = NiD3DShaderInterface::FromShader(geometry->ComputeShaderFromMaterial());
        NiMaterial* material = fallbackMaterial != nullptr ? fallbackMaterial : GetDefaultMaterial();
        if (shader == nullptr && material != nullptr)
        {
            NiMaterial* previous = geometry->GetActiveMaterial();
            geometry->ApplyAndSetActiveMaterial(material);
            shader = NiD3DShaderInterface::FromShader(geometry->ComputeShaderFromMaterial());
            geometry->SetActiveMaterial(previous);
        }
    }
    if (shader == nullptr && errorFallback)
    {
        shader = m_spErrorShader;
    }
    return shader;
}

bool NiDX9Renderer::IsHardwareSkinned(NiD3DShaderInterface* shader, NiGeometry* geometry)
{
    NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    NiSkinInstance* skin = geometry != nullptr ? geometry->GetSkinInstance() : nullptr;
    NiSkinPartition* partition = skin != nullptr ? skin->GetSkinPartition() : nullptr;
    if (data == nullptr || data->GetRendererData() != nullptr || partition == nullptr ||
        partition->GetPartitionCount() == 0)
    {
        return false;
    }
    if (partition->GetPartitions()[0].m_pvRendererData != nullptr ||
        (GetFlags() & CAPS_HARDWARESKINNING) != 0)
    {
        return true;
    }
    if (shader == nullptr)
    {
        shader = NiD3DShaderInterface::FromShader(geometry->GetShaderFromMaterial());
    }
    return shader != nullptr && m_uiVertexShaderVersion != 0 && (m_uiVertexShaderVersion & 0xFFFF) != 0 &&
           shader->GetVSPresentAllPasses();
}

// ---------------------------------------------------------------------------------------------
// Indices and draw calls

bool NiDX9Renderer::PackIndices(NiGeometryBufferData* buffer, NiGeometryData* data,
                                const NiSkinPartition::Partition* partition, bool force)
{
    if (buffer == nullptr || m_pkIBManager == nullptr)
    {
        return false;
    }
    const uint16_t* indices = nullptr;
    const uint16_t* lengths = nullptr;
    uint32_t indexCount = 0;
    uint32_t strips = 0;
    uint32_t triangles = 0;
    if (partition != nullptr)
    {
        indices = partition->m_pusTriList;
        indexCount = partition->GetIndexCount();
        triangles = partition->m_usTriangles;
        strips = partition->m_usStrips;
        lengths = partition->m_pusStripLengths;
        buffer->SetType(strips != 0 ? d3d::PT_TRIANGLESTRIP : d3d::PT_TRIANGLELIST);
    }
    else if (auto* tri = NiDynamicCast(NiTriBasedGeomData, data))
    {
        uint16_t primitives = 0;
        tri->GetIndexData(primitives, lengths, indices, indexCount);
        triangles = tri->GetTriangleCount();
        strips = lengths != nullptr ? primitives : 0;
        buffer->SetType(lengths != nullptr ? d3d::PT_TRIANGLESTRIP : d3d::PT_TRIANGLELIST);
    }
    else
    {
        return false;
    }
    buffer->SetTriCount(triangles);
    buffer->SetArrays(strips != 0 ? strips : 1, strips != 0 ? lengths : nullptr);
    if (data != nullptr && buffer->GetVertexCount() == 0)
    {
        buffer->SetVertexCount(partition != nullptr ? partition->m_usVertices : data->GetVertexCount());
    }
    if (indices == nullptr || indexCount == 0)
    {
        buffer->SetIndexCount(0);
        return true;
    }
    if (!force && buffer->GetIndexBuffer() != nullptr && buffer->GetIndexCount() == indexCount)
    {
        return true;
    }
    uint32_t length = 0;
    d3d::IndexBuffer* existing = buffer->GetIndexBuffer();
    d3d::IndexBuffer* packed =
        m_pkIBManager->PackBuffer(existing, indexCount, indices, indexCount, length, 0);
    if (packed == nullptr)
    {
        return false;
    }
    if (packed != existing)
    {
        buffer->SetIndexBuffer(packed);
        packed->Release();
    }
    buffer->SetIndexCount(indexCount);
    buffer->SetMaxIndexCount(length / 2);
    return true;
}

void NiDX9Renderer::IssueDraws(const NiGeometryBufferData* buffer, NiGeometry* geometry, bool activeRange)
{
    if (buffer == nullptr || m_pkD3DDevice == nullptr)
    {
        return;
    }
    const auto type = static_cast<d3d::PrimitiveType>(buffer->GetType());
    const auto base = static_cast<int32_t>(buffer->GetBaseVertexIndex());
    const uint32_t vertices = buffer->GetVertexCount();
    if (buffer->GetIndexBuffer() == nullptr)
    {
        m_pkD3DDevice->DrawPrimitive(type, buffer->GetBaseVertexIndex(), buffer->GetTriCount());
        return;
    }
    const uint16_t* lengths = buffer->GetArrayLengths();
    if (lengths == nullptr && geometry != nullptr && activeRange)
    {
        const uint32_t first = geometry->GetFirstDrawnTriangle();
        const auto available = static_cast<int64_t>(buffer->GetTriCount()) - first;
        const int64_t count = std::min<int64_t>(geometry->GetDrawnTriangleCount(), available);
        if (count > 0)
        {
            m_pkD3DDevice->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, base, 0, vertices, 3 * first,
                                                static_cast<uint32_t>(count));
        }
        return;
    }
    if (lengths == nullptr)
    {
        if (buffer->GetTriCount() > 0)
        {
            m_pkD3DDevice->DrawIndexedPrimitive(type, base, 0, vertices, 0, buffer->GetTriCount());
        }
        return;
    }
    // Strip lengths come from scene files: a strip too short for a triangle draws nothing, and no
    // strip reaches past the indices.
    const uint32_t indexCount = buffer->GetIndexCount();
    uint32_t start = 0;
    for (uint32_t strip = 0; strip < buffer->GetNumArrays(); ++strip)
    {
        const uint32_t length = lengths[strip];
        if (start + length > indexCount)
        {
            break;
        }
        if (length >= 3)
        {
            m_pkD3DDevice->DrawIndexedPrimitive(type, base, 0, vertices, start, length - 2);
        }
        start += length;
    }
}

// ---------------------------------------------------------------------------------------------
// The pipeline

void NiDX9Renderer::DrawPrimitive(NiD3DShaderInterface* shader, NiGeometry* geometry,
                                  const NiTransform& world, const NiBound& worldBound,
                                  NiGeometryBufferData* buffer, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState)
{
    if (shader->PreProcessPipeline(geometry, nullptr, buffer, propertyState, effectState, world,
                                   worldBound) != 0)
    {
        return;
    }
    shader->UpdatePipeline(geometry, nullptr, buffer, propertyState, effectState, world, worldBound);
    for (uint32_t remaining = shader->FirstPass(); remaining != 0; remaining = shader->NextPass())
    {
        shader->SetupRenderingPass(geometry, nullptr, buffer, propertyState, effectState, world, worldBound);
        shader->SetupTransformations(geometry, nullptr, nullptr, buffer, propertyState, effectState, world,
                                     worldBound);
        NiGeometryBufferData* drawn =
            geometry != nullptr
                ? shader->PrepareGeometryForRendering(geometry, nullptr, buffer, propertyState)
                : buffer;
        shader->SetupShaderPrograms(geometry, nullptr, nullptr, drawn, propertyState, effectState, world,
                                    worldBound);
        Commit(m_pkRenderState);
        IssueDraws(drawn, geometry, true);
        shader->PostRender(geometry, nullptr, nullptr, drawn, propertyState, effectState, world, worldBound);
    }
    shader->PostProcessPipeline(geometry, nullptr, buffer, propertyState, effectState, world, worldBound);
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetBoneScale(false);
    }
}

void NiDX9Renderer::DrawSkinnedPrimitive(NiD3DShaderInterface* shader, NiGeometry* geometry,
                                         NiSkinInstance* skin)
{
    NiGeometryData* data = geometry->GetModelData();
    NiSkinPartition* skinPartition = skin->GetSkinPartition();
    const NiPropertyState* propertyState = geometry->GetPropertyState();
    const NiDynamicEffectState* effectState = geometry->GetEffectState();
    const NiTransform& world = geometry->GetWorldTransform();
    const NiBound& bound = geometry->GetWorldBound();
    if (skinPartition == nullptr || skinPartition->GetPartitionCount() == 0)
    {
        return;
    }
    // The whole-geometry steps see the first partition's buffer data (the data itself has none).
    auto* first = static_cast<NiGeometryBufferData*>(skinPartition->GetPartitions()[0].m_pvRendererData);
    if (shader->PreProcessPipeline(geometry, skin, first, propertyState, effectState, world, bound) != 0)
    {
        return;
    }
    shader->UpdatePipeline(geometry, skin, first, propertyState, effectState, world, bound);
    const bool defaultShader = shader == static_cast<NiD3DShaderInterface*>(m_pkDefaultShader);
    const uint32_t skinBones = skin->GetBoneCount();
    bool stop = false;
    for (uint32_t remaining = shader->FirstPass(); remaining != 0 && !stop; remaining = shader->NextPass())
    {
        shader->SetupRenderingPass(geometry, skin, first, propertyState, effectState, world, bound);
        for (uint32_t p = 0; p < skinPartition->GetPartitionCount(); ++p)
        {
            NiSkinPartition::Partition* partition = &skinPartition->GetPartitions()[p];
            if (defaultShader && partition->m_usBones > m_uiMaxVertexBlendMatrices)
            {
                continue;
            }
            // A partition whose bone or vertex indices fall outside the skin is not drawn.
            if (!partition->IsConsistent(skinBones, data->GetVertexCount()))
            {
                continue;
            }
            auto* buffer = static_cast<NiGeometryBufferData*>(partition->m_pvRendererData);
            shader->SetupTransformations(geometry, skin, partition, buffer, propertyState, effectState, world,
                                         bound);
            NiGeometryBufferData* drawn =
                shader->PrepareGeometryForRendering(geometry, partition, buffer, propertyState);
            if (drawn == nullptr)
            {
                stop = true;
                break;
            }
            shader->SetupShaderPrograms(geometry, skin, partition, drawn, propertyState, effectState, world,
                                        bound);
            Commit(m_pkRenderState);
            IssueDraws(drawn, geometry, false);
            shader->PostRender(geometry, skin, partition, drawn, propertyState, effectState, world, bound);
        }
        data->ClearDirtyFlags();
    }
    shader->PostProcessPipeline(geometry, skin, first, propertyState, effectState, world, bound);
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetBoneScale(false);
    }
}

void NiDX9Renderer::RenderTriBased(NiGeometry* geometry)
{
    NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    if (m_bDeviceLost || data == nullptr || data->GetVertexCount() == 0 ||
        m_pkGeometryGroupManager == nullptr)
    {
        return;
    }
    NiD3DShaderInterface* shader = ChooseShader(geometry, nullptr, true);
    if (shader == nullptr)
    {
        return;
    }
    NiSkinInstance* skin = geometry->GetSkinInstance();
    const bool isVolatile = data->GetConsistency() == NiGeometryData::VOLATILE;
    if (skin != nullptr && IsHardwareSkinned(shader, geometry))
    {
        NiSkinPartition* partition = skin->GetSkinPartition();
        NiGeometryGroup* group = isVolatile ? m_pkDynamicGroup : m_pkStaticGroup;
        for (uint32_t p = 0; p < partition->GetPartitionCount(); ++p)
        {
            group->AddGeometryData(data, skin, &partition->GetPartitions()[p]);
        }
        DrawSkinnedPrimitive(shader, geometry, skin);
        m_pkRenderState->CallPostDrawCallback();
        return;
    }
    if (data->GetRendererData() == nullptr)
    {
        if (skin != nullptr)
        {
            m_pkDynamicGroup->AddGeometryData(data, skin, nullptr);
        }
        else
        {
            (isVolatile ? m_pkDynamicGroup : m_pkStaticGroup)->AddGeometryData(data, nullptr, nullptr);
        }
    }
    DrawPrimitive(shader, geometry, geometry->GetWorldTransform(), geometry->GetWorldBound(),
                  static_cast<NiGeometryBufferData*>(data->GetRendererData()), geometry->GetPropertyState(),
                  geometry->GetEffectState());
    m_pkRenderState->CallPostDrawCallback();
}

void NiDX9Renderer::RenderTriShape(NiTriShape* shape)
{
    RenderTriBased(shape);
}

void NiDX9Renderer::RenderTriStrips(NiTriStrips* strips)
{
    RenderTriBased(strips);
}

// ---------------------------------------------------------------------------------------------
// Batches

namespace
{
// Nodes are never freed while the process runs: the free list only grows to the largest batch.
struct BatchFreeList
{
    NiCriticalSection m_kLock;
    std::vector<std::unique_ptr<uint8_t[]>> m_kBlocks;
    void* m_pvHead = nullptr;
};

BatchFreeList& FreeList()
{
    static BatchFreeList list;
    return list;
}
} // namespace

void NiDX9Renderer::BeginBatch(NiPropertyState* propertyState, NiDynamicEffectState* effectState)
{
    NiRenderer::BeginBatch(propertyState, effectState);
}

void NiDX9Renderer::AddToBatch(NiGeometry* geometry)
{
    NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    if (data == nullptr || m_pkGeometryGroupManager == nullptr)
    {
        return;
    }
    if (m_spBatchShader == nullptr)
    {
        const NiPropertyStatePtr ownProperties = geometry->GetPropertyState();
        NiDynamicEffectState* ownEffects = geometry->GetEffectState();
        const NiPointer<NiDynamicEffectState> keepEffects = ownEffects;
        geometry->SetPropertyState(m_pkBatchPropertyState);
        geometry->SetEffectState(m_pkBatchEffectState);
        m_spBatchShader = ChooseShader(geometry, nullptr, false);
        geometry->SetPropertyState(ownProperties);
        geometry->SetEffectState(ownEffects);
        if (m_spBatchShader == nullptr)
        {
            return;
        }
    }
    NiSkinInstance* skin = geometry->GetSkinInstance();
    const bool hardware = skin != nullptr && IsHardwareSkinned(m_spBatchShader, geometry);
    const bool dynamic = data->GetConsistency() == NiGeometryData::VOLATILE || (skin != nullptr && !hardware);
    NiGeometryGroup* group = dynamic ? m_pkDynamicGroup : m_pkStaticGroup;
    const auto append = [&](NiSkinPartition::Partition* partition, NiGeometryBufferData* buffer)
    {
        BatchFreeList& list = FreeList();
        BatchNode* node = nullptr;
        {
            NiCriticalSectionGuard guard(list.m_kLock);
            if (list.m_pvHead == nullptr)
            {
                constexpr size_t kBlock = 32;
                list.m_kBlocks.emplace_back(new uint8_t[sizeof(BatchNode) * kBlock]);
                auto* nodes = reinterpret_cast<BatchNode*>(list.m_kBlocks.back().get());
                for (size_t i = 0; i < kBlock; ++i)
                {
                    auto* fresh = new (&nodes[i]) BatchNode;
                    fresh->m_pkNext = static_cast<BatchNode*>(list.m_pvHead);
                    list.m_pvHead = fresh;
                }
            }
            node = static_cast<BatchNode*>(list.m_pvHead);
            list.m_pvHead = node->m_pkNext;
        }
        node->m_pkGeometry = geometry;
        node->m_pkPartition = partition;
        node->m_pkBuffer = buffer;
        node->m_pkNext = nullptr;
        if (m_pkBatchTail != nullptr)
        {
            m_pkBatchTail->m_pkNext = node;
        }
        else
        {
            m_pkBatchHead = node;
        }
        m_pkBatchTail = node;
    };
    if (hardware)
    {
        NiSkinPartition* partition = skin->GetSkinPartition();
        for (uint32_t p = 0; p < partition->GetPartitionCount(); ++p)
        {
            NiSkinPartition::Partition* part = &partition->GetPartitions()[p];
            group->AddGeometryData(data, skin, part);
            append(part, static_cast<NiGeometryBufferData*>(part->m_pvRendererData));
        }
        return;
    }
    if (data->GetRendererData() == nullptr)
    {
        group->AddGeometryData(data, dynamic ? skin : nullptr, nullptr);
    }
    append(nullptr, static_cast<NiGeometryBufferData*>(data->GetRendererData()));
}

void NiDX9Renderer::BatchRenderShape(NiTriShape* shape)
{
    AddToBatch(shape);
}

void NiDX9Renderer::BatchRenderStrips(NiTriStrips* strips)
{
    AddToBatch(strips);
}

void NiDX9Renderer::ReleaseBatch()
{
    m_spBatchShader = nullptr;
    m_pkBatchPropertyState = nullptr;
    m_pkBatchEffectState = nullptr;
    SetBatchRendering(false);
    if (m_pkBatchHead != nullptr)
    {
        BatchFreeList& list = FreeList();
        NiCriticalSectionGuard guard(list.m_kLock);
        m_pkBatchTail->m_pkNext = static_cast<BatchNode*>(list.m_pvHead);
        list.m_pvHead = m_pkBatchHead;
    }
    m_pkBatchHead = nullptr;
    m_pkBatchTail = nullptr;
}

void NiDX9Renderer::EndBatch()
{
    if (m_pkBatchHead == nullptr || m_bDeviceLost || m_spBatchShader == nullptr)
    {
        ReleaseBatch();
        return;
    }
    NiD3DShaderInterface* shader = m_spBatchShader;
    const NiPropertyState* propertyState = m_pkBatchPropertyState;
    const NiDynamicEffectState* effectState = m_pkBatchEffectState;
    NiGeometry* first = m_pkBatchHead->m_pkGeometry;
    const bool defaultShader = shader == static_cast<NiD3DShaderInterface*>(m_pkDefaultShader);
    if (shader->PreProcessPipeline(first, first->GetSkinInstance(), m_pkBatchHead->m_pkBuffer, propertyState,
                                   effectState, first->GetWorldTransform(), first->GetWorldBound()) == 0)
    {
        shader->UpdatePipeline(first, first->GetSkinInstance(), m_pkBatchHead->m_pkBuffer, propertyState,
                               effectState, first->GetWorldTransform(), first->GetWorldBound());
        for (uint32_t remaining = shader->FirstPass(); remaining != 0; remaining = shader->NextPass())
        {
            shader->SetupRenderingPass(first, first->GetSkinInstance(), m_pkBatchHead->m_pkBuffer,
                                       propertyState, effectState, first->GetWorldTransform(),
                                       first->GetWorldBound());
            for (BatchNode* node = m_pkBatchHead; node != nullptr; node = node->m_pkNext)
            {
                NiGeometry* geometry = node->m_pkGeometry;
                NiSkinPartition::Partition* partition = node->m_pkPartition;
                NiSkinInstance* skin = partition != nullptr ? geometry->GetSkinInstance() : nullptr;
                if (partition != nullptr &&
                    ((defaultShader && partition->m_usBones > m_uiMaxVertexBlendMatrices) ||
                     skin == nullptr ||
                     !partition->IsConsistent(skin->GetBoneCount(),
                                              geometry->GetModelData()->GetVertexCount())))
                {
                    continue;
                }
                const NiTransform& world = geometry->GetWorldTransform();
                const NiBound& bound = geometry->GetWorldBound();
                shader->SetupTransformations(geometry, skin, partition, node->m_pkBuffer, propertyState,
                                             effectState, world, bound);
                NiGeometryBufferData* drawn =
                    shader->PrepareGeometryForRendering(geometry, partition, node->m_pkBuffer, propertyState);
                if (drawn == nullptr)
                {
                    continue;
                }
                shader->SetupShaderPrograms(geometry, skin, partition, drawn, propertyState, effectState,
                                            world, bound);
                Commit(m_pkRenderState);
                IssueDraws(drawn, geometry, false);
                shader->PostRender(geometry, skin, partition, drawn, propertyState, effectState, world,
                                   bound);
            }
        }
        NiGeometry* last = m_pkBatchTail->m_pkGeometry;
        for (BatchNode* node = m_pkBatchHead; node != nullptr; node = node->m_pkNext)
        {
            node->m_pkGeometry->GetModelData()->ClearDirtyFlags();
        }
        shader->PostProcessPipeline(last, last->GetSkinInstance(), m_pkBatchTail->m_pkBuffer, propertyState,
                                    effectState, last->GetWorldTransform(), last->GetWorldBound());
    }
    ReleaseBatch();
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetBoneScale(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Precaching

uint32_t NiDX9Renderer::GetPrecacheRequestCount() const
{
    NiCriticalSectionGuard guard(const_cast<NiCriticalSection&>(m_kPrecacheLock));
    uint32_t count = 0;
    for (const auto& [key, requests] : m_kPrecacheQueue)
    {
        count += static_cast<uint32_t>(requests.size());
    }
    return count;
}

bool NiDX9Renderer::PrecacheGeometry(NiGeometry* geometry, uint32_t value0, uint32_t value1)
{
    auto* data = TriData(geometry);
    if (data == nullptr || m_pkGeometryGroupManager == nullptr)
    {
        return false;
    }
    // The shader choice sets up the shader's passes, which frames drawing on the main thread
    // change too: a worker precaching holds the renderer lock from here on.
    EnterRendererLock();
    const bool queued = PrecacheGeometryLocked(geometry, data, value0, value1);
    LeaveRendererLock();
    return queued;
}

bool NiDX9Renderer::PrecacheGeometryLocked(NiGeometry* geometry, NiTriBasedGeomData* data, uint32_t value0,
                                           uint32_t value1)
{
    NiD3DShaderInterface* shader = ChooseShader(geometry, nullptr, true);
    if (shader == nullptr)
    {
        return false;
    }
    NiSkinInstance* skin = geometry->GetSkinInstance();
    const bool hardware = skin != nullptr && IsHardwareSkinned(shader, geometry);
    if (skin != nullptr && !hardware)
    {
        data->SetConsistency(NiGeometryData::VOLATILE);
    }
    if (data->GetConsistency() == NiGeometryData::VOLATILE)
    {
        return true;
    }
    const bool isShape = NiIsKindOfClass(NiTriShapeData, data);
    const bool isStrips = NiIsKindOfClass(NiTriStripsData, data);
    if (!hardware && !isShape && !isStrips)
    {
        return false;
    }
    bool queued = true;
    {
        NiCriticalSectionGuard precacheGuard(m_kPrecacheLock);
        if (geometry->GetShaderDeclaration() == nullptr)
        {
            NiShaderDeclaration::CreateDeclarationForGeometry(geometry);
        }
        auto* declaration = dynamic_cast<NiD3DVertexDeclarationBase*>(geometry->GetShaderDeclaration());
        const uint32_t streams = declaration != nullptr ? declaration->GetStreamCount() : 0;
        const auto queue = [&](NiSkinPartition::Partition* partition, NiGeometryBufferData* buffer)
        {
            if (buffer == nullptr || declaration == nullptr || streams == 0)
            {
                queued = false;
                return;
            }
            if (buffer->GetStreamCount() < streams)
            {
                buffer->SetStreamCount(streams);
            }
            // The layout is known now: the stream space (and so the vertex key) follows from it.
            d3d::VertexDeclaration* d3dDeclaration = nullptr;
            uint32_t declared = 0;
            if (declaration->GetDeclaration(d3dDeclaration, declared))
            {
                buffer->SetVertexDeclaration(d3dDeclaration);
                buffer->SetFVF(0);
            }
            buffer->SetVertexCount(partition != nullptr ? partition->m_usVertices : data->GetVertexCount());
            for (uint32_t stream = 0; stream < streams; ++stream)
            {
                buffer->SetVertexStride(stream, declaration->GetVertexStride(stream));
            }
            for (uint32_t stream = 0; stream < streams; ++stream)
            {
                PrecacheRequest request;
                request.m_pkData = data;
                request.m_pkSkin = partition != nullptr ? skin : nullptr;
                request.m_pkPartition = partition;
                request.m_spDeclaration = geometry->GetShaderDeclaration();
                request.m_uiValue0 = value0;
                request.m_uiValue1 = value1;
                request.m_pkBuffer = buffer;
                request.m_uiStream = stream;
                const uint32_t key =
                    buffer->GetGroup() != nullptr && buffer->GetGroup()->GetKind() == NiGeometryGroup::SHARED
                        ? NiSharedGeometryGroup::GetVertexKey(buffer)
                        : 0;
                auto found = std::find_if(m_kPrecacheQueue.begin(), m_kPrecacheQueue.end(),
                                          [&](const auto& entry) { return entry.first == key; });
                if (found == m_kPrecacheQueue.end())
                {
                    m_kPrecacheQueue.emplace_back(key, std::vector<PrecacheRequest>());
                    found = m_kPrecacheQueue.end() - 1;
                }
                found->second.push_back(std::move(request));
            }
        };
        if (hardware)
        {
            NiSkinPartition* partition = skin->GetSkinPartition();
            for (uint32_t p = 0; p < partition->GetPartitionCount(); ++p)
            {
                NiSkinPartition::Partition* part = &partition->GetPartitions()[p];
                m_pkStaticGroup->AddGeometryData(data, skin, part);
                queue(part, static_cast<NiGeometryBufferData*>(part->m_pvRendererData));
            }
        }
        else
        {
            m_pkGeometryGroupManager->AddObjectToGroup(m_pkStaticGroup, data);
            queue(nullptr, static_cast<NiGeometryBufferData*>(data->GetRendererData()));
        }
    }
    return queued;
}

void NiDX9Renderer::PerformPrecache()
{
    EnterRendererLock();
    {
        NiCriticalSectionGuard precacheGuard(m_kPrecacheLock);
        m_uiLastPrecacheLocks = 0;
        for (auto& [key, requests] : m_kPrecacheQueue)
        {
            // Allocate every request's stream space first, then write each vertex buffer's share
            // of the key through one locked range.
            std::vector<std::pair<d3d::VertexBuffer*, std::vector<PrecacheRequest*>>> byBuffer;
            for (PrecacheRequest& request : requests)
            {
                NiGeometryBufferData* buffer = request.m_pkBuffer;
                auto* declaration = dynamic_cast<NiD3DVertexDeclarationBase*>(
                    static_cast<NiShaderDeclaration*>(request.m_spDeclaration));
                if (buffer == nullptr || declaration == nullptr ||
                    request.m_uiStream >= declaration->GetStreamCount())
                {
                    continue;
                }
                if (key == 0)
                {
                    NiVBChip* chip = declaration->PackStream(
                        request.m_pkData, request.m_pkSkin, request.m_pkPartition, NiGeometryData::DIRTY_MASK,
                        buffer->GetVBChip(request.m_uiStream), request.m_uiStream, nullptr);
                    if (chip != nullptr)
                    {
                        buffer->SetVBChip(request.m_uiStream, chip);
                    }
                    continue;
                }
                NiVBChip* chip = buffer->GetVBChip(request.m_uiStream);
                if ((chip == nullptr || chip->m_pkVB == nullptr) && buffer->GetGroup() != nullptr)
                {
                    chip = buffer->GetGroup()->AllocateStream(buffer, request.m_uiStream);
                }
                if (chip == nullptr || chip->m_pkVB == nullptr)
                {
                    continue;
                }
                auto found = std::find_if(byBuffer.begin(), byBuffer.end(),
                                          [&](const auto& entry) { return entry.first == chip->m_pkVB; });
                if (found == byBuffer.end())
                {
                    byBuffer.emplace_back(chip->m_pkVB, std::vector<PrecacheRequest*>());
                    found = byBuffer.end() - 1;
                }
                found->second.push_back(&request);
            }
            for (auto& [vertexBuffer, list] : byBuffer)
            {
                uint32_t low = 0xFFFFFFFFu;
                uint32_t high = 0;
                for (const PrecacheRequest* request : list)
                {
                    const NiVBChip* chip = request->m_pkBuffer->GetVBChip(request->m_uiStream);
                    low = std::min(low, chip->m_uiOffset);
                    high = std::max(high, chip->m_uiOffset + chip->m_uiSize);
                }
                auto* out =
                    static_cast<uint8_t*>(m_pkVBManager->LockBuffer(vertexBuffer, low, high - low, 0));
                if (out == nullptr)
                {
                    continue;
                }
                ++m_uiLastPrecacheLocks;
                for (PrecacheRequest* request : list)
                {
                    NiVBChip* chip = request->m_pkBuffer->GetVBChip(request->m_uiStream);
                    auto* declaration = static_cast<NiD3DVertexDeclarationBase*>(
                        static_cast<NiShaderDeclaration*>(request->m_spDeclaration));
                    declaration->PackStream(request->m_pkData, request->m_pkSkin, request->m_pkPartition,
                                            NiGeometryData::DIRTY_MASK, chip, request->m_uiStream,
                                            out + (chip->m_uiOffset - low));
                }
                m_pkVBManager->UnlockBuffer(vertexBuffer);
            }
            for (PrecacheRequest& request : requests)
            {
                if (request.m_uiStream == 0 && request.m_pkBuffer != nullptr)
                {
                    PackIndices(request.m_pkBuffer, request.m_pkData, request.m_pkPartition, true);
                    if (request.m_pkData->GetConsistency() == NiGeometryData::STATIC)
                    {
                        request.m_pkData->ClearDirtyFlags();
                    }
                }
            }
        }
        m_kPrecacheQueue.clear();
    }
    LeaveRendererLock();
}

void NiDX9Renderer::PurgePrecacheRequests(NiGeometryData* data, const NiSkinPartition* partition,
                                          const NiSkinInstance* skin)
{
    NiCriticalSectionGuard guard(m_kPrecacheLock);
    for (auto& [key, requests] : m_kPrecacheQueue)
    {
        requests.erase(
            std::remove_if(requests.begin(), requests.end(),
                           [&](const PrecacheRequest& request)
                           {
                               if ((data != nullptr && request.m_pkData == data) ||
                                   (skin != nullptr && request.m_pkSkin == skin))
                               {
                                   return true;
                               }
                               if (partition == nullptr || request.m_pkPartition == nullptr)
                               {
                                   return false;
                               }
                               const NiSkinPartition::Partition* first = partition->GetPartitions();
                               return request.m_pkPartition >= first &&
                                      request.m_pkPartition < first + partition->GetPartitionCount();
                           }),
            requests.end());
    }
}

void NiDX9Renderer::PurgeGeometryData(NiGeometryData* data)
{
    if (data == nullptr)
    {
        return;
    }
    EnterRendererLock();
    PurgePrecacheRequests(data, nullptr, nullptr);
    if (m_pkGeometryGroupManager != nullptr)
    {
        m_pkGeometryGroupManager->RemoveObjectFromGroup(data);
    }
    LeaveRendererLock();
}

void NiDX9Renderer::PurgeSkinPartitionRendererData(NiSkinPartition* partition)
{
    if (partition == nullptr)
    {
        return;
    }
    EnterRendererLock();
    PurgePrecacheRequests(nullptr, partition, nullptr);
    if (m_pkGeometryGroupManager != nullptr)
    {
        m_pkGeometryGroupManager->RemovePartitionsFromGroup(partition);
    }
    LeaveRendererLock();
}

// ---------------------------------------------------------------------------------------------
// Points and lines

void NiDX9Renderer::RenderParticles(NiParticles* particles)
{
    auto* data = particles != nullptr ? NiDynamicCast(NiParticlesData, particles->GetModelData()) : nullptr;
    if (m_bDeviceLost || data == nullptr || data->GetActiveVertexCount() == 0 ||
        m_pkDynamicGroup == nullptr || data->GetVertices() == nullptr)
    {
        return;
    }
    NiD3DShaderInterface* shader = ChooseShader(particles, m_spDefaultShaderMaterial, true);
    if (shader == nullptr)
    {
        return;
    }
    m_pkRenderState->CallPostDrawCallback();
    const uint32_t points = data->GetActiveVertexCount();
    if (data->GetRendererData() == nullptr)
    {
        m_pkDynamicGroup->AddGeometryData(data, nullptr, nullptr);
    }
    auto* buffer = static_cast<NiGeometryBufferData*>(data->GetRendererData());
    constexpr uint32_t kStride = 36;
    buffer->SetVertexDeclaration(nullptr);
    buffer->SetFVF(d3d::FVF_XYZ | d3d::FVF_NORMAL | d3d::FVF_DIFFUSE | d3d::FVF_TEX1);
    buffer->SetStreamCount(1);
    buffer->SetVertexStride(0, kStride);
    buffer->SetVertexCount(4 * points);
    buffer->SetType(d3d::PT_TRIANGLELIST);
    buffer->SetTriCount(2 * points);
    m_pkDynamicGroup->ReleaseStream(buffer, 0);
    NiVBChip* chip = m_pkDynamicGroup->AllocateStream(buffer, 0);
    const uint32_t quadPoints = std::min(points, kMaxPointsPerDraw);
    d3d::IndexBuffer* quads = m_pkIBManager->ResizeTempPointConnectivity(quadPoints);
    if (chip == nullptr || chip->m_pkVB == nullptr || quads == nullptr)
    {
        return;
    }

    const NiTransform& world = particles->GetWorldTransform();
    SetModelTransform(world, true);
    const NiPoint3 right = m_kModelCamRight;
    const NiPoint3 up = m_kModelCamUp;
    const NiPoint3 normal = right.Cross(up);
    auto* out = static_cast<uint8_t*>(
        m_pkVBManager->LockBuffer(chip->m_pkVB, chip->m_uiOffset, points * 4 * kStride, chip->m_uiLockFlags));
    if (out == nullptr)
    {
        return;
    }
    const NiPoint3* centres = data->GetVertices();
    const NiColorA* colors = data->GetColors();
    const float* radii = data->GetRadii();
    const float* sizes = data->GetSizes();
    const float* angles = data->GetRotationAngles();
    for (uint32_t i = 0; i < points; ++i)
    {
        const float h = (radii != nullptr ? radii[i] : 1.0f) * (sizes != nullptr ? sizes[i] : 1.0f);
        const float angle = angles != nullptr ? angles[i] : 0.0f;
        const float a = (std::cos(angle) + std::sin(angle)) * h;
        const float b = (std::cos(angle) - std::sin(angle)) * h;
        const NiPoint3& c = centres[i];
        const NiPoint3 corners[4] = {c - (right * a + up * b), c - (right * -b + up * a),
                                     c + (right * a + up * b), c + (right * -b + up * a)};
        const float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
        const uint32_t color =
            colors != nullptr ? NiDX9VertexBufferManager::PackColor(colors[i]) : 0xFFFFFFFFu;
        for (uint32_t k = 0; k < 4; ++k)
        {
            uint8_t* vertex = out + (static_cast<size_t>(i) * 4 + k) * kStride;
            const float values[6] = {corners[k].x, corners[k].y, corners[k].z, normal.x, normal.y, normal.z};
            std::memcpy(vertex, values, sizeof(values));
            std::memcpy(vertex + 24, &color, 4);
            std::memcpy(vertex + 28, uv[k], 8);
        }
    }
    m_pkVBManager->UnlockBuffer(chip->m_pkVB);

    const NiPropertyState* propertyState = particles->GetPropertyState();
    const NiDynamicEffectState* effectState = particles->GetEffectState();
    const NiBound& bound = particles->GetWorldBound();
    if (shader->PreProcessPipeline(nullptr, nullptr, buffer, propertyState, effectState, world, bound) != 0)
    {
        return;
    }
    shader->UpdatePipeline(nullptr, nullptr, buffer, propertyState, effectState, world, bound);
    uint32_t remaining = shader->FirstPass();
    m_pkD3DDevice->SetStreamSource(0, chip->m_pkVB, 0, kStride);
    m_pkD3DDevice->SetIndices(quads);
    for (; remaining != 0; remaining = shader->NextPass())
    {
        shader->SetupRenderingPass(nullptr, nullptr, buffer, propertyState, effectState, world, bound);
        shader->SetupShaderPrograms(nullptr, nullptr, nullptr, buffer, propertyState, effectState, world,
                                    bound);
        Commit(m_pkRenderState);
        // The quad indices are 16-bit: larger systems are drawn in runs that keep them in range.
        for (uint32_t first = 0; first < points; first += kMaxPointsPerDraw)
        {
            const uint32_t count = std::min(kMaxPointsPerDraw, points - first);
            m_pkD3DDevice->DrawIndexedPrimitive(
                d3d::PT_TRIANGLELIST, static_cast<int32_t>(buffer->GetBaseVertexIndex() + 4 * first), 0,
                4 * count, 0, 2 * count);
        }
        shader->PostRender(nullptr, nullptr, nullptr, buffer, propertyState, effectState, world, bound);
    }
    shader->PostProcessPipeline(nullptr, nullptr, buffer, propertyState, effectState, world, bound);
}

void NiDX9Renderer::RenderLines(NiLines* lines)
{
    auto* data = lines != nullptr ? NiDynamicCast(NiLinesData, lines->GetModelData()) : nullptr;
    if (m_bDeviceLost || data == nullptr || data->GetVertexCount() == 0 || data->GetVertices() == nullptr ||
        m_pkDynamicGroup == nullptr)
    {
        return;
    }
    if (data->GetRendererData() == nullptr)
    {
        m_pkDynamicGroup->AddGeometryData(data, nullptr, nullptr);
    }
    auto* buffer = static_cast<NiGeometryBufferData*>(data->GetRendererData());
    const uint32_t vertices = data->GetVertexCount();
    std::unique_ptr<bool[]> connect(new bool[vertices]);
    const uint8_t* flags = data->GetFlags();
    for (uint32_t i = 0; i < vertices; ++i)
    {
        connect[i] = flags != nullptr && flags[i] != 0;
    }
    uint32_t indexCount = 0;
    d3d::IndexBuffer* indices =
        m_pkIBManager->ResizeTempLineConnectivity(vertices, connect.get(), indexCount);
    if (indices == nullptr || indexCount == 0)
    {
        return;
    }
    const NiColorA* colors = data->GetColors();
    const NiPoint2* textures = data->GetTextureSets() > 0 ? data->GetTextures() : nullptr;
    uint32_t fvf = d3d::FVF_XYZ;
    uint32_t stride = 12;
    if (colors != nullptr)
    {
        fvf |= d3d::FVF_DIFFUSE;
        stride += 4;
    }
    if (textures != nullptr)
    {
        fvf |= d3d::FVF_TEX1;
        stride += 8;
    }
    NiD3DShaderInterface* shader = ChooseShader(lines, m_spDefaultShaderMaterial, true);
    if (shader == nullptr)
    {
        return;
    }
    buffer->SetVertexDeclaration(nullptr);
    buffer->SetFVF(fvf);
    buffer->SetStreamCount(1);
    buffer->SetVertexStride(0, stride);
    buffer->SetVertexCount(vertices);
    m_pkDynamicGroup->ReleaseStream(buffer, 0);
    NiVBChip* chip = m_pkDynamicGroup->AllocateStream(buffer, 0);
    if (chip == nullptr || chip->m_pkVB == nullptr)
    {
        return;
    }
    auto* out = static_cast<uint8_t*>(
        m_pkVBManager->LockBuffer(chip->m_pkVB, chip->m_uiOffset, vertices * stride, chip->m_uiLockFlags));
    if (out == nullptr)
    {
        return;
    }
    const NiPoint3* positions = data->GetVertices();
    for (uint32_t i = 0; i < vertices; ++i)
    {
        uint8_t* vertex = out + static_cast<size_t>(i) * stride;
        const float position[3] = {positions[i].x, positions[i].y, positions[i].z};
        std::memcpy(vertex, position, 12);
        uint32_t offset = 12;
        if (colors != nullptr)
        {
            const uint32_t color = NiDX9VertexBufferManager::PackColor(colors[i]);
            std::memcpy(vertex + offset, &color, 4);
            offset += 4;
        }
        if (textures != nullptr)
        {
            const float uv[2] = {textures[i].x, textures[i].y};
            std::memcpy(vertex + offset, uv, 8);
        }
    }
    m_pkVBManager->UnlockBuffer(chip->m_pkVB);
    m_pkRenderState->CallPostDrawCallback();

    const NiTransform& world = lines->GetWorldTransform();
    const NiBound& bound = lines->GetWorldBound();
    const NiPropertyState* propertyState = lines->GetPropertyState();
    const NiDynamicEffectState* effectState = lines->GetEffectState();
    if (shader->PreProcessPipeline(nullptr, nullptr, buffer, propertyState, effectState, world, bound) != 0)
    {
        return;
    }
    shader->UpdatePipeline(nullptr, nullptr, buffer, propertyState, effectState, world, bound);
    uint32_t remaining = shader->FirstPass();
    m_pkD3DDevice->SetStreamSource(0, chip->m_pkVB, 0, stride);
    m_pkD3DDevice->SetIndices(indices);
    for (; remaining != 0; remaining = shader->NextPass())
    {
        shader->SetupRenderingPass(nullptr, nullptr, buffer, propertyState, effectState, world, bound);
        shader->SetupTransformations(nullptr, nullptr, nullptr, buffer, propertyState, effectState, world,
                                     bound);
        shader->SetupShaderPrograms(nullptr, nullptr, nullptr, buffer, propertyState, effectState, world,
                                    bound);
        Commit(m_pkRenderState);
        m_pkD3DDevice->DrawIndexedPrimitive(d3d::PT_LINELIST,
                                            static_cast<int32_t>(buffer->GetBaseVertexIndex()), 0, vertices,
                                            0, indexCount / 2);
        shader->PostRender(nullptr, nullptr, nullptr, buffer, propertyState, effectState, world, bound);
    }
    shader->PostProcessPipeline(nullptr, nullptr, buffer, propertyState, effectState, world, bound);
}

// ---------------------------------------------------------------------------------------------
// Screen textures

void NiDX9Renderer::RenderScreenTexture(NiScreenTexture* texture)
{
    NiTexturingProperty* texturing = texture != nullptr ? texture->GetTexturingProperty() : nullptr;
    if (m_bDeviceLost || texture == nullptr || texturing == nullptr || texturing->GetBaseMap() == nullptr ||
        texturing->GetBaseMap()->GetTexture() == nullptr || m_pkDefaultShader == nullptr ||
        m_pkGeometryGroupManager == nullptr)
    {
        return;
    }
    if (m_spScreenTextureState == nullptr)
    {
        m_spScreenTextureState = new NiPropertyState;
        auto* vertexColors = new NiVertexColorProperty;
        vertexColors->SetFlags(static_cast<uint16_t>((vertexColors->GetFlags() & 0xFFD7) | 0x10));
        auto* alpha = new NiAlphaProperty;
        alpha->SetFlags(static_cast<uint16_t>((alpha->GetFlags() & 0xFEED) | 0xED));
        auto* depth = new NiZBufferProperty;
        depth->SetFlags(static_cast<uint16_t>(depth->GetFlags() & ~0x3u));
        m_spScreenTextureState->SetProperty(vertexColors);
        m_spScreenTextureState->SetProperty(alpha);
        m_spScreenTextureState->SetProperty(depth);
    }
    NiPointer<NiProperty> defaultTexturing = m_spScreenTextureState->GetProperty(NiProperty::TEXTURING);
    m_spScreenTextureState->SetProperty(texturing);

    m_pkGeometryGroupManager->AddScreenTextureToGroup(m_pkStaticGroup, texture);
    auto* buffer = static_cast<NiGeometryBufferData*>(texture->GetRendererData());
    const uint32_t rects = texture->GetNumScreenRects();
    if (buffer != nullptr && rects != 0 && (texture->GetRevisionID() != 0 || buffer->GetVBChip(0) == nullptr))
    {
        const uint32_t vertices = 4 * rects;
        m_kScreenPositions.resize(std::max<size_t>(m_kScreenPositions.size(), vertices));
        m_kScreenColors.resize(std::max<size_t>(m_kScreenColors.size(), vertices));
        m_kScreenTextures.resize(std::max<size_t>(m_kScreenTextures.size(), vertices));
        uint32_t width = 0;
        uint32_t height = 0;
        GetCurrentTargetSize(width, height);
        NiTexture* base = texturing->GetBaseMap()->GetTexture();
        const float texWidth = static_cast<float>(std::max<uint32_t>(base->GetWidth(), 1));
        const float texHeight = static_cast<float>(std::max<uint32_t>(base->GetHeight(), 1));
        for (uint32_t r = 0; r < rects; ++r)
        {
            const NiScreenTexture::ScreenRect* rect = texture->GetScreenRect(r);
            const auto wrap = [](int32_t value, uint32_t size)
            {
                if (size == 0)
                {
                    return 0;
                }
                const int32_t m = value % static_cast<int32_t>(size);
                return m < 0 ? m + static_cast<int32_t>(size) : m;
            };
            const float left = static_cast<float>(wrap(rect->m_sPixLeft, width));
            const float top = static_cast<float>(wrap(rect->m_sPixTop, height));
            const float right = left + rect->m_usPixWidth;
            const float bottom = top + rect->m_usPixHeight;
            const float u0 = rect->m_usTexLeft / texWidth;
            const float u1 = (rect->m_usTexLeft + rect->m_usPixWidth) / texWidth;
            const float v0 = rect->m_usTexTop / texHeight;
            const float v1 = (rect->m_usTexTop + rect->m_usPixHeight) / texHeight;
            const NiPoint2 corners[4] = {NiPoint2(left, top), NiPoint2(left, bottom), NiPoint2(right, top),
                                         NiPoint2(right, bottom)};
            const NiPoint2 uvs[4] = {NiPoint2(u0, v0), NiPoint2(u0, v1), NiPoint2(u1, v0), NiPoint2(u1, v1)};
            for (uint32_t k = 0; k < 4; ++k)
            {
                m_kScreenPositions[4 * r + k] = NiPoint2(corners[k].x - 0.5f, corners[k].y - 0.5f);
                m_kScreenTextures[4 * r + k] = uvs[k];
                m_kScreenColors[4 * r + k] = rect->m_kColor;
            }
        }
        if (m_kScreenIndices.size() < 6 * static_cast<size_t>(rects))
        {
            m_kScreenIndices.resize(6 * static_cast<size_t>(rects));
            for (uint32_t r = 0; r < rects; ++r)
            {
                const auto k = static_cast<uint16_t>(4 * r);
                const uint16_t quad[6] = {k,
                                          static_cast<uint16_t>(k + 1),
                                          static_cast<uint16_t>(k + 2),
                                          static_cast<uint16_t>(k + 2),
                                          static_cast<uint16_t>(k + 1),
                                          static_cast<uint16_t>(k + 3)};
                std::memcpy(&m_kScreenIndices[6 * static_cast<size_t>(r)], quad, sizeof(quad));
            }
        }
        NiVBChip* chip = m_pkVBManager->PackScreenVertices(
            buffer, static_cast<uint16_t>(vertices), m_kScreenPositions.data(), m_kScreenColors.data(),
            m_kScreenTextures.data(), 0xFFFF, buffer->GetVBChip(0));
        if (chip != nullptr)
        {
            buffer->SetVBChip(0, chip);
        }
        uint32_t length = 0;
        d3d::IndexBuffer* existing = buffer->GetIndexBuffer();
        d3d::IndexBuffer* packed =
            m_pkIBManager->PackBuffer(existing, 6 * rects, m_kScreenIndices.data(), 6 * rects, length, 0);
        if (packed != nullptr && packed != existing)
        {
            buffer->SetIndexBuffer(packed);
            packed->Release();
        }
        buffer->SetVertexCount(vertices);
        buffer->SetTriCount(2 * rects);
        buffer->SetIndexCount(6 * rects);
        buffer->SetType(d3d::PT_TRIANGLELIST);
        buffer->SetArrays(1, nullptr);
        texture->ClearRevisionID();
    }
    if (buffer != nullptr && rects != 0 && buffer->GetVBChip(0) != nullptr)
    {
        const NiVBChip* chip = buffer->GetVBChip(0);
        m_pkD3DDevice->SetStreamSource(0, chip->m_pkVB, 0, buffer->GetVertexStride(0));
        m_pkD3DDevice->SetIndices(buffer->GetIndexBuffer());
        const NiTransform identity;
        const NiBound empty;
        DrawPrimitive(m_pkDefaultShader, nullptr, identity, empty, buffer, m_spScreenTextureState, nullptr);
    }
    if (defaultTexturing != nullptr)
    {
        m_spScreenTextureState->SetProperty(defaultTexturing);
    }
    m_pkRenderState->CallPostDrawCallback();
}

bool NiDX9Renderer::SkinConstantSource(NiSkinInstance* skin, const void*, NiD3DSkinConstants& constants)
{
    NiDX9Renderer* renderer = GetDX9Renderer();
    return renderer != nullptr && renderer->GetSkinConstants(skin, constants);
}
